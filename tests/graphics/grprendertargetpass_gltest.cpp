// Off-screen passes: the main draw list drawn into an 8-bit texture shown
// by a background pass, and into a floating-point (HDR) texture.

#include <algorithm> // max
#include <cmath>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "graphics/grpbackgroundpass.h"
#include "graphics/grpglstate.h"
#include "graphics/grphighdinamicrangepass.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpscreen.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grprendertarget.h"
#include "graphics/grprendertargetpass.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/grptexture.h"
#include "graphics/grpviewport.h"
#include "tests/graphics/rendererfixture.h"

namespace
{
class OFFSCREENGL : public CHECKEDRENDERER
{
protected:
  template <typename T>
  static std::vector<T> ReadTexture(uint32_t name, int w, int h, GLenum type)
  {
    std::vector<T> texels((size_t)w * h * 4);
    GRPGL::BindTexture(0, GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, type, texels.data());
    return texels;
  }

  static GLint BoundFramebuffer()
  {
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound;
  }

  GRPPASS* AddOffscreen(const char* type, const GRPCOLOR& clear)
  {
    GRPPASS* pass = AddTypedPass(type, 50);
    pass->SetClearColor(clear);
    return pass;
  }

  static uint32_t MaterialCount() { return GRPMATERIALLIBRARY::GetInstance()->GetMaterials()->objects.size; }

  // The window as drawn, at the screen's size.
  std::vector<uint8_t> Window() const
  {
    GRPSCREEN* screen = window->GetScreen();
    return GLTESTWINDOW::ReadPixels(0, 0, screen->GetWidth(), screen->GetHeight());
  }

  static uint32_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
  {
    if (a.size() != b.size())
      return (uint32_t)std::max(a.size(), b.size()) / 4;
    uint32_t count = 0;
    for (size_t i = 0; i < a.size(); i += 4)
      count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return count;
  }
};

// Sets the test window back to its own size.
struct SIZEBACK
{
  GRPSCREEN* screen;
  ~SIZEBACK() { screen->Resize(GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT); }
};

const GRPCOLOR HOT(4.0f, 2.0f, 0.0f, 1.0f);
} // namespace

// An 800 x 600 viewport gives an 800 x 600 RGBA texture that holds the
// scene: the red square in the middle on the pass's blue clear colour.
TEST_F(OFFSCREENGL, TheTargetTextureHoldsTheSceneAtTheViewportSize)
{
  scene->GetCurrentViewport()->SetWindowSize(800.0f, 600.0f);
  GRPPASS* pass = AddOffscreen("offscreen", BLUE);
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, RED);
  Frame();

  EXPECT_TRUE(pass->IsDrawListBorrowed());
  EXPECT_EQ(pass->GetDrawList(), scene->GetMainPass()->GetDrawList());
  GRPTEXTURE* texture = pass->GetTargetTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_TRUE(*texture->GetName() == u"RenderTarget");
  EXPECT_EQ(texture->GetWidth(), 800.0f);
  EXPECT_EQ(texture->GetHeight(), 600.0f);
  EXPECT_EQ(texture->GetFrameSize(), 800u * 600u * 4u);
  ASSERT_NE(pass->GetMaterial(), nullptr);
  EXPECT_EQ(GRPMATERIALLIBRARY::GetInstance()->FindMaterial(u"RenderTarget"), pass->GetMaterial());
  EXPECT_EQ(pass->GetMaterial()->GetLayer(GRPMATERIAL_LAYER_DIFFUSE), texture);
  EXPECT_EQ(BoundFramebuffer(), 0);

  std::vector<uint8_t> texels = ReadTexture<uint8_t>(texture->GetGLTexture(), 800, 600, GL_UNSIGNED_BYTE);
  stbi_write_png(TestOutPath("offscreen_texture.png").c_str(), 800, 600, 4, texels.data(), 800 * 4);
  const uint8_t* middle = texels.data() + ((size_t)300 * 800 + 400) * 4;
  const uint8_t* corner = texels.data() + ((size_t)20 * 800 + 20) * 4;
  EXPECT_EQ(middle[0], 255);
  EXPECT_EQ(middle[2], 0);
  EXPECT_EQ(corner[0], 0);
  EXPECT_EQ(corner[2], 255);

  // A second Init after a resize replaces texture, material and target.
  uint32_t materials = MaterialCount();
  uint32_t targets = scene->GetRenderTargets()->size;
  scene->GetCurrentViewport()->SetWindowSize(400.0f, 300.0f);
  EXPECT_TRUE(pass->Init());
  EXPECT_EQ(MaterialCount(), materials);
  EXPECT_EQ(scene->GetRenderTargets()->size, targets);
  ASSERT_NE(pass->GetTargetTexture(), nullptr);
  EXPECT_EQ(pass->GetTargetTexture()->GetWidth(), 400.0f);
  EXPECT_EQ(pass->GetRenderTarget()->GetWidth(), 400);
  EXPECT_EQ(GRPMATERIALLIBRARY::GetInstance()->FindMaterial(u"RenderTarget"), pass->GetMaterial());
}

