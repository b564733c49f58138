#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "entity/moprabloom.h"
#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopraenvironmentprograms.h"
#include "entity/mopraframebuffer.h"
#include "entity/moprahdrfix.h"
#include "entity/mopralight.h"
#include "entity/mopramaterial.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopraoutline.h"
#include "entity/moprascene.h"
#include "entity/moprascreensize.h"
#include "entity/mopraunitshapes.h"
#include "entity/mopratexturecache.h"
#include "graphics/grpgl.h"
#include "graphics/grpscreen.h"
#include "graphics/mopraprogramlibrary.h"
#include "platform/grpsettings.h"
#include "tests/entity/texturefiles.h"
#include "tests/entity/entitygltest.h"
#include "tests/entity/scenewindow.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/logcapture.h"

namespace
{
const int W = GLTESTWINDOW::WIDTH;
const int H = GLTESTWINDOW::HEIGHT;
const int MARKER = 16;

// A scene that fills its target with one colour and a marker square of
// another colour in the top-left corner.
class FLATSCENE : public MOPRA::SCENE
{
public:
  float color[3] = {0, 0, 0};
  float marker[3] = {0, 0, 0};

  bool Draw() override
  {
    float w = 0, h = 0;
    GRPGL::GetViewportSize(&w, &h);
    GRPGL::SetClearColor(color[0], color[1], color[2], 1);
    GRPGL::Clear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, (int)h - MARKER, MARKER, MARKER);
    GRPGL::SetClearColor(marker[0], marker[1], marker[2], 1);
    GRPGL::Clear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    GRPGL::SetClearColor(0, 0, 0, 1);
    return true;
  }
};

class FramebufferGL : public ENTITYGLTEST
{
protected:
  void SetUp() override
  {
    ENTITYGLTEST::SetUp();
    MOPRA::SCREENWIDTH = W;
    MOPRA::SCREENHEIGHT = H;
    MOPRA::WINDOWWIDTH = W;
    MOPRA::WINDOWHEIGHT = H;
    GRPSETTINGS::Get().bloom = 1;
    MOPRA::CAMERA::ReleaseGLObjects();
    MOPRA::LIGHT::ReleaseGLObjects();
    // A base entry, so that every push has a pop.
    GRPGL::PushViewport(0, 0, W, H);
    depth = GRPGL::GetState().viewports.size();
    GRPGL::SetDepthTest(true);
    GRPGL::SetDepthMask(true);
    GRPGL::SetBlendMode(false, GRPGL_BLEND_ALPHA);
  }
  void TearDown() override
  {
    GRPGL::PopViewport();
    GRPSETTINGS::Get().bloom = 1;
    ENTITYGLTEST::TearDown();
  }

  static float ToneMap(float c, float exposure, float gamma)
  {
    return std::pow(1.0f - std::exp(-c * exposure), 1.0f / gamma);
  }

  static void Pixel(int x, int y, float out[3])
  {
    uint8_t p[4];
    GLTESTWINDOW::ReadPixel(x, y, p);
    for (int i = 0; i < 3; i++)
      out[i] = p[i] / 255.0f;
  }

  size_t depth = 0;
};
} // namespace

TEST_F(FramebufferGL, ToneMappingOfAFlatSceneKeepsTheMarkerTopLeft)
{
  struct CASE
  {
    float c;
    float exposure;
    float gamma;
  };
  const CASE cases[] = {{0.25f, 1.0f, 2.2f}, {1.0f, 1.0f, 2.2f}, {4.0f, 0.5f, 2.2f}, {2.0f, 0.22f, 1.0f}};
  for (const CASE& k : cases)
  {
    FLATSCENE scene;
    scene.color[0] = k.c;
    scene.color[1] = k.c / 2;
    scene.color[2] = 0;
    scene.marker[2] = 3.0f;
    MOPRA::HDRFIX* hdr = MOPRA::HDRFIX::Create(W, H, k.gamma, k.exposure);
    scene.AddPostProcess(hdr);
    EXPECT_EQ(hdr->GetScene(), &scene);
    EXPECT_EQ(scene.FindPostProcess("hdr"), hdr);
    scene.Update();
    float p[3];
    Pixel(W / 2, H / 2, p);
    EXPECT_NEAR(p[0], ToneMap(k.c, k.exposure, k.gamma), 2.5f / 255) << k.c;
    EXPECT_NEAR(p[1], ToneMap(k.c / 2, k.exposure, k.gamma), 2.5f / 255) << k.c;
    EXPECT_NEAR(p[2], 0.0f, 1.5f / 255);
    // The marker stays in the top-left corner: blue there, none at the bottom left.
    Pixel(MARKER / 2, H - MARKER / 2, p);
    EXPECT_NEAR(p[2], ToneMap(3.0f, k.exposure, k.gamma), 2.5f / 255);
    Pixel(MARKER / 2, MARKER / 2, p);
    EXPECT_NEAR(p[2], 0.0f, 1.5f / 255);
    if (k.c == 4.0f)
      GLTESTWINDOW::WritePNG(TestOutPath("framebuffer_hdr.png"));
  }
}

