#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grplight.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grppass.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "graphics/grpscreen.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grptexture.h"
#include "graphics/grpviewport.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "tests/graphics/recycledelement.h"
#include "tests/graphics/rendererfixture.h"
#include "tests/graphics/scenetools.h"
#include "tests/support/gltestwindow.h"

namespace
{

// A pass that cannot initialise.
class FAILINGPASS : public GRPPASS
{
public:
  FAILINGPASS() : GRPPASS(u"failing") {}
  bool Init() override
  {
    inits++;
    return false;
  }
  int inits = 0;
};

// A pass that counts the steps of its render.
class COUNTINGPASS : public GRPPASS
{
public:
  COUNTINGPASS() : GRPPASS(u"counting") {}
  void BeginIteration() override { iterationSteps++; }
  void Begin() override
  {
    begins++;
    GRPPASS::Begin();
  }
  void End() override { ends++; }
  void Finish() override { finishes++; }
  int iterationSteps = 0, begins = 0, ends = 0, finishes = 0;
};

// The renderer tests use the shared fixture as it stands.
class RENDERER : public RENDERERFIXTURE
{
};
} // namespace

TEST_F(RENDERER, InitMakesTheMainPassViewportAndDefaultCamera)
{
  GRPPASS* main = scene->GetMainPass();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(*main->GetName() == u"main");
  EXPECT_EQ(main->GetPriority(), 100);
  ASSERT_EQ(scene->GetViewports()->size, 1u);
  GRPVIEWPORT* viewport = scene->GetViewports()->data[0];
  EXPECT_EQ(viewport->GetProjectionType(), GRPVIEWPORT::PROJECTION_PERSPECTIVE);
  float w = 0, h = 0;
  viewport->GetWindowSize(&w, &h);
  EXPECT_EQ(w, (float)GLTESTWINDOW::WIDTH);
  EXPECT_EQ(h, (float)GLTESTWINDOW::HEIGHT);
  EXPECT_EQ(main->GetOwnViewport(), viewport);
  GRPCAMERA* byDefault = scene->FindCamera(u"Default Camera Node");
  ASSERT_NE(byDefault, nullptr);
  EXPECT_EQ(scene->GetCameras()->data[0], byDefault);
  EXPECT_FLOAT_EQ(byDefault->GetPosition()->x, -153.093f);
  EXPECT_FLOAT_EQ(byDefault->GetPosition()->y, 125.0f);
  ASSERT_NE(byDefault->GetTarget(), nullptr);
  EXPECT_TRUE(*byDefault->GetTarget()->GetName() == u"Default Camera Target");
  EXPECT_FLOAT_EQ(byDefault->GetTarget()->GetPosition()->x, 0.01f);
  // The test's camera is selected (index 1) and the main pass uses it.
  EXPECT_EQ(scene->GetCurrentCameraIndex(), 1u);
  EXPECT_EQ(main->GetOwnCamera(), camera);
  // A renderer without scenes initialises too; GetScene is bounded.
  EXPECT_EQ(renderer->GetScene(0), scene);
  EXPECT_EQ(renderer->GetScene(1), nullptr);
}

TEST_F(RENDERER, PassesDrawInPriorityOrderWithTheirObjects)
{
  GRPLIGHT* light = scene->CreateLight();
  light->SetPosition(0.0f, 0.0f, 10.0f);
  // Red in the main pass (100) at z = 0. Green after it (150), farther
  // away but with the depth test off: it covers red where they overlap.
  // Blue before it (50), nearer, neither testing nor writing depth: red
  // covers it where they overlap.
  GRPPASS* after = AddPlainPass(150);
  after->SetDepthTest(false);
  GRPPASS* before = AddPlainPass(50);
  before->SetDepthTest(false);
  before->SetDepthWrite(false);
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, RED);
  AddSquare(after, 1.0f, 0.0f, -2.0f, GREEN);
  AddSquare(before, -1.0f, 0.0f, 2.0f, BLUE);
  Frame("renderer_passes.png");

  // Red spans x 103..153, green 128..170, blue 65..128 on row 128.
  Expect(115, 128, RED);   // red over blue
  Expect(140, 128, GREEN); // green over red
  Expect(160, 128, GREEN);
  Expect(80, 128, BLUE);
  Expect(128, 165, BLACK);
  Expect(10, 10, BLACK);
  Expect(200, 128, BLACK);
}

