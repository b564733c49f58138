#include <gtest/gtest.h>

#include <GL/glew.h>

#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "graphics/grpgl.h"
#include "images/mopraimage.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/logcapture.h"
#include "texturefiles.h"

// Textures on a real context: frame records, cube faces and binding.

namespace
{
struct TEXTUREGL : GLTEST
{
};

// Pixel 0 of a bound target's level 0, RGBA.
std::vector<uint8_t> FirstPixel(GLenum target, int width, int height)
{
  std::vector<uint8_t> pixels((size_t)width * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4);
}

GLint BoundOn(uint32_t unit, GLenum binding)
{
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
  delete more;
  MOPRA::TEXTURE texture;
  texture.SetImage(image, MOPRA::TEXTURE_KIND_2D);
  EXPECT_EQ(texture.frameCount, 3);
  ASSERT_NE(texture.GetGLTexture(), 0u);
  ASSERT_EQ(texture.frames.size, 3u);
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
  texture.SetFrame(4);
  EXPECT_FLOAT_EQ(texture.frameValue, 4.0f);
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
    TEXTUREFILES::Write(names.back(), i == 5 ? 8 : 4, 4, grey);
  }
  std::vector<std::string> missing = names;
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