// A background pass showing the target's material puts the off-screen
// picture where the main pass drew nothing.
TEST_F(OFFSCREENGL, ABackgroundPassShowsTheOffscreenPicture)
{
  GRPPASS* pass = AddOffscreen("offscreen", BLUE);
  GRPPASS* background = AddTypedPass("background", 999);
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, RED);
  Frame();
  background->SetMaterial(pass->GetMaterial());
  Frame("offscreen_background.png");
  Expect(128, 128, RED);
  Expect(10, 10, BLUE);
  Expect(245, 245, BLUE);
}

// The target's picture and material gone with the library's contents while
// a background shows them: the frames after are those of the scene without
// the off-screen pass (the background showing nothing).
TEST_F(OFFSCREENGL, ATargetWhosePictureWentDrawsAsTheSceneWithoutIt)
{
  for (const char* type : {"offscreen", "hdr"})
  {
    SCOPED_TRACE(type);
    GRPPASS* pass = AddOffscreen(type, BLUE);
    GRPPASS* background = AddTypedPass("background", 999);
    AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, RED);
    Frame();
    background->SetMaterial(pass->GetMaterial());
    Frame();
    GRPMATERIALLIBRARY::GetInstance()->DeleteAll();
    EXPECT_EQ(pass->GetTargetTexture(), nullptr);
    EXPECT_EQ(pass->GetMaterial(), nullptr);
    Frame();
    Frame();
    const std::vector<uint8_t> left = Window();
    delete pass;
    Frame();
    Frame();
    EXPECT_TRUE(left == Window());
    delete background;
  }
}