TEST_F(RENDERER, APassWhoseInitFailsIsDropped)
{
  FAILINGPASS* failing = new FAILINGPASS();
  failing->SetPriority(50);
  scene->AddPass(failing);
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, RED);
  // The failing pass comes first: nothing else is drawn on that frame.
  Frame("renderer_failing_first.png");
  Expect(128, 128, BLACK);
  EXPECT_EQ(failing->inits, 1);
  EXPECT_FALSE(scene->GetPasses()->Contains(failing));
  Frame("renderer_failing_second.png");
  Expect(128, 128, RED);
  EXPECT_EQ(failing->inits, 1);
  // The dropped pass stays the scene's: it goes with the scene.
}

TEST_F(RENDERER, IterationsClearsAndTheClearMask)
{
  // Three iterations run the steps three times and finish once; the pass's
  // clear uses its own colour.
  COUNTINGPASS* pass = new COUNTINGPASS();
  pass->SetPriority(200);
  pass->SetIterations(3);
  pass->SetClearMask(GL_COLOR_BUFFER_BIT);
  pass->SetClearColor(BLUE);
  scene->AddPass(pass);
  Frame();
  EXPECT_EQ(pass->iterationSteps, 3);
  EXPECT_EQ(pass->begins, 3);
  EXPECT_EQ(pass->ends, 3);
  EXPECT_EQ(pass->finishes, 1);
  Expect(128, 128, BLUE);

  // A clear mask of 0 clears nothing; the renderer's colour shows again
  // once the mask has the colour bit.
  renderer->SetClearColor(RED);
  renderer->SetClearMask(0);
  renderer->Clear();
  Expect(128, 128, BLUE);
  renderer->SetClearMask(0x4100);
  renderer->Clear();
  Expect(128, 128, RED);
}

TEST_F(RENDERER, LightsReachTheLitPrograms)
{
  GRPLIGHT* light = scene->CreateLight();
  light->SetPosition(0.0f, 0.0f, 10.0f);
  light->SetDiffuseColor(WHITE);
  light->SetSpecularColor(WHITE);
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, WHITE, u"DOTDiff");
  scene->RebuildLightData();
  // Programs link on their first draw; the light reaches them from then on.
  Frame();
  Frame("renderer_light_white.png");
  uint8_t white[4];
  GLTESTWINDOW::ReadPixel(128, 128, white);
  EXPECT_GT(white[0], 60);
  EXPECT_GT(white[1], 60);
  EXPECT_GT(white[2], 60);

  light->SetDiffuseColor(RED);
  light->SetSpecularColor(RED);
  scene->RebuildLightData();
  Frame("renderer_light_red.png");
  uint8_t red[4];
  GLTESTWINDOW::ReadPixel(128, 128, red);
  EXPECT_GT(red[0], 60);
  EXPECT_LT(red[1], 3);
  EXPECT_LT(red[2], 3);

  // Moving the light away dims the lit colour (attenuation).
  light->SetLinearAttenuation(1.0f);
  scene->RebuildLightData();
  Frame("renderer_light_far.png");
  uint8_t dim[4];
  GLTESTWINDOW::ReadPixel(128, 128, dim);
  EXPECT_LT(dim[0], red[0] / 2);
}

