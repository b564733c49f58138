#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopraframetime.h"
#include "entity/mopralight.h"
#include "entity/mopramaterial.h"
#include "entity/mopratexturecache.h"
#include "entity/mopramesh.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"
#include "entity/moprascreensize.h"
#include "foundation/grpray.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogramlibrary.h"
#include "tests/entity/entitygltest.h"
#include "tests/support/gltestwindow.h"
#include "tests/entity/scenewindow.h"
#include "tests/entity/texturefiles.h"

namespace
{
const int W = GLTESTWINDOW::WIDTH;
const int H = GLTESTWINDOW::HEIGHT;

// The frame clock, driven by the test (milliseconds).
int32_t fakeMilliseconds = 0;
int32_t FakeClock()
{
  return fakeMilliseconds;
}

class SceneGL : public ENTITYGLTEST
{
protected:
  void SetUp() override
  {
    ENTITYGLTEST::SetUp();
    SCENEWINDOW::Prepare();
  }

  // The arena view: orbiting the origin from above and in front.
  static void Orbit(MOPRA::CAMERA* camera, float yaw, float pitch, float distance)
  {
    camera->SetMode(MOPRA::CAMERA::ORBIT);
    camera->SetAngles(yaw, pitch, 0);
    camera->SetDistance(distance);
    camera->SetTarget(0, 0, 0);
  }

  static void Project(MOPRA::CAMERA* camera, float x, float y, float z, int& px, int& py)
  {
    SCENEWINDOW::Project(camera, x, y, z, px, py);
  }

  // Lambert of the default light (direction (-1, -1, -1), ambient 0.1,
  // diffuse 1) on a white-lit surface of the colour.
  static float Lit(const GRPVECTOR& normal, float color)
  {
    const float k = 1.0f / std::sqrt(3.0f);
    float n = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    float diff = std::fmax(0.0f, (normal.x + normal.y + normal.z) * k / n);
    return std::fmin(1.0f, (0.1f + diff) * color);
  }

  // Some pixel within two of (x, y) is mostly of the channel (0 red, 2 blue).
  static bool AxisNear(int x, int y, int channel)
  {
    for (int dy = -2; dy <= 2; dy++)
      for (int dx = -2; dx <= 2; dx++)
      {
        uint8_t p[4];
        GLTESTWINDOW::ReadPixel(x + dx, y + dy, p);
        int other = channel == 0 ? 2 : 0;
        if (p[channel] > 30 && p[channel] > 2 * p[1] && p[channel] > 2 * p[other])
          return true;
      }
    return false;
  }
};
} // namespace