TEST_F(FramebufferGL, PlainPostProcessesShowThePictureTheRightWayUp)
{
  MOPRA::FRAMEBUFFER* plain = MOPRA::FRAMEBUFFER::CreatePostProcess("plain", W, H, nullptr);
  MOPRA::FRAMEBUFFER* gamma = MOPRA::FRAMEBUFFER::CreateGammaCorrection(W, H);
  EXPECT_EQ(plain->GetQuad()->GetProgram(), MOPRA::PROGRAMLIBRARY::GetProgram("offscreen"));
  EXPECT_EQ(plain->GetQuad()->GetMaterial()->name, "mopra::framebuffer::postprocess::offscreen");
  EXPECT_EQ(gamma->name, "gamma_correction");
  EXPECT_EQ(gamma->GetQuad()->GetMaterial()->name, "mopra::framebuffer::gammacorrection");
  for (MOPRA::FRAMEBUFFER* framebuffer : {plain, gamma})
  {
    FLATSCENE scene;
    scene.color[1] = 0.5f;
    scene.marker[0] = 1.0f;
    scene.AddPostProcess(framebuffer);
    scene.Update();
    GLTESTWINDOW::WritePNG(TestOutPath("framebuffer_" + framebuffer->name + ".png"));
    // The 8-bit linear 0.5 (128) as it is, or to the power 1 / 2.2.
    const float green = framebuffer == gamma ? std::pow(128.0f / 255, 1.0f / 2.2f) : 128.0f / 255;
    float p[3];
    Pixel(W / 2, H / 2, p);
    EXPECT_NEAR(p[1], green, 1.5f / 255) << framebuffer->name;
    Pixel(MARKER / 2, H - MARKER / 2, p);
    EXPECT_NEAR(p[0], 1.0f, 1.5f / 255) << framebuffer->name;
    Pixel(MARKER / 2, MARKER / 2, p);
    EXPECT_NEAR(p[0], 0.0f, 1.5f / 255) << framebuffer->name;
  }
}

TEST_F(FramebufferGL, DrawWithProgramFillsTheTargetThroughTheScreenQuad)
{
  MOPRA::FRAMEBUFFER* target = MOPRA::FRAMEBUFFER::CreatePostProcess("table", 16, 16, nullptr);
  for (int round = 0; round < 2; round++)
  {
    // The BRDF pass: at N.V near 1 and roughness near 0, A is near 1.
    EXPECT_TRUE(target->DrawWithProgram(MOPRA::ENVIRONMENTPROGRAMS::Get("brdf")));
    EXPECT_EQ(GRPGL::GetState().viewports.size(), depth);
    std::vector<float> texels(16 * 16 * 3);
    GRPGL::BindTexture(0, GL_TEXTURE_2D, target->GetGLTexture());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_FLOAT, texels.data());
    EXPECT_GT(texels[15 * 3], 0.9f) << round;
    EXPECT_LT(texels[15 * 3 + 1], 0.05f) << round;
    EXPECT_LT(texels[0], texels[15 * 3]) << round;
    // Shapes made again after a release (a new context).
    MOPRA::ReleaseUnitShapes();
  }
  delete target;
}

TEST_F(FramebufferGL, DisabledChainDrawsStraightAndTheViewportStackStaysFlat)
{
  FLATSCENE scene;
  scene.color[0] = 0.5f;
  MOPRA::HDRFIX* first = MOPRA::HDRFIX::Create(W, H, 2.2f, 1.0f);
  MOPRA::HDRFIX* second = MOPRA::HDRFIX::Create(0, 0, 1.0f, 1.0f);
  scene.AddPostProcess(first);
  scene.AddPostProcess(second);
  first->SetEnabled(false);
  second->SetEnabled(false);
  scene.Update();
  float p[3];
  Pixel(W / 2, H / 2, p);
  EXPECT_NEAR(p[0], 0.5f, 1.5f / 255);
  // 0 x 0 took the current camera's viewport.
  EXPECT_EQ(second->GetWidth(), W);
  EXPECT_EQ(second->GetHeight(), H);

  // Both enabled: the second processes the first, then draws itself.
  first->SetEnabled(true);
  second->SetEnabled(true);
  for (int frame = 0; frame < 5; frame++)
  {
    scene.Update();
    EXPECT_EQ(GRPGL::GetState().viewports.size(), depth) << frame;
  }
  EXPECT_EQ(second->GetInput(), first);
  Pixel(W / 2, H / 2, p);
  EXPECT_NEAR(p[0], ToneMap(ToneMap(0.5f, 1.0f, 2.2f), 1.0f, 1.0f), 2.5f / 255);
}