// A light whose packed attenuation is all zero (constant -1 is packed as 0)
// divides by the smallest denominator the entity programs allow, 1e-6: a
// red "DOTDiff" square facing the light at (0, 0, 10) is lit past 1 in red,
// keeps its emissive green 0.4 and has no highlight (black specular), so it
// reads (255, 102, 0) all over.
TEST_F(RENDERER, AZeroAttenuationLightsAsTheSmallestDenominator)
{
  GRPLIGHT* light = scene->CreateLight();
  light->SetPosition(0.0f, 0.0f, 10.0f);
  light->SetDiffuseColor(WHITE);
  light->SetSpecularColor(WHITE);
  light->SetAttenuation(-1.0f, 0.0f, 0.0f, 0.0f);
  GRPELEMENT* square = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, RED, u"DOTDiff");
  GRPMATERIALATTRIBUTES* attributes = square->GetNode()->GetAttributes();
  attributes->SetSpecularColor(BLACK);
  attributes->SetEmissiveColor(GRPCOLOR(0.0f, 0.4f, 0.0f, 1.0f));
  attributes->SetDiffuseFactor(1.0f);
  scene->RebuildLightData();
  Frame();
  Frame("renderer_zero_attenuation.png");
  const GRPCOLOR lit(1.0f, 0.4f, 0.0f, 1.0f);
  for (int x : {108, 128, 148})
    for (int y : {108, 128, 148})
      Expect(x, y, lit);
}

TEST_F(RENDERER, ScreenshotDecodesToTheFrame)
{
  std::filesystem::path folder = std::filesystem::path(MOPRA_TEST_OUT) / "renderer";
  std::filesystem::create_directories(folder);
  std::filesystem::path file = folder / "snapshot.png";
  std::filesystem::remove(file);
  PATHMANAGER::GetInstance()->SetBasePath(GRPSTRING(folder.string().c_str()).Get());

  AddSquare(scene->GetMainPass(), -1.5f, 1.5f, 0.0f, RED);
  AddSquare(scene->GetMainPass(), 1.5f, -1.5f, 0.0f, GREEN);
  // Nothing is taken without a request.
  Frame();
  window->GetScreen()->Update();
  renderer->CaptureScreenshot();
  EXPECT_FALSE(std::filesystem::exists(file));

  renderer->RequestScreenshot(GRPRENDERER::SCREENSHOT_FILE);
  Frame();
  window->GetScreen()->Update();
  renderer->CaptureScreenshot();
  EXPECT_FALSE(renderer->IsScreenshotRequested());
  ASSERT_TRUE(std::filesystem::exists(file));

  int w = 0, h = 0, n = 0;
  uint8_t* pixels = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(w, GLTESTWINDOW::WIDTH);
  EXPECT_EQ(h, GLTESTWINDOW::HEIGHT);
  // The file's rows run top-down; the back buffer holds the same frame.
  std::vector<uint8_t> frame = GLTESTWINDOW::ReadPixels(0, 0, w, h);
  int differing = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w * 4; x++)
      if (pixels[(size_t)(h - 1 - y) * w * 4 + x] != frame[(size_t)y * w * 4 + x])
        differing++;
  EXPECT_EQ(differing, 0);
  // Red up and left, green down and right (a unit is 25 pixels here).
  const uint8_t* topLeft = pixels + ((size_t)(128 - 38) * w + (128 - 38)) * 4;
  EXPECT_EQ(topLeft[0], 255);
  EXPECT_EQ(topLeft[1], 0);
  const uint8_t* bottomRight = pixels + ((size_t)(128 + 38) * w + (128 + 38)) * 4;
  EXPECT_EQ(bottomRight[0], 0);
  EXPECT_EQ(bottomRight[1], 255);
  stbi_image_free(pixels);

  // The request was used up: the next frame writes nothing.
  std::filesystem::copy_file(file, std::filesystem::path(MOPRA_TEST_OUT) / "renderer_snapshot.png",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(file);
  Frame();
  renderer->CaptureScreenshot();
  EXPECT_FALSE(std::filesystem::exists(file));

  // Mode 0 keeps the PNG as Base64 text.
  renderer->RequestScreenshot(GRPRENDERER::SCREENSHOT_BASE64);
  Frame();
  renderer->CaptureScreenshot();
  EXPECT_EQ(renderer->GetScreenshotText().compare(0, 4, "iVBO"), 0);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(RENDERER, DeletedElementsAreNotDrawn)
{
  GRPELEMENT* gone = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, RED);
  GRPPASS* blending = scene->CreatePass("blending", 200, true);
  GRPELEMENT* glass = AddSquare(scene->GetMainPass(), 2.0f, 0.0f, 0.0f, GREEN);
  glass->SetTransparent(true);
  Frame("renderer_before_delete.png");
  Expect(128, 128, RED);
  Expect(179, 128, GREEN);
  EXPECT_EQ(blending->GetDrawList()->count, 1u);
  delete gone;
  delete glass;
  EXPECT_EQ(scene->GetMainPass()->GetDrawList()->count, 0u);
  EXPECT_EQ(blending->GetDrawList()->count, 0u);
  Frame("renderer_after_delete.png");
  Expect(128, 128, BLACK);
  Expect(179, 128, BLACK);
}