// The HDR texture keeps colours above 1.0, and the window's framebuffer is
// bound again after the pass.
TEST_F(OFFSCREENGL, AColourOfFourSurvivesInTheFloatTexture)
{
  GRPHIGHDINAMICRANGEPASS* pass = dynamic_cast<GRPHIGHDINAMICRANGEPASS*>(AddOffscreen("hdr", HOT));
  ASSERT_NE(pass, nullptr);
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, HOT);
  Frame();
  EXPECT_EQ(BoundFramebuffer(), 0);
  ASSERT_NE(pass->GetColorTexture(), 0u);
  ASSERT_NE(pass->GetTargetTexture(), nullptr);
  EXPECT_EQ(pass->GetTargetTexture()->GetGLTextures()->data[0], pass->GetColorTexture());
  const int side = GLTESTWINDOW::WIDTH;
  std::vector<float> texels = ReadTexture<float>(pass->GetColorTexture(), side, side, GL_FLOAT);
  const float* middle = texels.data() + ((size_t)(side / 2) * side + side / 2) * 4;
  EXPECT_FLOAT_EQ(middle[0], 4.0f);
  EXPECT_FLOAT_EQ(middle[1], 2.0f);
  const float* corner = texels.data() + 4 * 4;
  EXPECT_FLOAT_EQ(corner[0], 4.0f);
  EXPECT_FLOAT_EQ(corner[1], 2.0f);
  // The main pass still reaches the window.
  Expect(128, 128, GRPCOLOR(1.0f, 1.0f, 0.0f, 1.0f));

  // Tone mapped on the window by a background pass with the "hdr" program
  // (exposure 1, gamma 1): 1 - e^-4 and 1 - e^-2 where nothing else drew.
  GRPPASS* background = AddTypedPass("background", 999);
  GRPSHADERPROGRAM* toneMapping = GRPSHADERLIBRARY::GetProgram(u"hdr");
  ASSERT_NE(toneMapping, nullptr);
  GRPSHADERPROGRAM::Use(toneMapping);
  toneMapping->SetUniformFloat("exposure", 1.0f);
  toneMapping->SetUniformFloat("gamma", 1.0f);
  background->SetProgram(toneMapping);
  background->SetMaterial(pass->GetMaterial());
  Frame("hdr_tonemapped.png");
  Expect(10, 10, GRPCOLOR(1.0f - expf(-4.0f), 1.0f - expf(-2.0f), 0.0f, 1.0f));
  Expect(128, 128, GRPCOLOR(1.0f, 1.0f, 0.0f, 1.0f));
}

// Init after a resize replaces framebuffer, renderbuffer and texture; the
// pass deletes what it made once.
TEST_F(OFFSCREENGL, TheHDRPassReplacesAndDeletesItsGLObjectsOnce)
{
  const int32_t renderbuffers = GRPGL::GetState().liveRenderbuffers;
  const uint32_t materials = MaterialCount();
  GRPHIGHDINAMICRANGEPASS* pass = dynamic_cast<GRPHIGHDINAMICRANGEPASS*>(scene->CreatePass("hdr", 50, false));
  ASSERT_NE(pass, nullptr);
  EXPECT_TRUE(pass->Render());
  uint32_t first = pass->GetFramebuffer();
  EXPECT_TRUE(glIsFramebuffer(first));
  EXPECT_EQ(GRPGL::GetState().liveRenderbuffers, renderbuffers + 1);
  EXPECT_EQ(MaterialCount(), materials + 1);

  scene->GetCurrentViewport()->SetWindowSize(128.0f, 64.0f);
  EXPECT_TRUE(pass->Init());
  EXPECT_FALSE(glIsFramebuffer(first));
  EXPECT_EQ(GRPGL::GetState().liveRenderbuffers, renderbuffers + 1);
  EXPECT_EQ(MaterialCount(), materials + 1);
  EXPECT_EQ(pass->GetTargetTexture()->GetWidth(), 128.0f);
  GLint width = 0;
  GRPGL::BindTexture(0, GL_TEXTURE_2D, pass->GetColorTexture());
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 128);

  uint32_t second = pass->GetFramebuffer();
  uint32_t color = pass->GetColorTexture();
  delete pass;
  EXPECT_FALSE(glIsFramebuffer(second));
  EXPECT_FALSE(glIsTexture(color));
  EXPECT_EQ(GRPGL::GetState().liveRenderbuffers, renderbuffers);
  EXPECT_EQ(MaterialCount(), materials);
}