TEST_F(FramebufferGL, EachProgramGetsItsOwnExposureAndGamma)
{
  // "hdr" draws with exposure 1 and gamma 2.2; "compose" of the bloom, with
  // the same values, must still get them.
  FLATSCENE scene;
  scene.color[0] = 0.5f;
  scene.AddPostProcess(MOPRA::HDRFIX::Create(W, H, 2.2f, 1.0f));
  scene.Update();
  const uint32_t sent = MOPRA::HDRFIX::GetSendCount();
  scene.Update();
  EXPECT_EQ(MOPRA::HDRFIX::GetSendCount(), sent) << "same values, same program: nothing sent again";

  FLATSCENE glow;
  glow.color[0] = 0.5f;
  MOPRA::BLOOM* bloom = MOPRA::BLOOM::Create(W, H);
  glow.AddPostProcess(bloom);
  glow.Update();
  float p[3];
  Pixel(W / 2, H / 2, p);
  EXPECT_NEAR(p[0], ToneMap(0.5f, 1.0f, 2.2f), 2.5f / 255);
}

TEST_F(FramebufferGL, BloomSizesFollowTheSetting)
{
  struct CASE
  {
    int setting;
    int divisor;
  };
  for (const CASE& k : {CASE{1, 1}, CASE{2, 2}, CASE{0, 1}, CASE{-3, 1}})
  {
    GRPSETTINGS::Get().bloom = k.setting;
    LOGCAPTURE log;
    MOPRA::BLOOM* bloom = MOPRA::BLOOM::Create(W, H);
    for (MOPRA::FRAMEBUFFER* sub : {bloom->GetSplit(), bloom->GetHorizontalBlur(), bloom->GetVerticalBlur()})
    {
      EXPECT_EQ(sub->GetWidth(), W / k.divisor) << k.setting;
      EXPECT_EQ(sub->GetHeight(), H / k.divisor) << k.setting;
    }
    EXPECT_EQ(bloom->GetExtraBlur()->GetWidth(), W);
    EXPECT_EQ(bloom->GetWidth(), W);
    EXPECT_EQ(log.GetLines().size(), k.setting > 0 ? 0u : 1u) << k.setting;
    delete bloom;
  }
}

TEST_F(FramebufferGL, GLObjectsGoWithTheFramebuffer)
{
  const int32_t renderbuffers = GRPGL::GetState().liveRenderbuffers;
  MOPRA::FRAMEBUFFER* plain = new MOPRA::FRAMEBUFFER();
  const uint32_t made = plain->GetFramebuffer();
  plain->Setup(16, 16);
  const uint32_t bytes = plain->GetGLTexture();
  plain->CreateTarget(8, 8);
  GRPGL::UnbindFramebuffer();
  EXPECT_FALSE(glIsFramebuffer(made)) << "the framebuffer CreateTarget replaced";
  EXPECT_FALSE(glIsTexture(bytes)) << "the texture CreateTarget replaced";
  EXPECT_EQ(GRPGL::GetState().liveRenderbuffers, renderbuffers + 1);
  const uint32_t framebuffer = plain->GetFramebuffer();
  const uint32_t texture = plain->GetGLTexture();
  EXPECT_TRUE(glIsTexture(texture));
  delete plain;
  EXPECT_FALSE(glIsFramebuffer(framebuffer));
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_EQ(GRPGL::GetState().liveRenderbuffers, renderbuffers);

  // A bloom takes its four targets along; without a camera 0 x 0 is the
  // window's size.
  MOPRA::CAMERA::SetCurrent(nullptr);
  MOPRA::WINDOWWIDTH = 64;
  MOPRA::WINDOWHEIGHT = 32;
  MOPRA::BLOOM* bloom = MOPRA::BLOOM::Create(0, 0);
  EXPECT_EQ(bloom->GetWidth(), 64);
  EXPECT_EQ(bloom->GetHeight(), 32);
  EXPECT_EQ(GRPGL::GetState().liveRenderbuffers, renderbuffers + 5);
  delete bloom;
  EXPECT_EQ(GRPGL::GetState().liveRenderbuffers, renderbuffers);
}

namespace
{
// One bright texel in the bloom's captured picture, then the bloom drawn.
void DrawBloomOfOnePixel(MOPRA::BLOOM* bloom, int cx, int cy, float value)
{
  std::vector<float> pixels((size_t)W * H * 3, 0.0f);
  for (int c = 0; c < 3; c++)
    pixels[((size_t)cy * W + cx) * 3 + c] = value;
  GRPGL::BindTexture(0, GL_TEXTURE_2D, bloom->GetGLTexture());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, W, H, GL_RGB, GL_FLOAT, pixels.data());
  bloom->Draw();
}
} // namespace