TEST_F(SceneGL, ArenaDrawsLitShapesAndTheGridAxes)
{
  // A sphere is the caller's (only cubes go to the object registry); it
  // outlives the scene that draws it.
  std::unique_ptr<MOPRA::OBJECT> sphereOwned;
  MOPRA::SCENE scene;
  scene.Init();
  MOPRA::CAMERA* camera = scene.GetCameras()->data[0];
  EXPECT_EQ(MOPRA::CAMERA::GetCurrent(), camera);
  Orbit(camera, -60, -30, 9);
  scene.GetGrid()->SetVisible(true);

  MOPRA::OBJECT* cube = MOPRA::OBJECT::CreateCube(nullptr);
  cube->GetParts()->data[0]->SetColor(MOPRA::COLOR(0.8f, 0.8f, 0.8f, 1));
  cube->GetRootNode()->SetPosition(-1.5f, 1, 0);
  cube->GetRootNode()->SetRotation(0, 25, 0);
  MOPRA::OBJECT* sphere = MOPRA::OBJECT::CreateSphere(32, 32, 1.0f, nullptr);
  sphereOwned.reset(sphere);
  sphere->GetParts()->data[0]->GetNode()->SetPosition(1.5f, 1, 0);
  scene.Add(cube);
  scene.Add(sphere);
  scene.Update();
  GLTESTWINDOW::WritePNG(TestOutPath("scene_arena.png"));

  // Every cube face turned towards the eye, at its centre.
  const GRPMATRIX& world = cube->GetParts()->data[0]->GetNode()->GetWorldMatrix();
  const GRPVECTOR eye = camera->GetPosition();
  const float axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  int seen = 0;
  for (const float* a : axes)
  {
    GRPVECTOR centre = world.Transform(a[0], a[1], a[2], 1.0f);
    GRPVECTOR normal = world.Transform(a[0], a[1], a[2], 0.0f);
    if (normal.x * (eye.x - centre.x) + normal.y * (eye.y - centre.y) + normal.z * (eye.z - centre.z) <= 0.5f)
      continue;
    seen++;
    int px, py;
    Project(camera, centre.x, centre.y, centre.z, px, py);
    uint8_t p[4];
    GLTESTWINDOW::ReadPixel(px, py, p);
    const float expected = Lit(normal, 0.8f);
    EXPECT_NEAR(p[0], expected * 255, 4) << px << ", " << py;
    EXPECT_NEAR(p[2], expected * 255, 4);
  }
  EXPECT_EQ(seen, 3);
  // The sphere's point nearest the eye faces the eye.
  GRPVECTOR toEye(eye.x - 1.5f, eye.y - 1, eye.z);
  toEye = toEye * (1.0f / toEye.GetLength());
  int sx, sy;
  Project(camera, 1.5f + toEye.x, 1 + toEye.y, toEye.z, sx, sy);
  uint8_t p[4];
  GLTESTWINDOW::ReadPixel(sx, sy, p);
  EXPECT_NEAR(p[0], Lit(toEye, 1.0f) * 255, 8);

  // The x axis line is red, the z axis line blue, where no shape hides them.
  int ax, ay;
  Project(camera, 3.2f, 0, 0, ax, ay);
  EXPECT_TRUE(AxisNear(ax, ay, 0)) << ax << ", " << ay;
  Project(camera, 0, 0, 2.5f, ax, ay);
  EXPECT_TRUE(AxisNear(ax, ay, 2)) << ax << ", " << ay;
  // Off the axes the floor is grey lines or black, never coloured.
  Project(camera, 1.25f, 0, 2.25f, ax, ay);
  GLTESTWINDOW::ReadPixel(ax, ay, p);
  EXPECT_LE(std::abs(p[0] - p[2]), 4);
}

// A sampler a part's material leaves empty reads nothing: a cube without a
// material, and one whose material has only a colour, drawn after a cube
// with a red picture, are lit from their own colours alone.
TEST_F(SceneGL, PartsWithoutAPictureShowNoneDrawnBefore)
{
  TEXTUREFILES files;
  const uint8_t red[4] = {255, 0, 0, 255};
  TEXTUREFILES::Write("red.png", 2, 2, red);
  MOPRA::MATERIAL* pictured = MOPRA::TEXTURECACHE::GetInstance()->CreateMaterial({"pictured", {{0, "red.png"}}});
  MOPRA::MATERIAL* plain = MOPRA::TEXTURECACHE::GetInstance()->CreateMaterial({"plain", {}});
  plain->colors[1] = MOPRA::COLOR(0.3f, 0.3f, 0.3f, 1);
  MOPRA::SCENE scene;
  scene.Init();
  scene.GetGrid()->SetVisible(false);
  MOPRA::CAMERA* camera = scene.GetCurrentCamera();
  Orbit(camera, -90, -30, 12);
  MOPRA::OBJECT* cubes[3] = {MOPRA::OBJECT::CreateCube(pictured), MOPRA::OBJECT::CreateCube(nullptr),
                             MOPRA::OBJECT::CreateCube(plain)};
  cubes[1]->GetParts()->data[0]->SetColor(MOPRA::COLOR(0.3f, 0.3f, 0.3f, 1));
  for (int i = 0; i < 3; i++)
  {
    cubes[i]->GetRootNode()->SetPosition(3.0f * (i - 1), 0, 0);
    scene.Add(cubes[i]);
  }
  for (int frame = 0; frame < 2; frame++)
  {
    scene.Update();
    // The top face of each cube: the picture alone on the first, the grey
    // of 0.3 on the others.
    const GRPVECTOR up(0, 1, 0);
    for (int i = 0; i < 3; i++)
    {
      int px, py;
      Project(camera, 3.0f * (i - 1), 1, 0, px, py);
      uint8_t p[4];
      GLTESTWINDOW::ReadPixel(px, py, p);
      const float red = i == 0 ? Lit(up, 1.0f) : Lit(up, 0.3f);
      const float other = i == 0 ? 0.0f : Lit(up, 0.3f);
      EXPECT_NEAR(p[0], red * 255, 4) << "cube " << i << ", frame " << frame;
      EXPECT_NEAR(p[1], other * 255, 4) << "cube " << i << ", frame " << frame;
      EXPECT_NEAR(p[2], other * 255, 4) << "cube " << i << ", frame " << frame;
    }
  }
}