namespace
{
// A pass of the scene beside the main pass; "shadows" gets a light to cast
// from, "offscreen" clears its picture to its own blue.
struct BESIDEMAIN
{
  const char* type;
  int32_t priority;
};

class BACKGROUND : public CHECKEDRENDERER, public testing::WithParamInterface<BESIDEMAIN>
{
};

void PrintTo(const BESIDEMAIN& pass, std::ostream* out)
{
  *out << (*pass.type ? pass.type : "main only");
}

const BESIDEMAIN BESIDEMAINS[] = {
  {"", 0},       {"blending", 200},  {"shadows", 1},     {"reflection", 0},
  {"depth", 50}, {"environment", 1}, {"offscreen", 50},
};
} // namespace

// The renderer clears every frame to its own grey, whatever the passes of
// the frame before cleared to; each pass keeps its own clear colour.
TEST_P(BACKGROUND, TheRendererClearsToItsColourEveryFrame)
{
  const BESIDEMAIN& beside = GetParam();
  const GRPCOLOR grey(0.2f, 0.2f, 0.2f, 1.0f);
  renderer->SetClearColor(grey);
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, WHITE);
  GRPPASS* pass = *beside.type ? AddTypedPass(beside.type, beside.priority) : nullptr;
  if (std::string(beside.type) == "shadows")
    scene->CreateLight()->SetPosition(0.0f, 0.0f, 10.0f);
  if (std::string(beside.type) == "offscreen")
    pass->SetClearColor(BLUE);
  for (int frame = 1; frame <= 3; frame++)
  {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    Frame((std::string("renderer_background_") + (*beside.type ? beside.type : "main") + ".png").c_str());
    Expect(10, 10, grey);
    Expect(245, 245, grey);
    if (pass)
    {
      EXPECT_TRUE(pass->GetClearColor() == (std::string(beside.type) == "offscreen" ? BLUE : BLACK));
    }
  }
  if (pass && pass->GetTargetTexture() && !pass->GetTargetTexture()->IsCube())
  {
    // The picture off screen has the pass's own blue round the square.
    GRPTEXTURE* texture = pass->GetTargetTexture();
    std::vector<uint8_t> texels((size_t)texture->GetWidth() * (size_t)texture->GetHeight() * 4);
    GRPGL::BindTexture(0, GL_TEXTURE_2D, texture->GetGLTexture());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels[(10 * (size_t)texture->GetWidth() + 10) * 4 + 0], 0);
    EXPECT_EQ(texels[(10 * (size_t)texture->GetWidth() + 10) * 4 + 2], 255);
  }
}

INSTANTIATE_TEST_SUITE_P(Passes, BACKGROUND, testing::ValuesIn(BESIDEMAINS),
                         [](const testing::TestParamInfo<BESIDEMAIN>& info) {
                           return std::string(*info.param.type ? info.param.type : "mainOnly");
                         });