TEST_F(FramebufferGL, OneBrightPixelSpreadsWithTheGaussianWeights)
{
  const float weights[5] = {0.2270270270f, 0.1945945946f, 0.1216216216f, 0.0540540541f, 0.0162162162f};
  const int cx = 100;
  const int cy = 120;
  const float value = 8.0f;
  MOPRA::BLOOM* bloom = MOPRA::BLOOM::Create(W, H);
  DrawBloomOfOnePixel(bloom, cx, cy, value);
  GLTESTWINDOW::WritePNG(TestOutPath("framebuffer_bloom.png"));
  const int offsets[][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {0, -3}, {-4, 0}, {1, 1}, {-2, 3}, {4, -4}, {5, 0}, {0, 6}};
  for (const auto& o : offsets)
  {
    const int dx = std::abs(o[0]);
    const int dy = std::abs(o[1]);
    float blurred = (dx > 4 || dy > 4) ? 0.0f : value * weights[dx] * weights[dy];
    float scene = (dx == 0 && dy == 0) ? value : 0.0f;
    float p[3];
    Pixel(cx + o[0], cy + o[1], p);
    EXPECT_NEAR(p[0], ToneMap(scene + blurred, 1.0f, 2.2f), 3.0f / 255) << o[0] << ", " << o[1];
  }
  delete bloom;

  // Setting 2: half-size targets and two rounds reach farther than one
  // round at full size does.
  const int far = 7;
  GLTEST::SetUp();
  bloom = MOPRA::BLOOM::Create(W, H);
  DrawBloomOfOnePixel(bloom, cx, cy, 16.0f);
  float once[3];
  Pixel(cx + far, cy, once);
  delete bloom;
  GRPSETTINGS::Get().bloom = 2;
  GLTEST::SetUp();
  bloom = MOPRA::BLOOM::Create(W, H);
  DrawBloomOfOnePixel(bloom, cx, cy, 16.0f);
  GLTESTWINDOW::WritePNG(TestOutPath("framebuffer_bloom2.png"));
  float twice[3];
  Pixel(cx + far, cy, twice);
  delete bloom;
  EXPECT_LT(once[0], 2.0f / 255);
  EXPECT_GT(twice[0], 10.0f / 255);
}

namespace
{
// A black scene with one white block of side by side pixels, its lower left
// corner at (x, y).
class BLOCKSCENE : public MOPRA::SCENE
{
public:
  int x = 0, y = 0, side = 8;

  bool Draw() override
  {
    GRPGL::SetClearColor(0, 0, 0, 1);
    GRPGL::Clear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, side, side);
    GRPGL::SetClearColor(1, 1, 1, 1);
    GRPGL::Clear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    GRPGL::SetClearColor(0, 0, 0, 1);
    return true;
  }
};
} // namespace

// The bloom's extra blur ("spb") spreads a block and keeps its centre: the
// brightness-weighted mean of the pixels stays where the block's is.
TEST_F(FramebufferGL, ExtraBlurKeepsTheCentreOfWhatItBlurs)
{
  const int places[][2] = {{124, 124}, {60, 180}, {190, 40}};
  MOPRA::BLOOM* bloom = MOPRA::BLOOM::Create(W, H);
  MOPRA::PROGRAM* spb = bloom->GetExtraBlur()->GetQuad()->GetProgram();
  delete bloom;
  for (const auto& at : places)
  {
    BLOCKSCENE scene;
    scene.x = at[0];
    scene.y = at[1];
    scene.AddPostProcess(MOPRA::FRAMEBUFFER::CreatePostProcess("extra_blur", W, H, spb));
    scene.Update();
    GLTESTWINDOW::WritePNG(TestOutPath("framebuffer_extra_blur_" + std::to_string(at[0]) + ".png"));
    std::vector<uint8_t> frame = GLTESTWINDOW::ReadPixels(0, 0, W, H);
    double sum = 0, sx = 0, sy = 0;
    int spread = 0;
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++)
      {
        const double v = frame[((size_t)y * W + x) * 4];
        sum += v;
        sx += v * x;
        sy += v * y;
        spread += v > 0 && (x < at[0] || x >= at[0] + 8);
      }
    ASSERT_GT(sum, 0);
    EXPECT_GT(spread, 0) << "blurred beyond the block";
    // Pixel indices of the block: at .. at + 7, centre at + 3.5.
    EXPECT_NEAR(sx / sum, at[0] + 3.5, 0.1) << at[0] << ", " << at[1];
    EXPECT_NEAR(sy / sum, at[1] + 3.5, 0.1) << at[0] << ", " << at[1];
  }
}

namespace
{
class OutlineGL : public FramebufferGL
{
protected:
  // A cube in front of the default camera, drawn through an outline.
  MOPRA::ENTITY* BuildScene(MOPRA::SCENE& scene)
  {
    scene.Init();
    MOPRA::OBJECT* cube = MOPRA::OBJECT::CreateCube(nullptr);
    // A black picture, so that "light" samples no texture left on unit 0.
    MOPRA::MATERIAL* grey = MOPRA::TEXTURECACHE::GetInstance()->CreateMaterialFromNames("grey", {"rgba(0,0,0,1)"});
    grey->colors[1] = MOPRA::COLOR(0.8f, 0.8f, 0.8f, 1);
    cube->GetParts()->data[0]->SetMaterial(grey);
    cube->GetRootNode()->SetRotation(0, 30, 0);
    scene.Add(cube);
    return cube->GetParts()->data[0];
  }
  static std::vector<uint8_t> Frame() { return GLTESTWINDOW::ReadPixels(0, 0, W, H); }
  static bool IsGreen(const uint8_t* p) { return p[1] > 200 && p[0] < 40 && p[2] < 40; }
};
} // namespace