TEST_F(SceneGL, RayThroughTheCubesPixelPicksIt)
{
  MOPRA::SCENE scene;
  scene.Init();
  MOPRA::CAMERA* camera = scene.GetCurrentCamera();
  Orbit(camera, -70, -25, 12);
  MOPRA::OBJECT* cube = MOPRA::OBJECT::CreateCube(nullptr);
  cube->GetRootNode()->SetPosition(3, 0, 0);
  scene.Add(cube);
  scene.Update();
  int px, py;
  Project(camera, 3, 0, 0, px, py);
  GRPRAY ray;
  camera->GetRay(ray, px + 0.5f, py + 0.5f);
  KVECTOR<MOPRA::PICKHIT> hits;
  ASSERT_EQ(scene.Pick(&ray, &hits, 1), 1);
  EXPECT_EQ(hits.data[0].object, cube);
  EXPECT_EQ(hits.data[0].part, cube->GetParts()->data[0]);
  EXPECT_TRUE(cube->GetParts()->data[0]->IsSelected());
  // The floor under the pointer: the same ray meets y = 0 beside the cube.
  float hx = 0, hy = 0, hz = 0;
  camera->GetRay(ray, 20.5f, 20.5f);
  EXPECT_TRUE(ray.IntersectPlane(0, -1, 0, 0, hx, hy, hz));
  EXPECT_NEAR(hy, 0.0f, 1e-3f);
}

TEST_F(SceneGL, GridHiddenLeavesBlendingAndShownRestoresIt)
{
  MOPRA::SCENE scene;
  scene.Init();
  for (bool blending : {false, true})
  {
    GRPGL::SetBlendMode(blending, GRPGL_BLEND_ALPHA);
    scene.GetGrid()->SetVisible(false);
    scene.Update();
    EXPECT_EQ(GRPGL::IsBlendEnabled(), blending);
    std::vector<uint8_t> hidden = GLTESTWINDOW::ReadPixels(0, 0, W, H);
    bool any = false;
    for (size_t i = 0; i < hidden.size(); i += 4)
      any = any || hidden[i] || hidden[i + 1] || hidden[i + 2];
    EXPECT_FALSE(any);
    scene.GetGrid()->SetVisible(true);
    scene.Update();
    EXPECT_EQ(GRPGL::IsBlendEnabled(), blending);
  }
  // Shown, the default view (eye at height 0) looks along the floor: the
  // orbit view from above shows it.
  Orbit(scene.GetCurrentCamera(), -90, -30, 8);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  scene.Update();
  std::vector<uint8_t> shown = GLTESTWINDOW::ReadPixels(0, 0, W, H);
  int lit = 0;
  for (size_t i = 0; i < shown.size(); i += 4)
    lit += shown[i] > 0;
  EXPECT_GT(lit, 100);
}

TEST_F(SceneGL, FirstUpdateInitialisesOnceAndTimesFramesByTheFrameClock)
{
  fakeMilliseconds = 1000;
  MOPRA::SetFrameClock(FakeClock);
  MOPRA::SCENE scene;
  scene.Update();
  ASSERT_TRUE(scene.IsInitialised());
  // The first frame counts from the initialisation it did.
  EXPECT_EQ(MOPRA::FRAMETIME, 0);
  EXPECT_EQ(scene.GetCameras()->size, 1u);
  EXPECT_EQ(scene.GetCurrentCamera(), scene.GetDefaultCamera());
  EXPECT_EQ(MOPRA::CAMERA::GetCurrent(), scene.GetDefaultCamera());
  ASSERT_EQ(scene.GetLights()->size, 1u);
  EXPECT_EQ(scene.GetLights()->data[0]->GetType(), MOPRA::LIGHT::DIRECTIONAL);
  EXPECT_NE(scene.GetGrid()->GetObject(), nullptr);
  const int32_t* viewport = scene.GetDefaultCamera()->GetViewport();
  EXPECT_EQ(viewport[2], W);
  EXPECT_EQ(viewport[3], H);
  // The frame time is the clock's advance between two updates.
  scene.Update();
  fakeMilliseconds += 50;
  scene.Update();
  EXPECT_EQ(MOPRA::FRAMETIME, 50);
  EXPECT_EQ(scene.GetCameras()->size, 1u);
  EXPECT_EQ(scene.GetLights()->size, 1u);
  // Without a clock set, the monotonic wall clock: between two readings of it.
  MOPRA::SetFrameClock(nullptr);
  const int32_t before = MOPRA::GetClockMilliseconds();
  const int32_t now = MOPRA::GetFrameClock();
  const int32_t after = MOPRA::GetClockMilliseconds();
  EXPECT_GE((int32_t)((uint32_t)now - (uint32_t)before), 0);
  EXPECT_GE((int32_t)((uint32_t)after - (uint32_t)now), 0);
}

