// Post-process chains of every order: each stage works on the picture of
// the one before, the first captures the scene and the last draws to the
// bound target.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "entity/moprabloom.h"
#include "entity/mopraentity.h"
#include "entity/mopraframebuffer.h"
#include "entity/moprahdrfix.h"
#include "entity/mopralight.h"
#include "entity/mopraobject.h"
#include "entity/mopraoutline.h"
#include "entity/moprascene.h"
#include "entity/moprascreensize.h"
#include "entity/mopratexturecache.h"
#include "graphics/grpgl.h"
#include "platform/grpsettings.h"
#include "tests/entity/entitygltest.h"
#include "tests/entity/scenewindow.h"
#include "tests/entity/texturefiles.h"
#include "tests/support/gltestwindow.h"

namespace
{
const int W = GLTESTWINDOW::WIDTH;
const int H = GLTESTWINDOW::HEIGHT;

// The exposure and gamma of the chains' HDR stage.
const float EXPOSURE = 0.7f;
const float GAMMA = 1.8f;

enum STAGE
{
  BLOOM,
  HDR,
  OUTLINE,
  GAMMACORRECTION,
  PLAIN,
};
const char* const STAGENAMES[] = {"bloom", "hdr", "outline", "gamma", "plain"};

struct RGB
{
  float c[3];
};

// One floating-point colour over the whole target.
class FIELDSCENE : public MOPRA::SCENE
{
public:
  RGB field = {{0, 0, 0}};

  bool Draw() override
  {
    GRPGL::SetClearColor(field.c[0], field.c[1], field.c[2], 1);
    GRPGL::Clear(GL_COLOR_BUFFER_BIT);
    GRPGL::SetClearColor(0, 0, 0, 1);
    return true;
  }
};

MOPRA::FRAMEBUFFER* Make(STAGE stage)
{
  switch (stage)
  {
  case BLOOM: return MOPRA::BLOOM::Create(W, H);
  case HDR: return MOPRA::HDRFIX::Create(W, H, GAMMA, EXPOSURE);
  case OUTLINE: return MOPRA::OUTLINE::Create(W, H, 3.0f);
  case GAMMACORRECTION: return MOPRA::FRAMEBUFFER::CreateGammaCorrection(W, H);
  case PLAIN: return MOPRA::FRAMEBUFFER::CreatePostProcess("plain", W, H, nullptr);
  }
  return nullptr;
}

float ToneMap(float c, float exposure, float gamma)
{
  return std::pow(1.0f - std::exp(-c * exposure), 1.0f / gamma);
}

// What the stage makes of a field of one colour: the bloom adds the colour
// again where its luminance reaches 1 (the blur of a flat field is the
// field) and tone-maps with exposure 1 and gamma 2.2; the gamma correction
// reads its 8-bit target; outline (nothing selected) and the plain stage
// pass the colour on.
RGB Apply(STAGE stage, RGB x)
{
  RGB out = x;
  const float luminance = 0.2126f * x.c[0] + 0.7152f * x.c[1] + 0.0722f * x.c[2];
  for (float& c : out.c)
  {
    if (stage == BLOOM)
      c = ToneMap(luminance >= 1.0f ? 2.0f * c : c, 1.0f, 2.2f);
    else if (stage == HDR)
      c = ToneMap(c, EXPOSURE, GAMMA);
    else if (stage == GAMMACORRECTION)
      c = std::pow(std::round(std::clamp(c, 0.0f, 1.0f) * 255.0f) / 255.0f, 1.0f / 2.2f);
  }
  return out;
}

std::string Name(const std::vector<STAGE>& chain)
{
  std::string text;
  for (STAGE stage : chain)
    text += (text.empty() ? "" : ", ") + std::string(STAGENAMES[stage]);
  return "[" + text + "]";
}

class PostChainGL : public ENTITYGLTEST
{
protected:
  void SetUp() override
  {
    ENTITYGLTEST::SetUp();
    SCENEWINDOW::Prepare();
    bloom = GRPSETTINGS::Get().bloom;
    window[0] = MOPRA::WINDOWWIDTH;
    window[1] = MOPRA::WINDOWHEIGHT;
    MOPRA::WINDOWWIDTH = W;
    MOPRA::WINDOWHEIGHT = H;
    GRPSETTINGS::Get().bloom = 1;
    GRPGL::PushViewport(0, 0, W, H);
    GRPGL::SetBlendMode(false, GRPGL_BLEND_ALPHA);
    while (glGetError() != GL_NO_ERROR)
    {
    }
  }
  void TearDown() override
  {
    GRPGL::PopViewport();
    GRPSETTINGS::Get().bloom = bloom;
    MOPRA::WINDOWWIDTH = window[0];
    MOPRA::WINDOWHEIGHT = window[1];
    ENTITYGLTEST::TearDown();
  }