TEST_F(OutlineGL, SelectedCubeGetsABorderAndTheRestStays)
{
  MOPRA::SCENE straight;
  BuildScene(straight);
  straight.Update();
  GLTESTWINDOW::WritePNG(TestOutPath("framebuffer_outline_plain.png"));
  const std::vector<uint8_t> plain = Frame();

  GLTEST::SetUp();
  MOPRA::SCENE scene;
  MOPRA::ENTITY* part = BuildScene(scene);
  MOPRA::OUTLINE* outline = MOPRA::OUTLINE::Create(W, H, 3.0f);
  scene.AddPostProcess(outline);
  scene.Update();
  const std::vector<uint8_t> unselected = Frame();
  GLTESTWINDOW::WritePNG(TestOutPath("framebuffer_outline_unselected.png"));
  size_t differing = 0;
  for (size_t i = 0; i < plain.size(); i++)
    differing += i % 4 != 3 && std::abs((int)plain[i] - (int)unselected[i]) > 3;
  EXPECT_EQ(differing, 0u) << "with nothing selected the picture is unchanged";

  part->SetSelected(true);
  GLTEST::SetUp();
  scene.Update();
  GLTESTWINDOW::WritePNG(TestOutPath("framebuffer_outline.png"));
  const std::vector<uint8_t> selected = Frame();
  auto covered = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= W || y >= H)
      return false;
    const uint8_t* p = &plain[((size_t)y * W + x) * 4];
    return p[0] > 8 || p[1] > 8 || p[2] > 8;
  };
  int green = 0;
  int misplaced = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
    {
      const uint8_t* p = &selected[((size_t)y * W + x) * 4];
      if (!IsGreen(p))
      {
        // Not bordered: as it was.
        const uint8_t* q = &plain[((size_t)y * W + x) * 4];
        EXPECT_LE(std::abs((int)p[0] - (int)q[0]), 3) << x << ", " << y;
        continue;
      }
      green++;
      // A border pixel is on the cube, within the width (3, along the
      // diagonals too) of its edge.
      bool nearEdge = false;
      for (int dy = -4; dy <= 4; dy++)
        for (int dx = -4; dx <= 4; dx++)
          nearEdge = nearEdge || !covered(x + dx, y + dy);
      misplaced += !(covered(x, y) && nearEdge);
    }
  EXPECT_GT(green, 200);
  EXPECT_EQ(misplaced, 0);
  // The cube's centre and the far corner keep their colours.
  const size_t centre = ((size_t)(H / 2) * W + W / 2) * 4;
  EXPECT_FALSE(IsGreen(&selected[centre]));
  EXPECT_NEAR(selected[centre], plain[centre], 3);
  EXPECT_EQ(selected[0], plain[0]);
}

TEST_F(FramebufferGL, DescribedSceneLoadsIntoObjectsDrawnThroughItsChain)
{
  TEXTUREFILES files;
  std::ofstream("resources/graphics/arena.moprascene") << R"({
    "cameras": [{"name": "main", "position": [0, 0, 6]}],
    "environment": {"texture": "missing.hdr"},
    "entities": [{"mesh": "cube", "name": "box", "position": [-1.5, 0, 0], "rotation": [0, 30, 0]},
                 {"mesh": "sphere", "name": "ball", "position": [1.5, 0, 0]}],
    "lights": [{"type": "sun", "direction": [0, 0, -1], "diffuse": [1, 1, 1]}],
    "postproduction": [{"type": "hdr"}, {"type": "glow"}, {"type": "hdr", "gamma": 1.5, "exposure": 2}]})";
  MOPRA::SCENE scene;
  scene.Init();
  ASSERT_TRUE(scene.Load("arena.moprascene"));
  EXPECT_EQ(scene.GetSkyMaterial(), nullptr) << "an unusable environment leaves the sky empty";
  EXPECT_EQ(MOPRA::TEXTURECACHE::GetInstance()->FindMaterial("missing.hdr"), nullptr);
  ASSERT_EQ(scene.GetPostProcesses()->size, 2u);
  auto* first = static_cast<MOPRA::HDRFIX*>(scene.FindPostProcess("hdr"));
  EXPECT_FLOAT_EQ(first->GetGamma(), 2.2f);
  EXPECT_FLOAT_EQ(first->GetExposure(), 0.22f);
  auto* second = static_cast<MOPRA::HDRFIX*>(scene.GetPostProcesses()->data[1]);
  EXPECT_FLOAT_EQ(second->GetGamma(), 1.5f);
  EXPECT_FLOAT_EQ(second->GetExposure(), 2.0f);
  EXPECT_EQ(first->GetScene(), &scene);
  first->SetEnabled(false);
  // The parts draw with "texture": a white picture on each.
  MOPRA::MATERIAL* white = MOPRA::TEXTURECACHE::GetInstance()->CreateMaterialFromNames("white", {"rgba(1,1,1,1)"});
  for (uint32_t i = 0; i < scene.GetObjects()->size; i++)
    scene.GetObjects()->data[i]->GetParts()->data[0]->SetMaterial(white);
  scene.Update();
  GLTESTWINDOW::WritePNG(TestOutPath("framebuffer_scene.png"));
  // Each object in its half, white through "texture", tone-mapped by the
  // second "hdr" only.
  for (const char* name : {"box", "ball"})
  {
    MOPRA::OBJECT* object = scene.FindObject(name);
    ASSERT_NE(object, nullptr) << name;
    const float x = object->GetRootNode()->GetPosition().x;
    const int px = W / 2 + (x < 0 ? -1 : 1) * W / 5;
    float p[3];
    Pixel(px, H / 2, p);
    EXPECT_NEAR(p[0], ToneMap(1.0f, 2.0f, 1.5f), 2.5f / 255) << name;
    EXPECT_NEAR(p[2], ToneMap(1.0f, 2.0f, 1.5f), 2.5f / 255) << name;
  }
  float p[3];
  Pixel(W / 2, H - 4, p);
  EXPECT_LT(p[0], 2.0f / 255);
}