TEST_F(SceneGL, AddTakesTheObjectsCamerasAndSkipsNull)
{
  MOPRA::SCENE scene;
  scene.Add(nullptr);
  EXPECT_EQ(scene.GetObjects()->size, 0u);
  MOPRA::OBJECT* object = MOPRA::OBJECT::Create();
  MOPRA::CAMERA* first = new MOPRA::CAMERA();
  MOPRA::CAMERA* second = new MOPRA::CAMERA();
  object->GetCameras()->Add(first);
  object->GetCameras()->Add(second);
  MOPRA::LIGHT* lamp = new MOPRA::LIGHT();
  object->GetLights()->Add(lamp);
  scene.Add(object);
  ASSERT_EQ(scene.GetLights()->size, 1u);
  EXPECT_EQ(scene.GetLights()->data[0], lamp);
  // The lights move to the scene, their one owner.
  EXPECT_EQ(object->GetLights()->size, 0u);
  EXPECT_EQ(MOPRA::CAMERA::GetCurrent(), first);
  EXPECT_EQ(second->GetViewport()[2], W);
  EXPECT_EQ(scene.FindObject(object->GetName()), object);
  // The object's first camera wins over the default one at initialisation.
  scene.Init();
  EXPECT_EQ(scene.GetCurrentCamera(), first);
  EXPECT_EQ(scene.GetCameras()->size, 3u);
  EXPECT_EQ(scene.GetLights()->size, 2u);
}

TEST_F(SceneGL, PickTableOfMasksTogglesAndMisses)
{
  MOPRA::SCENE scene;
  scene.Init();
  MOPRA::OBJECT* near = MOPRA::OBJECT::CreateCube(nullptr);
  near->SetPickMask(2);
  MOPRA::OBJECT* far = MOPRA::OBJECT::CreateCube(nullptr);
  far->GetRootNode()->SetPosition(0, 0, -10);
  far->GetParts()->data[0]->GetNode()->SetPosition(0, 0, -10);
  scene.Add(near);
  scene.Add(far);
  MOPRA::ENTITY* nearPart = near->GetParts()->data[0];
  MOPRA::ENTITY* farPart = far->GetParts()->data[0];
  struct CASE
  {
    float x;
    int32_t mask;
    int32_t hits;
    bool nearSelected;
    bool farSelected;
  } cases[] = {
    {0.0f, 0, 0, false, false}, // mask 0: nothing tested
    {0.0f, 2, 1, true, false},  // only the near cube's mask
    {0.0f, 3, 2, false, true},  // a second hit in a row deselects
    {0.0f, 1, 1, false, false}, // the far cube toggles off; near untouched
    {0.0f, 3, 2, true, true},
    {5.0f, 3, 0, false, false}, // a miss clears
  };
  for (const CASE& c : cases)
  {
    GRPRAY ray(c.x, 0, 5, 0, 0, -1);
    KVECTOR<MOPRA::PICKHIT> hits;
    EXPECT_EQ(scene.Pick(&ray, &hits, c.mask), c.hits) << c.mask;
    EXPECT_EQ(nearPart->IsSelected(), c.nearSelected) << c.mask;
    EXPECT_EQ(farPart->IsSelected(), c.farSelected) << c.mask;
  }
  GRPRAY ray(0, 0, 5, 0, 0, -1);
  KVECTOR<MOPRA::PICKHIT> hits;
  ASSERT_EQ(scene.Pick(&ray, &hits, 2), 1);
  EXPECT_EQ(hits.data[0].pickMask, 2);
  EXPECT_NEAR(hits.data[0].hitPoint.z, 1.0f, 1e-5f);
  EXPECT_EQ(hits.data[0].hitPoint.w, 0.0f);
}