  // Two frames of the scene, with no GL error after either.
  static void Frames(MOPRA::SCENE& scene)
  {
    for (int frame = 1; frame <= 2; frame++)
    {
      GRPGL::SetClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      scene.Update();
      EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "frame " << frame;
    }
  }

  static std::vector<uint8_t> Frame() { return GLTESTWINDOW::ReadPixels(0, 0, W, H); }

  // Pixels whose colour differs by more than the tolerance.
  static int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance)
  {
    int count = 0;
    for (size_t i = 0; i < a.size(); i += 4)
      count += std::abs(a[i] - b[i]) > tolerance || std::abs(a[i + 1] - b[i + 1]) > tolerance ||
               std::abs(a[i + 2] - b[i + 2]) > tolerance;
    return count;
  }

  static int Lit(const std::vector<uint8_t>& pixels)
  {
    int count = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
      count += pixels[i] > 8 || pixels[i + 1] > 8 || pixels[i + 2] > 8;
    return count;
  }

  int bloom = 1;
  int32_t window[2] = {0, 0};
};
} // namespace

// Every pair of stage kinds in both orders and a chain of all five: the
// middle of a bright field reads as the stages' formulas applied one after
// the other.
TEST_F(PostChainGL, EachStageWorksOnThePictureOfTheOneBefore)
{
  std::vector<std::vector<STAGE>> chains;
  for (int a = BLOOM; a <= PLAIN; a++)
    for (int b = BLOOM; b <= PLAIN; b++)
      if (a != b)
        chains.push_back({(STAGE)a, (STAGE)b});
  chains.push_back({PLAIN, OUTLINE, BLOOM, HDR, GAMMACORRECTION});
  chains.push_back({GAMMACORRECTION, BLOOM, OUTLINE, PLAIN, HDR});
  const RGB field = {{2.4f, 0.8f, 0.3f}};
  for (const std::vector<STAGE>& chain : chains)
  {
    SCOPED_TRACE(Name(chain));
    FIELDSCENE scene;
    scene.field = field;
    RGB expected = field;
    for (STAGE stage : chain)
    {
      scene.AddPostProcess(Make(stage));
      expected = Apply(stage, expected);
    }
    Frames(scene);
    uint8_t p[4];
    GLTESTWINDOW::ReadPixel(W / 2, H / 2, p);
    for (int k = 0; k < 3; k++)
      EXPECT_NEAR(p[k], std::clamp(expected.c[k], 0.0f, 1.0f) * 255.0f, 3.0f) << "channel " << k;
  }
}

namespace
{
// A grey floor lit by the scene's own light under the orbit camera, drawn
// through the chain the description gives (loaded by the scene) or the
// framebuffers given; the window's pixels after two frames.
std::vector<uint8_t> LitFloor(const char* description, const std::vector<MOPRA::FRAMEBUFFER*>& chain)
{
  MOPRA::SCENE scene;
  SCENEWINDOW::FloorUnderOrbit(scene, 3);
  if (description)
  {
    std::ofstream("resources/graphics/chain.json") << description;
    EXPECT_TRUE(scene.Load("chain.json"));
  }
  for (MOPRA::FRAMEBUFFER* framebuffer : chain)
    scene.AddPostProcess(framebuffer);
  for (int frame = 1; frame <= 2; frame++)
  {
    GRPGL::SetClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.Update();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "frame " << frame;
  }
  return GLTESTWINDOW::ReadPixels(0, 0, W, H);
}
} // namespace

// The described bloom then HDR: on a floor with nothing as bright as 1 the
// bloom is the tone mapping of exposure 1 and gamma 2.2, so the chain draws
// as two HDR stages; the other order shows the floor too.
TEST_F(PostChainGL, TheDescribedBloomThenHdrShowsTheFloor)
{
  TEXTUREFILES files;
  const std::vector<uint8_t> loaded =
    LitFloor(R"({"postproduction": [{"type": "bloom"}, {"type": "hdr"}]})", {});
  GLTESTWINDOW::WritePNG(TestOutPath("postchain_bloom_hdr.png"));
  const std::vector<uint8_t> twice =
    LitFloor(nullptr, {MOPRA::HDRFIX::Create(W, H, 2.2f, 1.0f), MOPRA::HDRFIX::Create(W, H, 2.2f, 0.22f)});
  const std::vector<uint8_t> reversed =
    LitFloor(R"({"postproduction": [{"type": "hdr"}, {"type": "bloom"}]})", {});
  EXPECT_GT(Lit(loaded), 10000);
  EXPECT_EQ(Differing(loaded, twice, 2), 0);
  EXPECT_GT(Lit(reversed), 10000);
}