namespace
{
// A frame whose last scene ran no pass: a second scene whose passes are
// switched off, the only scene's passes switched off, or a second scene
// added without passes; then the main scene taken out of the renderer after
// the first frame, and an off-screen pass as the last pass run.
struct LASTSCENE
{
  const char* name;
  enum SECOND
  {
    NONE,
    SWITCHED_OFF,
    WITHOUT_PASSES
  } second;
  bool mainOff;
  bool mainRemoved;
  bool offscreenLast;
};

void PrintTo(const LASTSCENE& row, std::ostream* out)
{
  *out << row.name;
}

const LASTSCENE LASTSCENES[] = {
  {"secondSceneSwitchedOff", LASTSCENE::SWITCHED_OFF, false, false, false},
  {"onlySceneSwitchedOff", LASTSCENE::NONE, true, false, false},
  {"secondSceneWithoutPasses", LASTSCENE::WITHOUT_PASSES, false, false, false},
  {"mainSceneRemovedBetweenFrames", LASTSCENE::SWITCHED_OFF, false, true, false},
  {"offscreenPassLast", LASTSCENE::NONE, false, false, true},
};

class CLEAREDFRAMES : public RENDERERFIXTURE, public testing::WithParamInterface<LASTSCENE>
{
protected:
  // A second scene of the renderer, with its main pass, camera and viewport
  // and a square of its own, its passes switched off, or bare.
  void AddSecondScene(LASTSCENE::SECOND kind)
  {
    if (kind == LASTSCENE::NONE)
      return;
    GRPSCENE* second = renderer->CreateScene();
    renderer->AddScene(second);
    if (kind == LASTSCENE::WITHOUT_PASSES)
      return;
    ASSERT_TRUE(second->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA | GRPSCENE_INIT_VIEWPORT));
    GRPSCENE* main = scene;
    scene = second;
    AddSquare(second->GetMainPass(), 0.0f, 0.0f, 0.0f, GREEN);
    scene = main;
    for (KLISTDATA<GRPPASS*>* n = second->GetPasses()->first; n; n = n->next)
      n->item->SetEnabled(false);
  }
};
} // namespace

// Every frame starts cleared to the renderer's colour, whatever the scenes
// of the frame before drew: a square moved each frame leaves no ghost, and a
// clear colour set between frames shows.
TEST_P(CLEAREDFRAMES, EveryFrameStartsClearedToTheRenderersColour)
{
  const LASTSCENE& row = GetParam();
  GRPELEMENT* square = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, WHITE);
  if (row.mainOff)
    scene->GetMainPass()->SetEnabled(false);
  if (row.offscreenLast)
  {
    GRPPASS* offscreen = scene->CreatePass("offscreen", 200, false);
    scene->AddPass(offscreen);
  }
  AddSecondScene(row.second);
  const GRPCOLOR colours[3] = {GRPCOLOR(0.2f, 0.2f, 0.2f, 1.0f), GRPCOLOR(0.6f, 0.0f, 0.0f, 1.0f),
                               GRPCOLOR(0.0f, 0.4f, 0.0f, 1.0f)};
  // The square's centre at x = -2.5, 0 and 2.5: a unit is 25.1 pixels.
  const int places[3] = {65, 128, 191};
  bool shown = !row.mainOff;
  for (int frame = 0; frame < 3; frame++)
  {
    SCOPED_TRACE(testing::Message() << "frame " << frame + 1);
    if (frame == 1 && row.mainRemoved)
    {
      renderer->GetScenes()->Delete(scene);
      delete scene;
      scene = nullptr;
      shown = false;
    }
    if (scene)
      square->GetNode()->SetPosition(2.5f * (float)(frame - 1), 0.0f, 0.0f);
    renderer->SetClearColor(colours[frame]);
    Frame((std::string("renderer_cleared_") + row.name + "_" + std::to_string(frame + 1) + ".png").c_str());
    Expect(10, 10, colours[frame]);
    for (int place = 0; place < frame; place++)
      Expect(places[place], 128, colours[frame]);
    Expect(places[frame], 128, shown ? WHITE : colours[frame]);
  }
}

