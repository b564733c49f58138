/*
 * Uploads small pictures through MOPRA::TEXTURE and reads the result back from the GL, so what is
 * checked is the driver's state and texels, not just the class's fields. Each test makes its
 * pictures, either in memory or as files in the TEXTUREFILES folder, loads them and has the
 * texture bound or uploaded. BoundOn then tells which GL texture sits on a unit, and for cubes the
 * faces are read one by one. The tests that succeed delete their GL textures themselves and go
 * back to unit 0, as the active unit is state shared by the whole context.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <GL/glew.h>

#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "graphics/grpgl.h"
#include "images/mopraimage.h"
#include "tests/entity/entitygltest.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/logcapture.h"
#include "texturefiles.h"

// Textures on a real context: frame records, cube faces and binding.

namespace
{
struct TEXTUREGL : ENTITYGLTEST
{
};

// Pixel 0 of a bound target's level 0, RGBA.
std::vector<uint8_t> FirstPixel(GLenum target, int width, int height)
{
  // glGetTexImage writes the whole level, so the buffer must hold all of it although four bytes
  // are returned. A width or height below the real one would let the GL write past the end.
  std::vector<uint8_t> pixels((size_t)width * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4);
}

GLint BoundOn(uint32_t unit, GLenum binding)
{
  // A binding query answers for the active unit only, so the unit is switched first, and it stays
  // switched after the return.
  GRPGL::SetActiveTexture(unit);
  GLint id = 0;
  glGetIntegerv(binding, &id);
  return id;
}
} // namespace

TEST_F(TEXTUREGL, FrameValuePicksTheRecordModuloTheirCount)
{
  TEXTUREFILES files;
  MOPRA::IMAGE* image = MOPRA::IMAGE::CreateFromColor(1, 0, 0, 1, 4, 4);
  MOPRA::IMAGE* more = MOPRA::IMAGE::CreateFromColor(0, 1, 0, 1, 4, 4);
  image->AddFrames(*more);
  image->AddFrames(*more);
  // From here on the three frames must stand without the picture they were added from.
  delete more;
  MOPRA::TEXTURE texture;
  texture.SetImage(image, MOPRA::TEXTURE_KIND_2D);
  EXPECT_EQ(texture.frameCount, 3);
  ASSERT_NE(texture.GetGLTexture(), 0u);
  ASSERT_EQ(texture.frames.size, 3u);
  // The value is cut to a whole number and then wrapped by the 3 records: 4.0 gives 4 % 3 = 1, 2.9
  // gives 2 and not 3, and 3.0 starts again at 0.
  struct
  {
    float value;
    uint32_t record;
  } cases[] = {{4.0f, 1}, {2.9f, 2}, {3.0f, 0}, {0.0f, 0}};
  for (const auto& c : cases)
  {
    texture.frameValue = c.value;
    texture.Bind(2);
    EXPECT_EQ((GLuint)BoundOn(2, GL_TEXTURE_BINDING_2D), texture.frames.data[c.record].glTexture)
        << c.value;
  }
  // SetFrame keeps the number as given; the wrapping to record 1 happens at binding, not here.
  texture.SetFrame(4);
  EXPECT_FLOAT_EQ(texture.frameValue, 4.0f);
  // 4 is the GL's default, so an upload that changes the row alignment has to put it back, or
  // later uploads would read their rows wrongly.
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 4);
  for (uint32_t i = 0; i < texture.frames.size; i++)
    GRPGL::DeleteTexture(texture.frames.data[i].glTexture);
  GRPGL::SetActiveTexture(0);
  delete image;
}

TEST_F(TEXTUREGL, SixFilesMakeACubeWithFileZeroOnNegativeX)
{
  TEXTUREFILES files;
  const uint8_t colours[6][4] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                 {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
  std::vector<std::string> names;
  for (int i = 0; i < 6; i++)
  {
    names.push_back("face" + std::to_string(i) + ".png");
    TEXTUREFILES::Write(names.back(), 4, 4, colours[i]);
  }
  MOPRA::TEXTURE texture;
  ASSERT_TRUE(texture.LoadFromFiles(names, MOPRA::TEXTURE_KIND_CUBEMAP));
  EXPECT_EQ(texture.target, (uint32_t)GL_TEXTURE_CUBE_MAP);
  EXPECT_EQ(texture.frameCount, 1);
  texture.Bind(3);
  GLuint id = (GLuint)BoundOn(3, GL_TEXTURE_BINDING_CUBE_MAP);
  ASSERT_NE(id, 0u);
  // Indexed by file number. Only the X pair is swapped against the GL's own order of faces; Y and
  // Z run positive, then negative.
  const GLenum faces[6] = {GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_X,
                           GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                           GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(FirstPixel(faces[i], 4, 4), std::vector<uint8_t>(colours[i], colours[i] + 4)) << i;
  GRPGL::DeleteTexture(id);
  GRPGL::SetActiveTexture(0);
}

TEST_F(TEXTUREGL, ACubeWithAMissingOrOddFaceGetsNoTexture)
{
  TEXTUREFILES files;
  const uint8_t grey[4] = {128, 128, 128, 255};
  std::vector<std::string> names;
  for (int i = 0; i < 6; i++)
  {
    names.push_back("face" + std::to_string(i) + ".png");
    // Face 5 is 8 x 4 while the others are 4 x 4, so it is neither square nor of their size.
    TEXTUREFILES::Write(names.back(), i == 5 ? 8 : 4, 4, grey);
  }
  std::vector<std::string> missing = names;
  // This replaces the odd face, which leaves the absent file as the only fault of the second list.
  missing[5] = "absent.png";
  for (const auto& list : {names, missing})
  {
    LOGCAPTURE log;
    MOPRA::TEXTURE texture;
    texture.LoadFromFiles(list, MOPRA::TEXTURE_KIND_CUBEMAP);
    EXPECT_EQ(texture.GetGLTexture(), 0u);
    EXPECT_TRUE(log.Has("", "MOPRA::TEXTURE::UploadCube") || !log.GetLines().empty());
    EXPECT_EQ(texture.frames.size, 0u);
  }
}

TEST_F(TEXTUREGL, FloatCubeFacesKeepTheirValues)
{
  TEXTUREFILES files;
  // 2 x 2 flat RGBE faces; face i has red (i + 1) / 4 and blue 2.0 (values
  // above 1 survive only in a float format).
  std::vector<std::string> names;
  for (int i = 0; i < 6; i++)
  {
    names.push_back("face" + std::to_string(i) + ".hdr");
    std::ofstream out("resources/graphics/" + names.back(), std::ios::binary);
    out << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n";
    // An exponent byte of 129 scales by 2, so a channel is mantissa / 128: face 0 has red 32 / 128
    // = 0.25, face 5 has 192 / 128 = 1.5. At a width of 2 the scanlines are stored flat, as
    // run-length coding starts at 8.
    const uint8_t pixel[4] = {(uint8_t)(32 * (i + 1)), 0, 255, 129}; // mantissa / 128
    for (int p = 0; p < 4; p++)
      out.write((const char*)pixel, 4);
  }
  MOPRA::TEXTURE texture;
  ASSERT_TRUE(texture.LoadFromFiles(names, MOPRA::TEXTURE_KIND_CUBEMAP));
  ASSERT_TRUE(texture.image->isfloat);
  texture.Bind(4);
  GLuint id = (GLuint)BoundOn(4, GL_TEXTURE_BINDING_CUBE_MAP);
  ASSERT_NE(id, 0u);
  const GLenum faces[6] = {GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_X,
                           GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                           GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
  for (int i = 0; i < 6; i++)
  {
    GLint format = 0;
    glGetTexLevelParameteriv(faces[i], 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_RGB16F) << i;
    // Three floats a texel make rows of 24 bytes, a multiple of 4, so no pack alignment up to 4 or
    // 8 adds padding.
    float pixels[2 * 2 * 3];
    glGetTexImage(faces[i], 0, GL_RGB, GL_FLOAT, pixels);
    EXPECT_NEAR(pixels[0], (i + 1) / 4.0f, 1e-3) << i;
    EXPECT_NEAR(pixels[2], 255.0f / 128.0f, 2e-3) << i;
  }
  GRPGL::DeleteTexture(id);
  GRPGL::SetActiveTexture(0);
}