TEST_F(SceneGL, ClearAndDestructionLeaveNoCameraBehind)
{
  MOPRA::SCENE* scene = new MOPRA::SCENE();
  scene->Init();
  scene->Add(MOPRA::OBJECT::CreateCube(nullptr));
  scene->CreateNode();
  scene->GetGrid()->SetVisible(true);
  scene->Update();
  scene->Clear();
  EXPECT_EQ(MOPRA::CAMERA::GetCurrent(), nullptr);
  EXPECT_EQ(scene->GetCurrentCamera(), nullptr);
  EXPECT_EQ(scene->GetDefaultCamera(), nullptr);
  EXPECT_EQ(scene->GetGrid()->GetObject(), nullptr);
  EXPECT_EQ(MOPRA::OBJECT::GetRegisteredCount(), 0u);
  // Usable again: the next update makes a new camera, light and grid.
  scene->Update();
  EXPECT_NE(scene->GetCurrentCamera(), nullptr);
  EXPECT_EQ(scene->GetLights()->size, 1u);
  delete scene;
  EXPECT_EQ(MOPRA::CAMERA::GetCurrent(), nullptr);
}

// A scene of many objects (each with a camera, one current), cameras and
// nodes, cleared: it holds nothing, its next frame is that of a fresh
// empty scene, and filled again it draws as a fresh scene of the same.
TEST_F(SceneGL, ClearedSceneOfManyMembersDrawsAsAFreshOne)
{
  // The frame of the scene's next update, its camera orbiting the origin;
  // with a cube added first when asked.
  auto frame = [](MOPRA::SCENE& scene, bool cube) {
    if (cube)
      scene.Add(MOPRA::OBJECT::CreateCube(nullptr));
    if (!scene.IsInitialised())
      scene.Init();
    Orbit(scene.GetCurrentCamera(), -60, -30, 6);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.Update();
    return GLTESTWINDOW::ReadPixels(0, 0, W, H);
  };
  std::vector<uint8_t> empty, filled;
  {
    MOPRA::SCENE fresh;
    empty = frame(fresh, false);
  }
  {
    MOPRA::SCENE fresh;
    filled = frame(fresh, true);
  }
  ASSERT_NE(empty, filled);
  // The fresh scenes' cubes stay registered.
  const uint32_t registered = MOPRA::OBJECT::GetRegisteredCount();
  MOPRA::SCENE scene;
  scene.Init();
  for (int i = 0; i < 200; i++)
  {
    MOPRA::OBJECT* cube = MOPRA::OBJECT::CreateCube(nullptr);
    cube->GetRootNode()->SetPosition((float)(i % 20) - 10, 0, (float)(i / 20) - 5);
    cube->GetCameras()->Add(new MOPRA::CAMERA());
    scene.Add(cube);
    scene.AddCamera(new MOPRA::CAMERA());
    scene.CreateNode();
  }
  scene.SetCurrentCamera(scene.GetObjects()->data[99]->GetCameras()->data[0]);
  scene.Update();
  scene.Clear();
  EXPECT_EQ(scene.GetObjects()->size, 0u);
  EXPECT_EQ(scene.GetCameras()->size, 0u);
  EXPECT_EQ(scene.GetNodes()->size, 0u);
  EXPECT_EQ(MOPRA::OBJECT::GetRegisteredCount(), registered);
  EXPECT_TRUE(frame(scene, false) == empty);
  EXPECT_TRUE(frame(scene, true) == filled);
  EXPECT_EQ(scene.GetCameras()->size, 1u);
}

TEST_F(SceneGL, SkyWithoutMaterialDrawsNothingAndKeepsTheViewport)
{
  MOPRA::CAMERA camera;
  camera.SetViewport(16, 16);
  camera.Update();
  GRPGL::SetViewportRect(0, 0, W, H);
  camera.DrawSky();
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], W);
  EXPECT_EQ(camera.GetSky()->GetProgram(), MOPRA::PROGRAMLIBRARY::GetProgram("skybox"));
  EXPECT_EQ(camera.GetSky()->GetDepthFunction(), (uint32_t)GL_LEQUAL);
  // The sky program builds.
  EXPECT_GT(camera.GetSky()->GetProgram()->GetID(), 0);
}