INSTANTIATE_TEST_SUITE_P(LastScenes, CLEAREDFRAMES, testing::ValuesIn(LASTSCENES),
                         [](const testing::TestParamInfo<LASTSCENE>& info) { return std::string(info.param.name); });

namespace
{
class RETURNINGGLASS : public RENDERERFIXTURE, public testing::WithParamInterface<COMEBACK>
{
protected:
  // Green of opacity 0.5 at the middle of the view.
  GRPELEMENT* Glass()
  {
    GRPELEMENT* glass = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, GREEN, u"Diffuse", new RECYCLEDELEMENT());
    glass->GetNode()->GetAttributes()->SetOpacity(0.5f);
    glass->SetTransparent(true);
    return glass;
  }
};
} // namespace

// Green of opacity 0.5 blended over the black background is half green (drawn
// unblended it is full green, blended twice three quarters). The blending
// pass takes the glass from the main pass at the first frame; it leaves the
// passes and a glass comes back before the next: a new one made where the
// deleted one lay, or the same one. The blending pass takes it, once (the
// main pass draws before the blending pass takes: the frame after shows it).
TEST_P(RETURNINGGLASS, AGlassBackInTheMainPassIsBlendedOnce)
{
  const COMEBACK& way = GetParam();
  const GRPCOLOR half(0.0f, 0.5f, 0.0f, 1.0f);
  GRPPASS* blending = scene->CreatePass("blending", 200, true);
  GRPELEMENT* glass = Glass();
  Frame();
  EXPECT_EQ(blending->GetDrawList()->count, 1u);
  EXPECT_EQ(scene->GetMainPass()->GetDrawList()->count, 0u);

  const uintptr_t gone = reinterpret_cast<uintptr_t>(glass);
  Leave(glass, way);
  if (way.deleted && reinterpret_cast<uintptr_t>(Glass()) != gone)
    GTEST_SKIP() << "the new glass was not made at the deleted one's address";
  Frame();
  Frame((std::string("renderer_glass_back_") + way.name + ".png").c_str());
  EXPECT_EQ(blending->GetDrawList()->count, 1u);
  EXPECT_EQ(scene->GetMainPass()->GetDrawList()->count, 0u);
  Expect(128, 128, half);
}

INSTANTIATE_TEST_SUITE_P(Ways, RETURNINGGLASS, testing::ValuesIn(COMEBACKS),
                         [](const testing::TestParamInfo<COMEBACK>& info) { return std::string(info.param.name); });

TEST_F(RENDERER, ALoaderThreadAddsWhileTheMainThreadDraws)
{
  const int count = 40;
  std::atomic<bool> done{false};
  std::thread loader([&] {
    for (int i = 0; i < count; i++)
    {
      GRPOBJECT* object = new GRPOBJECT();
      GRPELEMENT* element = object->CreateElement();
      element->SetMesh(SquareMesh(0.2f));
      element->GetNode()->SetPosition(-4.0f + (i % 8), -2.0f + (i / 8), 0.0f);
      element->GetNode()->GetAttributes()->SetDiffuseColor(GREEN);
      element->SetProgram(GRPSHADERLIBRARY::GetProgram(u"Diffuse"));
      scene->AddObject(object);
      GRPPASS* pass = scene->CreatePass("", 150 + i, false);
      scene->AddPass(pass);
    }
    done = true;
  });
  int frames = 0;
  while (!done || frames < 3)
  {
    Frame();
    frames++;
  }
  loader.join();
  Frame("renderer_loader_thread.png");
  EXPECT_EQ(scene->GetObjects()->size, (uint32_t)count);
  EXPECT_EQ(scene->GetMainPass()->GetDrawList()->count, (uint32_t)count);
  EXPECT_EQ(scene->GetPasses()->count, (uint32_t)count + 1);
  // The first and the last square: x = -4 and 3 at y = -2 and 2.
  Expect(128 - 100, 128 - 50, GREEN);
  Expect(128 + 75, 128 + 50, GREEN);
}