namespace
{
// The size the window is resized to mid-run.
const int RESIZED_W = 320;
const int RESIZED_H = 240;

// The test window and the entity layer's screen at the size.
void SizeWindow(int width, int height)
{
  GLTESTWINDOW::Get()->GetScreen()->Resize(width, height);
  MOPRA::SCREENWIDTH = width;
  MOPRA::SCREENHEIGHT = height;
}

// Pixels whose colour differs between two reads of the same size.
int DifferentPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
  int different = 0;
  for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 4)
    different += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  return different;
}

// The orbit camera's floor, grey and unlit in its own picture (no sampler
// reads what another draw left bound), selected for the outline.
MOPRA::OBJECT* GreyFloor(MOPRA::SCENE& scene)
{
  MOPRA::OBJECT* floor = SCENEWINDOW::FloorUnderOrbit(scene, 3);
  floor->GetParts()->data[0]->SetMaterial(
    MOPRA::TEXTURECACHE::GetInstance()->CreateMaterialFromNames("grey", {"rgba(0.5,0.5,0.5,1)"}));
  floor->SetProgram(MOPRA::PROGRAMLIBRARY::GetProgram("texture"));
  floor->GetParts()->data[0]->SetSelected(true);
  return floor;
}

// A grey floor lit by the scene's own light, seen from above by the orbit
// camera, drawn through the effect (none for 0); the window goes from the
// test window's size to RESIZED_W x RESIZED_H after the first frame
// (midRun) or before the scene is made. The window's pixels after three
// frames; the window is left at its size.
std::vector<uint8_t> FloorAtTheNewSize(bool midRun, int effect)
{
  SizeWindow(midRun ? W : RESIZED_W, midRun ? H : RESIZED_H);
  MOPRA::SCENE scene;
  GreyFloor(scene);
  const int32_t w = MOPRA::SCREENWIDTH, h = MOPRA::SCREENHEIGHT;
  if (effect == 1)
    scene.AddPostProcess(MOPRA::HDRFIX::Create(w, h, 2.2f, 1.0f));
  else if (effect == 2)
    scene.AddPostProcess(MOPRA::BLOOM::Create(w, h));
  else if (effect == 3)
    scene.AddPostProcess(MOPRA::OUTLINE::Create(w, h, 3.0f));
  for (int frame = 1; frame <= 3; frame++)
  {
    if (midRun && frame == 2)
      SizeWindow(RESIZED_W, RESIZED_H);
    GRPGL::SetClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.Update();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "frame " << frame;
  }
  GLTESTWINDOW::WritePNG(TestOutPath("framebuffer_resized_" + std::to_string(effect) + (midRun ? "_midrun" : "") +
                                     ".png"),
                         0, 0, RESIZED_W, RESIZED_H);
  std::vector<uint8_t> pixels = GLTESTWINDOW::ReadPixels(0, 0, RESIZED_W, RESIZED_H);
  return pixels;
}
} // namespace

// A window resized mid-run: the scene is drawn as one made at the new size
// from the start, with the floor in the middle of the new window, plain
// and through each effect made at the screen's size.
TEST_F(FramebufferGL, AResizedWindowDrawsTheSceneAsMadeAtItsNewSize)
{
  const char* effects[] = {"none", "hdr", "bloom", "outline"};
  for (int effect = 0; effect < 4; effect++)
  {
    SCOPED_TRACE(effects[effect]);
    const std::vector<uint8_t> start = FloorAtTheNewSize(false, effect);
    const std::vector<uint8_t> resized = FloorAtTheNewSize(true, effect);
    SizeWindow(W, H);
    EXPECT_EQ(DifferentPixels(start, resized), 0);
    // The floor's middle is the new window's middle.
    const uint8_t* middle = &start[4 * ((RESIZED_H / 2) * RESIZED_W + RESIZED_W / 2)];
    EXPECT_GT(middle[0], 40);
    EXPECT_EQ(start[4 * ((RESIZED_H / 2) * RESIZED_W + 2)], 0) << "left of the floor";
  }
}