namespace
{
// A grey cube, selected, in front of the default camera.
void SelectedCube(MOPRA::SCENE& scene)
{
  scene.Init();
  scene.GetGrid()->SetVisible(false);
  MOPRA::OBJECT* cube = MOPRA::OBJECT::CreateCube(nullptr);
  cube->GetRootNode()->SetRotation(0, 30, 0);
  cube->GetParts()->data[0]->SetSelected(true);
  scene.Add(cube);
}
} // namespace

// An outline after another stage borders the selected cube as an outline
// alone does: the plain stage before it changes nothing.
TEST_F(PostChainGL, AnOutlineAfterAnotherStageBordersTheSelection)
{
  std::vector<uint8_t> pictures[2];
  for (int withPlain = 0; withPlain < 2; withPlain++)
  {
    MOPRA::SCENE scene;
    SelectedCube(scene);
    if (withPlain)
      scene.AddPostProcess(MOPRA::FRAMEBUFFER::CreatePostProcess("plain", W, H, nullptr));
    scene.AddPostProcess(MOPRA::OUTLINE::Create(W, H, 3.0f));
    Frames(scene);
    pictures[withPlain] = Frame();
  }
  GLTESTWINDOW::WritePNG(TestOutPath("postchain_plain_outline.png"));
  int green = 0;
  for (size_t i = 0; i < pictures[1].size(); i += 4)
    green += pictures[1][i + 1] > 200 && pictures[1][i] < 40 && pictures[1][i + 2] < 40;
  EXPECT_GT(green, 200);
  EXPECT_EQ(Differing(pictures[0], pictures[1], 2), 0);
}

// A chain ending in a bloom draws into the framebuffer bound when the
// frame begins, with or without a point light's cube shadows drawn first;
// the window stays as it was.
TEST_F(PostChainGL, TheLastStageDrawsToTheBoundTarget)
{
  for (bool shadows : {false, true})
  {
    SCOPED_TRACE(shadows ? "cube shadows" : "no shadows");
    MOPRA::LIGHT::SetShadows(shadows);
    MOPRA::FRAMEBUFFER* target = MOPRA::FRAMEBUFFER::CreatePostProcess("target", W, H, nullptr);
    GRPGL::SetClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    FIELDSCENE scene;
    scene.field = {{0.5f, 0.25f, 0.0f}};
    scene.AddLight(new MOPRA::LIGHT(MOPRA::LIGHT::POINT));
    scene.AddPostProcess(Make(HDR));
    scene.AddPostProcess(Make(BLOOM));
    GRPGL::BindFramebuffer(target->GetFramebuffer());
    scene.Update();
    GRPGL::UnbindFramebuffer();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    uint8_t p[4];
    GLTESTWINDOW::ReadPixel(W / 2, H / 2, p);
    EXPECT_EQ(p[0], 0) << "nothing in the window";
    std::vector<float> texels((size_t)W * H * 3);
    GRPGL::BindTexture(0, GL_TEXTURE_2D, target->GetGLTexture());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_FLOAT, texels.data());
    const RGB expected = Apply(BLOOM, Apply(HDR, scene.field));
    const size_t middle = ((size_t)(H / 2) * W + W / 2) * 3;
    EXPECT_NEAR(texels[middle], expected.c[0], 0.01f);
    EXPECT_NEAR(texels[middle + 1], expected.c[1], 0.01f);
    delete target;
  }
}