// A framebuffer GL cannot complete (a texture wider than GL allows) is
// logged and unbound, Init fails and the scene drops the pass; the main
// pass draws on the window as before.
TEST_F(OFFSCREENGL, AnIncompleteHDRFramebufferIsReportedAndDropped)
{
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  scene->GetCurrentViewport()->SetWindowSize((float)largest * 2.0f, 4.0f);
  GRPPASS* pass = AddOffscreen("hdr", HOT);
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, RED);
  Frame();
  int reports = 0;
  for (const LOGCAPTURE::LINE& line : log->GetLines())
    reports += line.source == "GRPHIGHDINAMICRANGEPASS::CreateRenderTarget" &&
               line.message.find("incomplete") != std::string::npos;
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(BoundFramebuffer(), 0);
  EXPECT_FALSE(scene->GetPasses()->Contains(pass));
  // GL said why: the texture and the renderbuffer were too large.
  EXPECT_FALSE(GLErrors().empty());
  // Their flags are read here, so that the next glGetError starts clean.
  EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_VALUE);
  GRPGL::ClearErrors();
  log->Clear();
  scene->GetCurrentViewport()->SetWindowSize((float)GLTESTWINDOW::WIDTH, (float)GLTESTWINDOW::HEIGHT);
  Frame();
  Expect(128, 128, RED);
}

namespace
{
// How a shown off-screen pass changes between two frames: deleted, the
// window grown and the pass given the scene's viewport again, or the window
// grown alone.
enum OFFSCREENCHANGE
{
  OFFSCREEN_DELETED,
  OFFSCREEN_REVIEWPORTED,
  OFFSCREEN_RESIZED,
};

struct SHOWNCHANGE
{
  const char* name;
  const char* type;
  OFFSCREENCHANGE change;
};

const SHOWNCHANGE SHOWNCHANGES[] = {
  {"offscreenDeleted", "offscreen", OFFSCREEN_DELETED},
  {"offscreenReviewported", "offscreen", OFFSCREEN_REVIEWPORTED},
  {"offscreenResized", "offscreen", OFFSCREEN_RESIZED},
  {"hdrDeleted", "hdr", OFFSCREEN_DELETED},
  {"hdrReviewported", "hdr", OFFSCREEN_REVIEWPORTED},
  {"hdrResized", "hdr", OFFSCREEN_RESIZED},
};

class SHOWNOFFSCREEN : public OFFSCREENGL, public testing::WithParamInterface<SHOWNCHANGE>
{
protected:
  // The red square, the pass (unless none) and a background pass showing
  // its picture from the second frame on.
  void Build(const char* type)
  {
    pass = type ? AddOffscreen(type, BLUE) : nullptr;
    background = AddTypedPass("background", 999);
    if (!square)
      square = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, RED);
    Frame();
    if (pass)
      background->SetMaterial(pass->GetMaterial());
    Frame();
  }

  GRPPASS* pass = nullptr;
  GRPPASS* background = nullptr;
  GRPELEMENT* square = nullptr;
};
} // namespace

// The next frame equals the same scene built as it now stands: without the
// pass (the background shows no picture), or made at the new window size.
TEST_P(SHOWNOFFSCREEN, TheNextFrameIsTheSceneBuiltAsItStands)
{
  const SHOWNCHANGE& row = GetParam();
  SIZEBACK back{window->GetScreen()};
  Build(row.type);
  if (row.change == OFFSCREEN_DELETED)
    delete pass;
  else
    back.screen->Resize(320, 240);
  if (row.change == OFFSCREEN_REVIEWPORTED)
    pass->SetViewport(scene->GetCurrentViewport());
  Frame();
  GLTESTWINDOW::WritePNG(TestOutPath(std::string("shown_") + row.name + ".png"), 0, 0, back.screen->GetWidth(),
                         back.screen->GetHeight());
  std::vector<uint8_t> seen = Window();
  EXPECT_EQ(background->GetMaterial(), row.change == OFFSCREEN_DELETED ? nullptr : pass->GetMaterial());

  delete background;
  if (row.change != OFFSCREEN_DELETED)
    delete pass;
  Build(row.change == OFFSCREEN_DELETED ? nullptr : row.type);
  EXPECT_EQ(Differing(seen, Window()), 0u);
}

INSTANTIATE_TEST_SUITE_P(Changes, SHOWNOFFSCREEN, testing::ValuesIn(SHOWNCHANGES),
                         [](const testing::TestParamInfo<SHOWNCHANGE>& info) { return info.param.name; });