namespace
{
// The kinds of drawing an entity scene does to the screen.
enum GROWNKIND
{
  GROWN_PLAIN,
  GROWN_HDR,
  GROWN_BLOOM,
  GROWN_OUTLINE,
  GROWN_SKY,
  GROWN_CUBE_SHADOWS,
};
const char* const GROWN_NAMES[] = {"plain", "hdr", "bloom", "outline", "sky", "cube shadows"};

// The grey floor of FloorAtTheNewSize drawn by the kind, the window sized by
// GRPSCREEN::Resize alone: made at 640 x 480 and grown to width x height
// after the first frame (midRun), or made at that size. The window's pixels
// after three frames.
std::vector<uint8_t> GrownFloor(bool midRun, int kind, int width, int height)
{
  GRPSCREEN* screen = GLTESTWINDOW::Get()->GetScreen();
  screen->Resize(midRun ? 640 : width, midRun ? 480 : height);
  MOPRA::SCENE scene;
  MOPRA::OBJECT* floor = GreyFloor(scene);
  if (kind == GROWN_CUBE_SHADOWS)
    SCENEWINDOW::CubeShadowOnFloor(scene, floor);
  const int32_t w = MOPRA::SCREENWIDTH, h = MOPRA::SCREENHEIGHT;
  if (kind == GROWN_HDR)
    scene.AddPostProcess(MOPRA::HDRFIX::Create(w, h, 2.2f, 1.0f));
  else if (kind == GROWN_BLOOM)
    scene.AddPostProcess(MOPRA::BLOOM::Create(w, h));
  else if (kind == GROWN_OUTLINE)
    scene.AddPostProcess(MOPRA::OUTLINE::Create(w, h, 3.0f));
  else if (kind == GROWN_SKY)
    scene.SetSkybox(MOPRA::TEXTURECACHE::GetInstance()->GetEnvironment("sky.hdr"));
  for (int frame = 1; frame <= 3; frame++)
  {
    if (midRun && frame == 2)
      screen->Resize(width, height);
    GRPGL::SetClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.Update();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "frame " << frame;
  }
  GLTESTWINDOW::WritePNG(TestOutPath("framebuffer_grown_" + std::to_string(kind) + "_" + std::to_string(width) +
                                     (midRun ? "_midrun" : "") + ".png"),
                         0, 0, width, height);
  MOPRA::LIGHT::SetShadows(false);
  return GLTESTWINDOW::ReadPixels(0, 0, width, height);
}
} // namespace

// A window grown (or shrunk) mid-run by the screen alone, the screen's size followed as
// the application registers it: each kind of drawing of the scene covers
// the whole new window as in a scene made at that size.
TEST_F(FramebufferGL, AWindowGrownByTheScreenAloneDrawsEveryKindAsMadeAtItsSize)
{
  TEXTUREFILES files;
  TEXTUREFILES::WriteUniformHDR("sky.hdr", 16, 8);
  GRPSCREEN::AddSizeFollower(MOPRA::FollowScreenSize);
  const struct
  {
    int w, h;
  } sizes[] = {{1000, 700}, {1280, 720}, {560, 420}};
  for (int kind = GROWN_PLAIN; kind <= GROWN_CUBE_SHADOWS; kind++)
    for (const auto& size : sizes)
    {
      SCOPED_TRACE(std::string(GROWN_NAMES[kind]) + " at " + std::to_string(size.w) + " x " +
                   std::to_string(size.h));
      const std::vector<uint8_t> start = GrownFloor(false, kind, size.w, size.h);
      const std::vector<uint8_t> grown = GrownFloor(true, kind, size.w, size.h);
      EXPECT_EQ(DifferentPixels(start, grown), 0);
      // The floor's middle is the new window's middle (beside the blocker's
      // shadow for the shadows).
      const int x = size.w / 2 + (kind == GROWN_CUBE_SHADOWS ? size.w / 6 : 0);
      EXPECT_GT(grown[4 * ((size.h / 2) * size.w + x)], 40);
    }
  GRPSCREEN::RemoveSizeFollower(MOPRA::FollowScreenSize);
  SizeWindow(W, H);
}