namespace
{
// What a user's code may make while a target is bound: a stage of each kind,
// or the environment maps of a picture.
enum EFFECT
{
  EFFECT_BLOOM,
  EFFECT_HDR,
  EFFECT_OUTLINE,
  EFFECT_GAMMA,
  EFFECT_PLAIN,
  EFFECT_ENVIRONMENT,
};
const char* const EFFECTNAMES[] = {"bloom", "hdr", "outline", "gamma", "plain", "environment"};

// Makes the effect; a stage is kept for deleting, the environment stays in
// the texture cache.
void MakeEffect(EFFECT effect, std::vector<MOPRA::FRAMEBUFFER*>& made)
{
  if (effect == EFFECT_ENVIRONMENT)
    EXPECT_NE(MOPRA::TEXTURECACHE::GetInstance()->CreateEnvironmentFromFile("sky.hdr"), nullptr);
  else
    made.push_back(Make((STAGE)effect));
}

// The lit floor drawn into a user's target, the effect made before the
// target is bound or while it is; the target's pixels and the window's.
struct BOUNDDRAW
{
  std::vector<float> target;
  std::vector<uint8_t> window;
};

BOUNDDRAW FloorIntoTarget(EFFECT effect, bool madeInside)
{
  std::vector<MOPRA::FRAMEBUFFER*> made;
  MOPRA::FRAMEBUFFER* target = MOPRA::FRAMEBUFFER::CreatePostProcess("target", W, H, nullptr);
  MOPRA::SCENE scene;
  SCENEWINDOW::FloorUnderOrbit(scene, 3);
  GRPGL::SetClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!madeInside)
    MakeEffect(effect, made);
  target->Bind(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (madeInside)
    MakeEffect(effect, made);
  scene.Update();
  target->Unbind();
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  BOUNDDRAW drawn;
  drawn.window = GLTESTWINDOW::ReadPixels(0, 0, W, H);
  drawn.target.resize((size_t)W * H * 3);
  GRPGL::BindTexture(0, GL_TEXTURE_2D, target->GetGLTexture());
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_FLOAT, drawn.target.data());
  for (MOPRA::FRAMEBUFFER* framebuffer : made)
    delete framebuffer;
  delete target;
  return drawn;
}

// A scene whose draw makes a bloom before its entities draw, as an entity
// that sets one up in its own draw would.
class MAKINGSCENE : public MOPRA::SCENE
{
public:
  bool making = false;
  std::vector<MOPRA::FRAMEBUFFER*> made;

  ~MAKINGSCENE() override
  {
    for (MOPRA::FRAMEBUFFER* framebuffer : made)
      delete framebuffer;
  }

  bool Draw() override
  {
    if (making)
      made.push_back(Make(BLOOM));
    return MOPRA::SCENE::Draw();
  }
};
} // namespace

// An effect made while a user's target is bound leaves it bound: the floor
// lands in the target, as with the effect made before the bind, and the
// window stays black.
TEST_F(PostChainGL, AnEffectMadeInsideABoundTargetLeavesItBound)
{
  TEXTUREFILES files;
  TEXTUREFILES::WriteUniformHDR("sky.hdr", 16, 8);
  for (EFFECT effect : {EFFECT_BLOOM, EFFECT_HDR, EFFECT_OUTLINE, EFFECT_GAMMA, EFFECT_PLAIN, EFFECT_ENVIRONMENT})
  {
    SCOPED_TRACE(EFFECTNAMES[effect]);
    const BOUNDDRAW before = FloorIntoTarget(effect, false);
    const BOUNDDRAW inside = FloorIntoTarget(effect, true);
    EXPECT_EQ(Lit(before.window), 0);
    EXPECT_EQ(Lit(inside.window), 0);
    EXPECT_TRUE(before.target == inside.target);
    int lit = 0;
    for (size_t i = 0; i < inside.target.size(); i += 3)
      lit += inside.target[i] > 0.03f || inside.target[i + 1] > 0.03f || inside.target[i + 2] > 0.03f;
    EXPECT_GT(lit, 10000);
  }
}

// A bloom made inside the scene's draw, while its chain's first stage is
// bound, leaves the frame as the scene draws it without.
TEST_F(PostChainGL, ABloomMadeInsideTheScenesDrawLeavesTheFrame)
{
  std::vector<uint8_t> frames[2];
  for (int making = 0; making < 2; making++)
  {
    MAKINGSCENE scene;
    SCENEWINDOW::FloorUnderOrbit(scene, 3);
    scene.AddPostProcess(MOPRA::FRAMEBUFFER::CreatePostProcess("plain", W, H, nullptr));
    scene.making = making != 0;
    Frames(scene);
    frames[making] = Frame();
  }
  GLTESTWINDOW::WritePNG(TestOutPath("postchain_bloom_made_in_draw.png"));
  EXPECT_GT(Lit(frames[0]), 10000);
  EXPECT_EQ(Differing(frames[0], frames[1], 0), 0);
}
