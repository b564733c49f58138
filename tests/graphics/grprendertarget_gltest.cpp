// Render targets in a real context: drawing into 2D and cube textures,
// reading back, and PNG / Base64 round trips.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <stb/stb_image.h>

#include "graphics/grpgl.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grprendertarget.h"
#include "graphics/grptexture.h"
#include "images/base64.h"
#include "tests/support/gltestwindow.h"

namespace
{
// Fixture for tests that draw through GRPRENDERTARGET in the test window's context. The tests hand
// their textures to the material library and never delete them, so the library's lifetime bounds
// theirs.
class RENDERTARGETGL : public GLTEST
{
protected:
  // Runs after the test body has returned, so targets declared there as locals are already
  // destroyed. Unbinding leaves the next test drawing to the window, and dropping the library
  // keeps materials from carrying over.
  void TearDown() override
  {
    GRPGL::UnbindFramebuffer();
    GRPMATERIALLIBRARY::DelInstance();
  }
};

// Clears the bound framebuffer's lower half to one colour and the upper half
// to another, through the scissor test.
void ClearHalves(int w, int h, const float lower[3], const float upper[3])
{
  // The viewport does not limit glClear; only the scissor box does, which is why the halves are
  // cut with glScissor.
  GRPGL::SetViewportRect(0, 0, w, h);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, w, h / 2);
  GRPGL::SetClearColor(lower[0], lower[1], lower[2], 1);
  GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The upper part takes h - h / 2 rows so that an odd height leaves no gap: for h = 5 the boxes
  // cover rows 0..1 and 2..4.
  glScissor(0, h / 2, w, h - h / 2);
  GRPGL::SetClearColor(upper[0], upper[1], upper[2], 1);
  GRPGL::Clear(GL_COLOR_BUFFER_BIT);
  // Left enabled, the scissor would cut every later clear down to the upper half.
  glDisable(GL_SCISSOR_TEST);
}

// Makes a w x h texture without initial pixels and registers it with the material library. The
// caller must not delete it.
GRPTEXTURE* ColourTexture(int w, int h)
{
  GRPTEXTURE* texture = new GRPTEXTURE();
  texture->Create(nullptr, 0, w, h, 4, 32, 0);
  texture->SetName(u"RenderTarget");
  GRPMATERIALLIBRARY::GetInstance()->CreateMaterialFromTexture(texture);
  return texture;
}

// The two colours differ in bytes 0 and 2 of a pixel, so one byte is enough to tell the halves
// apart.
const float RED[3] = {1, 0, 0}, BLUE[3] = {0, 0, 1};
} // namespace

TEST_F(RENDERTARGETGL, RendersIntoA2DTextureAndSavesAPNG)
{
  const int w = 64, h = 32;
  GRPTEXTURE* texture = ColourTexture(w, h);
  GRPRENDERTARGET target(w, h);
  target.Attach(texture, GL_COLOR_ATTACHMENT0);
  EXPECT_NE(target.GetFramebuffer(), 0u);
  EXPECT_NE(target.GetDepthStencilBuffer(), 0u);
  EXPECT_TRUE(GRPGL::IsFramebufferComplete());
  ClearHalves(w, h, RED, BLUE);
  target.ReadPixels();
  ASSERT_NE(target.GetPixels(), nullptr);
  EXPECT_EQ(target.GetSize(), w * h * 4);
  const uint8_t* first = target.GetPixels();
  EXPECT_EQ(first[0], 255); // bottom row first: red
  EXPECT_EQ(first[2], 0);
  // Start of the last row: 31 * 64 * 4 = byte 7936 of 8192.
  const uint8_t* last = target.GetPixels() + (h - 1) * w * 4;
  EXPECT_EQ(last[2], 255); // top row: blue

  // A second read reuses the buffer.
  const uint8_t* buffer = target.GetPixels();
  target.ReadPixels();
  EXPECT_EQ(target.GetPixels(), buffer);

  // The PNG has its first row at the top.
  std::string path = TestOutPath("rendertarget_2d.png");
  // A picture left by an earlier run could otherwise be decoded in place of this one.
  std::remove(path.c_str());
  // Widening char by char is right only for an ASCII path.
  ASSERT_TRUE(target.SaveToPNG(std::u16string(path.begin(), path.end()).c_str()));
  int pw = 0, ph = 0, channels = 0;
  // The flip flag is global to stb_image, so it is set here rather than assumed; with 0, decoded
  // row 0 is the file's first row.
  stbi_set_flip_vertically_on_load(0);
  uint8_t* decoded = stbi_load(path.c_str(), &pw, &ph, &channels, 4);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(pw, w);
  EXPECT_EQ(ph, h);
  EXPECT_EQ(decoded[2], 255);                     // top row blue
  EXPECT_EQ(decoded[(h - 1) * w * 4 + 0], 255);   // bottom row red
  stbi_image_free(decoded);

  // Base64 keeps the read-back order: its first row is the bottom one.
  std::string text = "old";
  // The string starts non-empty on purpose: if the text were appended to "old", the decoded bytes
  // would not begin with a PNG signature and the load below would fail.
  ASSERT_TRUE(target.EncodePNGBase64(text));
  std::vector<uint8_t> png = Base64Decode(text);
  decoded = stbi_load_from_memory(png.data(), (int)png.size(), &pw, &ph, &channels, 4);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded[0], 255);
  EXPECT_EQ(decoded[(h - 1) * w * 4 + 2], 255);
  stbi_image_free(decoded);

  target.Unbind();
  // The texture shows what was drawn into it.
  GRPGL::BindTexture(0, GL_TEXTURE_2D, texture->GetGLTexture());
  std::vector<uint8_t> pixels((size_t)w * h * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  EXPECT_EQ(pixels[0], 255);
  EXPECT_EQ(pixels[(h - 1) * w * 4 + 2], 255);
}