namespace
{
// The sizes the screen is given: the scene made at the first, the stage
// made at the second (the screen's size then), and the frames at the last.
struct STAGESIZES
{
  const char* name;
  int made[2];
  int stage[2];
  int last[2];
};

const STAGESIZES STAGE_SIZES[] = {
  {"made, resized, stage, resized back", {256, 256}, {320, 240}, {256, 256}},
  {"made, resized, stage, resized again", {256, 256}, {200, 300}, {320, 240}},
  {"made, resized, stage, first frame", {256, 256}, {320, 240}, {320, 240}},
};

// Three frames of the scene at the row's last size; the window's pixels.
std::vector<uint8_t> ThreeFrames(MOPRA::SCENE& scene, const STAGESIZES& sizes)
{
  for (int frame = 1; frame <= 3; frame++)
  {
    GRPGL::SetClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.Update();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "frame " << frame;
  }
  return GLTESTWINDOW::ReadPixels(0, 0, sizes.last[0], sizes.last[1]);
}

// The grey floor through the stage, the screen sized as the row says (with
// no frame before the last size), or made at the last size (straight). The
// window's pixels after three frames.
std::vector<uint8_t> StageFloor(const STAGESIZES& sizes, int kind, bool straight)
{
  GRPSCREEN* screen = GLTESTWINDOW::Get()->GetScreen();
  const int* made = straight ? sizes.last : sizes.made;
  screen->Resize(made[0], made[1]);
  MOPRA::SCENE scene;
  GreyFloor(scene);
  const int* stage = straight ? sizes.last : sizes.stage;
  screen->Resize(stage[0], stage[1]);
  scene.AddPostProcess(SCENEWINDOW::MakeStage(kind, MOPRA::SCREENWIDTH, MOPRA::SCREENHEIGHT));
  screen->Resize(sizes.last[0], sizes.last[1]);
  return ThreeFrames(scene, sizes);
}
} // namespace

// A stage made between two changes of the screen's size, with no frame
// between, ends at the window's size: each kind draws as in the scene made
// at the last size.
TEST_F(FramebufferGL, AStageMadeBetweenTwoResizesEndsAtTheWindowsSize)
{
  GRPSCREEN::AddSizeFollower(MOPRA::FollowScreenSize);
  for (const STAGESIZES& sizes : STAGE_SIZES)
    for (int kind = 0; kind < SCENEWINDOW::STAGE_KINDS; kind++)
    {
      SCOPED_TRACE(std::string(sizes.name) + ", " + SCENEWINDOW::STAGE_NAMES[kind]);
      const std::vector<uint8_t> straight = StageFloor(sizes, kind, true);
      const std::vector<uint8_t> between = StageFloor(sizes, kind, false);
      EXPECT_EQ(DifferentPixels(straight, between), 0);
      EXPECT_GT(straight[4 * ((sizes.last[1] / 2) * sizes.last[0] + sizes.last[0] / 2)], 40);
    }
  GRPSCREEN::RemoveSizeFollower(MOPRA::FollowScreenSize);
  SizeWindow(W, H);
}

namespace
{
// The grey floor seen by the described camera (through the described
// stages), the description loaded at the row's second size (straight: all
// at the last).
std::vector<uint8_t> DescribedFloor(const char* description, const STAGESIZES& sizes, bool straight)
{
  GRPSCREEN* screen = GLTESTWINDOW::Get()->GetScreen();
  const int* made = straight ? sizes.last : sizes.made;
  screen->Resize(made[0], made[1]);
  MOPRA::SCENE scene;
  GreyFloor(scene);
  const int* loaded = straight ? sizes.last : sizes.stage;
  screen->Resize(loaded[0], loaded[1]);
  EXPECT_TRUE(scene.Load(description));
  screen->Resize(sizes.last[0], sizes.last[1]);
  return ThreeFrames(scene, sizes);
}
} // namespace

// A description of cameras, alone or with a stage, loaded between two
// changes of the screen's size, with no frame between, draws as the one
// loaded at the last size.
TEST_F(FramebufferGL, ADescriptionLoadedBetweenTwoResizesEndsAtTheWindowsSize)
{
  TEXTUREFILES files;
  const char* const camera = R"("cameras": [{"name": "main", "position": [0, 4, 7], "set": [-90, -30, 0]}])";
  std::ofstream("resources/graphics/camera.moprascene") << "{" << camera << "}";
  std::ofstream("resources/graphics/bloomed.moprascene") << "{" << camera << R"(, "postproduction": [{"type": "bloom"}]})";
  GRPSCREEN::AddSizeFollower(MOPRA::FollowScreenSize);
  for (const char* description : {"camera.moprascene", "bloomed.moprascene"})
    for (const STAGESIZES& sizes : STAGE_SIZES)
    {
      SCOPED_TRACE(std::string(description) + ", " + sizes.name);
      const std::vector<uint8_t> straight = DescribedFloor(description, sizes, true);
      const std::vector<uint8_t> between = DescribedFloor(description, sizes, false);
      EXPECT_EQ(DifferentPixels(straight, between), 0);
      EXPECT_GT(straight[4 * ((sizes.last[1] / 2) * sizes.last[0] + sizes.last[0] / 2)], 40);
    }
  GRPSCREEN::RemoveSizeFollower(MOPRA::FollowScreenSize);
  SizeWindow(W, H);
}