TEST_F(SceneGL, TexturedGridUsesThePlaneProgramAndTheNamedMaterial)
{
  MOPRA::SCENE scene;
  scene.GetGrid()->SetTexture("tile_nivra.png");
  MOPRA::OBJECT* object = scene.GetGrid()->GetObject();
  ASSERT_NE(object, nullptr);
  MOPRA::ENTITY* first = object->GetParts()->data[0];
  EXPECT_EQ(first->GetProgram(), MOPRA::PROGRAMLIBRARY::GetProgram("infiniteplane"));
  ASSERT_NE(first->GetMaterial(), nullptr);
  EXPECT_EQ(first->GetMaterial()->name, "infinite_texture");
  EXPECT_GT(first->GetProgram()->GetID(), 0);
  // Init keeps the textured plane.
  scene.Init();
  EXPECT_EQ(scene.GetGrid()->GetObject(), object);
}

TEST_F(SceneGL, TexturedFloorRepeatsItsPictureEveryHundredUnits)
{
  TEXTUREFILES files;
  MOPRA::TEXTURECACHE::SetGraphicsRoot("resources/graphics");
  // Left half white, right half black: along x, white for x mod 100 < 50.
  std::vector<uint8_t> pixels(16 * 16 * 4, 255);
  for (int y = 0; y < 16; y++)
    for (int x = 8; x < 16; x++)
      for (int c = 0; c < 3; c++)
        pixels[(size_t)(y * 16 + x) * 4 + c] = 0;
  GRPIMAGESTB::WritePNGFile("resources/graphics/halves.png", 16, 16, 4, pixels.data());
  {
    MOPRA::SCENE scene;
    scene.Init();
    scene.GetGrid()->SetTexture("halves.png");
    scene.GetGrid()->SetVisible(true);
    MOPRA::CAMERA* camera = scene.GetCurrentCamera();
    Orbit(camera, -90, -89.9f, 60);
    camera->SetTarget(50, 0, 0);
    camera->SetZoom(120);
    scene.Update();
    GLTESTWINDOW::WritePNG(TestOutPath("scene_textured_floor.png"));
    auto level = [&](float x) {
      int px, py;
      Project(camera, x, 0, 10, px, py);
      uint8_t p[4];
      GLTESTWINDOW::ReadPixel(px, py, p);
      return (int)p[0];
    };
    const int white = level(25), black = level(75), again = level(125), before = level(-25);
    EXPECT_GT(white, black + 30);
    EXPECT_GT(again, before + 30);
    EXPECT_NEAR(white, again, white / 5 + 2);
  }
  MOPRA::TEXTURECACHE::SetGraphicsRoot("");
}

namespace
{
// A part that writes what is done to it into a shared list.
class RECORDER : public MOPRA::ENTITY
{
public:
  RECORDER(std::vector<std::string>* log, const std::string& tag) : log(log), tag(tag) {}
  bool Update() override
  {
    // The camera step came before: the current camera is the scene's.
    log->push_back(tag + (MOPRA::CAMERA::GetCurrent() ? " update" : " update without camera"));
    return ENTITY::Update();
  }
  bool DrawWithProgram(MOPRA::PROGRAM* program) override
  {
    // The lights were set up before anything is drawn.
    log->push_back(tag + (MOPRA::LIGHT::GetBlockBuffer() ? " draw" : " draw without lights"));
    return ENTITY::DrawWithProgram(program);
  }

private:
  std::vector<std::string>* log;
  std::string tag;
};
} // namespace

TEST_F(SceneGL, UpdateRunsItsStepsInOrder)
{
  std::vector<std::string> log;
  RECORDER* free = new RECORDER(&log, "free");
  RECORDER* owned = new RECORDER(&log, "owned");
  MOPRA::ENTITY::Register(free);
  MOPRA::ENTITY::Register(owned);
  MOPRA::OBJECT* object = MOPRA::OBJECT::Create();
  object->AddEntity(owned);
  MOPRA::SCENE scene;
  MOPRA::NODE* node = scene.CreateNode();
  node->SetPosition(1, 2, 3);
  scene.AddEntity(free);
  scene.Add(object);
  scene.Update();
  const std::vector<std::string> expected = {"free update", "owned update", "free draw", "owned draw"};
  EXPECT_EQ(log, expected);
  // The free node's matrices were rebuilt.
  EXPECT_FLOAT_EQ(node->GetWorldMatrix().m[13], 2.0f);
  // Drawing with one program reaches every part, selected ones only on demand.
  log.clear();
  owned->SetSelected(true);
  scene.DrawSelected(MOPRA::PROGRAMLIBRARY::GetProgram("basic"), true);
  EXPECT_EQ(log, std::vector<std::string>{"owned draw"});
  // A name only an object bears finds the object's first part.
  object->SetName("crate");
  EXPECT_EQ(scene.FindEntity("crate"), owned);
  EXPECT_EQ(scene.FindEntity("nothing"), nullptr);
}