TEST_F(RENDERTARGETGL, RendersIntoEachCubeFace)
{
  const int size = 16;
  GRPTEXTURE* cube = new GRPTEXTURE();
  ASSERT_TRUE(cube->CreateCube(size, size, 4, 8, 0));
  cube->SetName(u"environment");
  GRPMATERIALLIBRARY::GetInstance()->CreateMaterialFromTexture(cube);
  GRPRENDERTARGET target(size, size);
  target.Attach(cube, GL_COLOR_ATTACHMENT0);
  for (int face = 0; face < 6; face++)
  {
    target.SelectCubeFace(face);
    // Each face gets its own colour, from (0, 1, 0.5) on face 0 to (1, 0, 0.5) on face 5, so a
    // clear that lands on the wrong face shows.
    float colour[3] = {face / 5.0f, 1.0f - face / 5.0f, 0.5f};
    ClearHalves(size, size, colour, colour);
  }
  target.Unbind();
  GRPGL::BindTexture(0, GL_TEXTURE_CUBE_MAP, cube->GetGLTexture());
  std::vector<uint8_t> pixels((size_t)size * size * 4);
  // Reading starts only after all six faces are drawn, which also catches a later face overwriting
  // an earlier one.
  for (int face = 0; face < 6; face++)
  {
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Face 2 was cleared to red 0.4 and green 0.6, so it reads 102 and 153; the tolerance of 1
    // allows for rounding to 8 bits.
    EXPECT_NEAR(pixels[0], 255 * face / 5, 1) << "face " << face;
    EXPECT_NEAR(pixels[1], 255 - 255 * face / 5, 1) << "face " << face;
  }
}

TEST_F(RENDERTARGETGL, SelectCubeFaceOnA2DTextureAttachesIt)
{
  GRPTEXTURE* texture = ColourTexture(8, 8);
  GRPRENDERTARGET target(8, 8);
  target.Attach(texture, GL_COLOR_ATTACHMENT0);
  target.SelectCubeFace(3);
  GLint type = 0, name = 0;
  // The query goes to whichever framebuffer is bound, so the target must still be bound here.
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
  EXPECT_EQ(type, GL_TEXTURE);
  EXPECT_EQ((uint32_t)name, texture->GetGLTexture());
}

TEST_F(RENDERTARGETGL, AnUnattachedTargetReadsTheWindow)
{
  const float green[3] = {0, 1, 0};
  GRPGL::UnbindFramebuffer();
  ClearHalves(GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT, green, green);
  // Attach is not called, so the read takes the window's framebuffer, cleared to green just above.
  GRPRENDERTARGET target(GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  GRPGL::SetReadBuffer(GL_BACK);
  target.ReadPixels();
  ASSERT_NE(target.GetPixels(), nullptr);
  EXPECT_EQ(target.GetPixels()[1], 255);
  EXPECT_EQ(target.GetPixels()[0], 0);
}

TEST_F(RENDERTARGETGL, SizesThatCannotBeReadBackCountAsZero)
{
  const struct
  {
    // The expected size is width * height * 4: 4 x 2 gives 32, while 70000 x 70000 needs 19.6
    // billion bytes, beyond an int32_t.
    int32_t width, height, size;
  } cases[] = {{4, 2, 32}, {70000, 70000, 0}, {-4, 2, 0}, {INT32_MAX, INT32_MAX, 0}};
  for (const auto& c : cases)
  {
    GRPRENDERTARGET target(c.width, c.height);
    EXPECT_EQ(target.GetSize(), c.size) << c.width << " x " << c.height;
    target.ReadPixels();
    EXPECT_EQ(target.GetSize(), c.size);
    EXPECT_EQ(target.GetPixels() != nullptr, c.size > 0);
  }
}

TEST_F(RENDERTARGETGL, DeletingATargetDeletesItsRenderbufferOnly)
{
  // Counts are compared with this starting value, so renderbuffers that already exist do not
  // matter.
  int32_t live = GRPGL::GetState().liveRenderbuffers;
  GRPRENDERTARGET* first = new GRPRENDERTARGET(8, 8);
  first->Attach(ColourTexture(8, 8), GL_COLOR_ATTACHMENT0);
  GRPRENDERTARGET second(8, 8);
  GRPTEXTURE* texture = ColourTexture(8, 8);
  second.Attach(texture, GL_COLOR_ATTACHMENT0);
  EXPECT_EQ(GRPGL::GetState().liveRenderbuffers, live + 2);
  // The names are copied out first, because the target cannot be asked once it is deleted.
  uint32_t renderbuffer = first->GetDepthStencilBuffer();
  uint32_t framebuffer = second.GetFramebuffer();
  delete first;
  EXPECT_EQ(GRPGL::GetState().liveRenderbuffers, live + 1);
  EXPECT_FALSE(glIsRenderbuffer(renderbuffer));
  EXPECT_TRUE(glIsFramebuffer(framebuffer));
  // The texture stays with the library: the second target still draws into it.
  EXPECT_TRUE(glIsTexture(texture->GetGLTexture()));
}