namespace
{
// A chain of nodes, each the child of the one before, the top turned a
// quarter about y, each below it stepped along x and turned a little about
// z; each step's translation along x is kept to work out the product.
struct NODECHAIN
{
  std::vector<MOPRA::NODE*> nodes;
  std::vector<float> steps;

  NODECHAIN(const std::vector<MOPRA::NODE*>& made) : nodes(made), steps(made.size(), 0.01f)
  {
    for (size_t depth = 0; depth < nodes.size(); depth++)
    {
      nodes[depth]->SetPosition(steps[depth], 0, 0);
      nodes[depth]->SetRotation(0, depth ? 0.0f : 90.0f, depth ? 0.09f : 0.0f);
      if (depth)
        nodes[depth]->SetParent(nodes[depth - 1]);
    }
  }

  void Move(size_t depth, float x)
  {
    steps[depth] = x;
    nodes[depth]->SetPosition(x, 0, 0);
  }

  glm::mat4 Deepest() const
  {
    const float degree = 3.14159265358979f / 180.0f;
    glm::mat4 world(1.0f);
    for (size_t depth = 0; depth < steps.size(); depth++)
    {
      world = glm::translate(world, glm::vec3(steps[depth], 0, 0));
      world = depth ? glm::rotate(world, 0.09f * degree, glm::vec3(0, 0, 1))
                    : glm::rotate(world, 90.0f * degree, glm::vec3(0, 1, 0));
    }
    return world;
  }

  void ExpectDeepest(const char* what) const
  {
    const glm::mat4 expected = Deepest();
    const float* m = nodes.back()->GetWorldMatrix().m;
    for (int i = 0; i < 16; i++)
      EXPECT_NEAR(m[i], expected[i / 4][i % 4], 2e-3f) << what << ", element " << i;
  }
};
} // namespace

// The deepest of a long chain of the scene's own nodes, or of its entities'
// nodes, is placed by the whole chain in the scene's frame, whether the
// scene lists the chain from its top or its bottom, and again after a node
// halfway down moves.
TEST_F(SceneGL, DeepestOfALongChainIsPlacedByTheWholeChainInTheFrame)
{
  const int deep = 2000;
  for (bool entities : {false, true})
    for (bool fromTop : {true, false})
    {
      SCOPED_TRACE(std::string(entities ? "entities" : "nodes") + (fromTop ? " from the top" : " from the bottom"));
      std::vector<MOPRA::NODE*> made;
      std::vector<MOPRA::ENTITY*> parts;
      for (int depth = 0; depth < deep; depth++)
      {
        if (!entities)
        {
          made.push_back(MOPRA::NODE::Create());
          continue;
        }
        parts.push_back(MOPRA::ENTITY::Create());
        parts.back()->CreateNode();
        made.push_back(parts.back()->GetNode());
      }
      NODECHAIN chain(made);
      MOPRA::SCENE* scene = new MOPRA::SCENE();
      for (int k = 0; k < deep; k++)
      {
        const int depth = fromTop ? k : deep - 1 - k;
        if (entities)
          scene->AddEntity(parts[depth]);
        else
          scene->AddNode(made[depth]);
      }
      // An entity updated before its parent's is placed where the frame
      // before left the parent: the chain's bottom a frame later.
      const int frames = entities && !fromTop ? 2 : 1;
      for (int frame = 0; frame < frames; frame++)
        scene->Update();
      chain.ExpectDeepest("first frame");
      chain.Move(deep / 2, 0.5f);
      for (int frame = 0; frame < frames; frame++)
        scene->Update();
      chain.ExpectDeepest("middle moved");
      delete scene;
      MODELFILES::DeleteLoaded();
    }
}
