#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopralight.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"
#include "entity/moprascreensize.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"
#include "tests/entity/entitygltest.h"
#include "tests/entity/scenewindow.h"
#include "tests/entity/texturefiles.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/logcapture.h"

namespace
{
const int FLOATS = MOPRA::LIGHT::BLOCK_BYTES / 4;

class LightGL : public ENTITYGLTEST
{
protected:
  void SetUp() override
  {
    ENTITYGLTEST::SetUp();
    MOPRA::SCREENWIDTH = GLTESTWINDOW::WIDTH;
    MOPRA::SCREENHEIGHT = GLTESTWINDOW::HEIGHT;
    MOPRA::CAMERA::ReleaseGLObjects();
    MOPRA::LIGHT::ReleaseGLObjects();
    MOPRA::ENTITY::ReleaseProgramGLObjects();
    MOPRA::LIGHT::SetShadows(false);
    GRPGL::SetDepthTest(true);
    GRPGL::SetDepthMask(true);
  }

  static std::vector<float> Block()
  {
    std::vector<float> values(FLOATS);
    GRPGL::BindUniformBuffer(MOPRA::LIGHT::GetBlockBuffer());
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, MOPRA::LIGHT::BLOCK_BYTES, values.data());
    return values;
  }

  // A flat box of the size (x, z), its top at height y.
  static MOPRA::OBJECT* Slab(float x, float y, float z, float halfX, float halfZ)
  {
    MOPRA::OBJECT* slab = MOPRA::OBJECT::CreateCube(nullptr);
    slab->GetRootNode()->SetPosition(x, y - 0.01f, z);
    slab->GetRootNode()->SetScaleXYZ(halfX, 0.01f, halfZ);
    return slab;
  }

  // A floor (half size 6, top at y = 0) receiving the light's shadows under
  // a blocker of half size 0.5 at (0, 2, 0) (a cube when none is given),
  // drawn once by the scene and saved. The floor has no material of its own,
  // so it is lit as one made in code (shininess 32).
  void DrawFloorUnderCube(MOPRA::SCENE& scene, MOPRA::LIGHT* light, const char* picture,
                          MOPRA::OBJECT* blocker = nullptr)
  {
    MOPRA::OBJECT* floor = Slab(0, 0, 0, 6, 6);
    if (!blocker)
      blocker = MOPRA::OBJECT::CreateCube(nullptr);
    blocker->GetRootNode()->SetPosition(0, 2, 0);
    blocker->GetRootNode()->SetScale(0.5f);
    scene.Add(floor);
    scene.Add(blocker);
    SCENEWINDOW::ReceiveShadows(floor, light);
    GRPGL::SetClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.Update();
    GLTESTWINDOW::WritePNG(TestOutPath(picture));
  }

  // An orbit camera 10 away, 30 degrees above the floor.
  static MOPRA::CAMERA* LookAtTheFloor(MOPRA::SCENE& scene)
  {
    MOPRA::CAMERA* camera = scene.GetCurrentCamera();
    camera->SetMode(MOPRA::CAMERA::ORBIT);
    camera->SetAngles(-90, -30, 0);
    camera->SetDistance(10);
    return camera;
  }

  // Red of the floor at (x, 0, z).
  static int FloorRed(MOPRA::CAMERA* camera, float x, float z)
  {
    int px, py;
    SCENEWINDOW::Project(camera, x, 0, z, px, py);
    uint8_t rgba[4];
    GLTESTWINDOW::ReadPixel(px, py, rgba);
    return rgba[0];
  }

  // Blinn-Phong of the receiver's grey 0.3 at (x, 0, z) lit from (0, height,
  // 0): 0.3 x 0.3 + 0.3 N.L + 0.3 (N.H)^32.
  static float LitFloor(MOPRA::CAMERA* camera, float x, float z, float height)
  {
    const GRPVECTOR eye = camera->GetPosition();
    const float toLight[3] = {-x, height, -z}, toEye[3] = {eye.x - x, eye.y, eye.z - z};
    const float lightLength = std::sqrt(toLight[0] * toLight[0] + toLight[1] * toLight[1] + toLight[2] * toLight[2]);
    const float eyeLength = std::sqrt(toEye[0] * toEye[0] + toEye[1] * toEye[1] + toEye[2] * toEye[2]);
    float half[3];
    for (int i = 0; i < 3; i++)
      half[i] = toLight[i] / lightLength + toEye[i] / eyeLength;
    const float halfLength = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    return 0.09f + 0.3f * toLight[1] / lightLength + 0.3f * std::pow(half[1] / halfLength, 32.0f);
  }
};
} // namespace

TEST_F(LightGL, EachTypeWritesItsEntryOfTheBlock)
{
  struct CASE
  {
    int type;
    int index;
    int offset;                 // in floats
    std::vector<float> entry;   // from offset
  } cases[] = {
    {0, 3, 0, {-1, -2, -3, 1, 0.2f, 0.2f, 0.2f, 1, 0.5f, 0.25f, 1, 1, 1, 1, 1, 1}},
    {1, 2, (64 + 2 * 80) / 4, {4, 5, 6, 1, 1, 0.2f, 0.1f, 1, 0.2f, 0.2f, 0.2f, 1, 0.5f, 0.25f, 1, 1, 1, 1, 1, 1}},
    {2, 1, (384 + 112) / 4, {4, 5, 6, 1, 0, 0, 1, 1, 1, 0.2f, 0.1f, 0, 0.866025f, 0.707107f, 1, 1,
                             0.2f, 0.2f, 0.2f, 1, 0.5f, 0.25f, 1, 1, 1, 1, 1, 1}},
  };
  for (const CASE& c : cases)
  {
    MOPRA::LIGHT::ReleaseGLObjects();
    MOPRA::LIGHT light(c.type);
    light.SetIndex(c.index);
    light.SetDirection(-1, -2, -3);
    light.SetDiffuse(0.5f, 0.25f, 1, 0.5f);
    light.SetCone(30, 45);
    light.GetNode()->SetPosition(4, 5, 6);
    light.Upload();
    const std::vector<float> block = Block();
    for (int i = 0; i < FLOATS; i++)
    {
      const int k = i - c.offset;
      const float expected = (k >= 0 && k < (int)c.entry.size()) ? c.entry[k] : 0.0f;
      EXPECT_NEAR(block[i], expected, 1e-5f) << "type " << c.type << " float " << i;
    }
  }
}

TEST_F(LightGL, NamesConeAndTheLaterLightOnOneIndex)
{
  MOPRA::LIGHT first(MOPRA::LIGHT::POINT);
  MOPRA::LIGHT second(MOPRA::LIGHT::POINT);
  first.SetDiffuse(1, 0, 0, 1);
  second.SetDiffuse(0, 1, 0, 1);
  first.Upload();
  second.Upload();
  EXPECT_EQ(first.GetName(), "pointLight[0]");
  std::vector<float> block = Block();
  EXPECT_FLOAT_EQ(block[(64 + 48) / 4], 0.0f);
  EXPECT_FLOAT_EQ(block[(64 + 48) / 4 + 1], 1.0f);
  MOPRA::LIGHT spot(MOPRA::LIGHT::SPOT);
  spot.SetIndex(3);
  spot.SetCone(30, 45);
  EXPECT_NEAR(spot.GetCone()[0], 0.8660254f, 1e-6f);
  EXPECT_NEAR(spot.GetCone()[1], 0.7071068f, 1e-6f);
  spot.Upload();
  EXPECT_EQ(spot.GetName(), "spotLight[3]");
}

TEST_F(LightGL, IndexOutsideTheArrayOrUnknownTypeWritesNothing)
{
  MOPRA::LIGHT base(MOPRA::LIGHT::DIRECTIONAL);
  base.Upload();
  const std::vector<float> before = Block();
  struct CASE
  {
    int type;
    int index;
    bool logged;
  } cases[] = {{1, 4, true}, {1, -1, true}, {2, 4, true}, {2, 7, true}, {3, 0, false}};
  for (const CASE& c : cases)
  {
    LOGCAPTURE log;
    MOPRA::LIGHT light(c.type);
    light.SetIndex(c.index);
    light.SetDiffuse(9, 9, 9, 1);
    light.Upload();
    EXPECT_TRUE(light.IsSetUp());
    EXPECT_EQ(Block(), before) << c.type << " " << c.index;
    EXPECT_EQ(log.GetLines().size(), c.logged ? 1u : 0u);
  }
}

TEST_F(LightGL, SwitchOffMakesNoShadowObjectsAndLateSwitchMakesThem)
{
  MOPRA::SCENE scene;
  scene.Init();
  MOPRA::LIGHT* light = new MOPRA::LIGHT(MOPRA::LIGHT::POINT);
  scene.AddLight(light);
  scene.Update();
  EXPECT_EQ(light->GetShadowFramebuffer(), 0u);
  EXPECT_EQ(light->GetShadowCubeMap(), 0u);
  EXPECT_FALSE(MOPRA::ENTITY::GetShadowProgram(1)->IsBuilt());
  // Set up while off, then switched on: the pass makes what it needs.
  MOPRA::LIGHT::SetShadows(true);
  scene.Update();
  EXPECT_NE(light->GetShadowFramebuffer(), 0u);
  EXPECT_NE(light->GetShadowCubeMap(), 0u);
  EXPECT_TRUE(MOPRA::ENTITY::GetShadowProgram(1)->IsBuilt());
}

TEST_F(LightGL, CubeMapHoldsDistanceOverTwentyFiveAndShadowDarkens)
{
  // The scene's own directional light comes first; then one after the point light.
  for (bool directionalAfter : {false, true})
  {
    SCOPED_TRACE(directionalAfter ? "directional light after" : "directional light first");
    MOPRA::LIGHT::SetShadows(true);
    MOPRA::SCENE scene;
    scene.Init();
    MOPRA::CAMERA* camera = LookAtTheFloor(scene);
    MOPRA::LIGHT* light = new MOPRA::LIGHT(MOPRA::LIGHT::POINT);
    light->GetNode()->SetPosition(0, 5, 0);
    scene.AddLight(light);
    // A directional light has no position to cast from: it makes no map and
    // leaves the point light's.
    MOPRA::LIGHT* directional = directionalAfter ? new MOPRA::LIGHT(MOPRA::LIGHT::DIRECTIONAL) : nullptr;
    if (directional)
      scene.AddLight(directional);
    DrawFloorUnderCube(scene, light, directionalAfter ? "light_shadow_directional.png" : "light_shadow.png");
    if (directional)
    {
      EXPECT_EQ(directional->GetShadowCubeMap(), 0u);
    }
    // Looking down (-y face) from 5 above the floor's top: 5 / 25 at the centre.
    std::vector<float> depth(1024 * 1024);
    GRPGL::BindTexture(0, GL_TEXTURE_CUBE_MAP, light->GetShadowCubeMap());
    glGetTexImage(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    // The blocker is under the light: read beside it.
    const float corner = depth[1024 * 100 + 100];
    // Face pixel (100, 100) is 412 texels off the centre: tan = 412 / 512.
    const float slant = std::sqrt(1.0f + 2.0f * (412.0f / 512.0f) * (412.0f / 512.0f));
    EXPECT_NEAR(corner, 5.0f * slant / 25.0f, 0.003f);
    // Front faces are culled: under the light the blocker's far (bottom) face.
    EXPECT_NEAR(depth[1024 * 512 + 512], 3.5f / 25.0f, 0.003f);

    // Under the blocker the floor gets ambient only; beside it, light too.
    EXPECT_NEAR(FloorRed(camera, 0, 0.2f), 0.09f * 255, 3);
    EXPECT_NEAR(FloorRed(camera, 2.5f, 0.2f), LitFloor(camera, 2.5f, 0.2f, 5) * 255, 3);
  }
}

TEST_F(LightGL, WithoutAPointLightTheReceiverIsLitAndUnshadowed)
{
  // Only the scene's own directional light, along (-1, -1, -1); the cube
  // above the floor casts no shadow from it.
  MOPRA::LIGHT::SetShadows(true);
  MOPRA::SCENE scene;
  scene.Init();
  scene.GetGrid()->SetVisible(false);
  ASSERT_EQ(scene.GetLights()->size, 1u);
  MOPRA::LIGHT* directional = scene.GetLights()->data[0];
  ASSERT_EQ(directional->GetType(), MOPRA::LIGHT::DIRECTIONAL);
  MOPRA::CAMERA* camera = scene.GetCurrentCamera();
  camera->SetPosition(0, 10, 0);
  camera->SetAngles(270, -90, 0);
  DrawFloorUnderCube(scene, directional, "light_receiver_directional.png");

  // Blinn-Phong of the receiver's grey 0.3 with L = (1, 1, 1) / sqrt 3:
  // 0.3 x 0.3 + 0.3 N.L + 0.3 (N.H)^32, beside the cube and where its
  // shadow along the light would lie.
  const double root3 = std::sqrt(3.0);
  const float points[2][3] = {{2.5f, 0, 0.2f}, {-2, 0, -2}};
  for (const float* p : points)
  {
    const double toEye[3] = {0 - p[0], 10 - p[1], 0 - p[2]};
    const double e = std::sqrt(toEye[0] * toEye[0] + toEye[1] * toEye[1] + toEye[2] * toEye[2]);
    double half[3];
    for (int i = 0; i < 3; i++)
      half[i] = 1 / root3 + toEye[i] / e;
    const double h = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    const double level = 0.09 + 0.3 / root3 + 0.3 * std::pow(half[1] / h, 32.0);
    int px, py;
    SCENEWINDOW::Project(camera, p[0], 0, p[2], px, py);
    uint8_t rgba[4];
    GLTESTWINDOW::ReadPixel(px, py, rgba);
    EXPECT_NEAR(rgba[0], level * 255, 3) << "floor at " << p[0] << ", " << p[2];
  }
}

// FBX boxes of half size 1 (scaled to 0.5) cast their shadow on the floor
// like the built-in cube: six quads (drawn as quads), the same box shown by a
// frame without shadows first, and the box with its top and bottom made of
// triangles (drawn as triangles).
TEST_F(LightGL, QuadAndMixedModelsCastShadows)
{
  MOPRA::PROGRAMLIBRARY::RegisterBuiltInPrograms();
  struct
  {
    const char* file;
    int type;
    bool shownBefore;
    const char* picture;
  } cases[] = {
    {"quad-box.fbx", MOPRA::LIGHT::POINT, false, "light_shadow_quads_point.png"},
    {"quad-box.fbx", MOPRA::LIGHT::SPOT, false, "light_shadow_quads_spot.png"},
    {"quad-box.fbx", MOPRA::LIGHT::POINT, true, "light_shadow_quads_shown_before.png"},
    {"mixed-box.fbx", MOPRA::LIGHT::POINT, false, "light_shadow_mixed_point.png"},
  };
  TEXTUREFILES files;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.picture);
    MODELFILES::WriteResource(c.file, MODELFILES::ReadFixture(c.file));
    MOPRA::OBJECT* box = MOPRA::MODEL::LoadModel(c.file, 0);
    ASSERT_TRUE(box);
    if (c.shownBefore)
    {
      MOPRA::LIGHT::SetShadows(false);
      MOPRA::SCENE plain;
      plain.Init();
      plain.Add(box);
      plain.Update();
    }
    MOPRA::LIGHT::SetShadows(true);
    MOPRA::SCENE scene;
    scene.Init();
    MOPRA::CAMERA* camera = LookAtTheFloor(scene);
    MOPRA::LIGHT* light = new MOPRA::LIGHT(c.type);
    light->GetNode()->SetPosition(0, 5, 0);
    scene.AddLight(light);
    while (glGetError() != GL_NO_ERROR)
    {
    }
    DrawFloorUnderCube(scene, light, c.picture, box);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    // Under the box ambient only; beside it, light too.
    EXPECT_NEAR(FloorRed(camera, 0, 0.2f), 0.09f * 255, 3);
    EXPECT_NEAR(FloorRed(camera, 2.5f, 0.2f), LitFloor(camera, 2.5f, 0.2f, 5) * 255, 3);
  }
}

// Shadows on and no light at all: the scene's own light taken out, and no
// other ever, or a point light that cast for a frame and was then taken
// out. The floor receiving shadows draws its ambient 0.3 x 0.3 everywhere,
// under the cube as beside it, with no GL error and no log line of a
// program that did not build.
TEST_F(LightGL, WithNoLightAtAllTheReceiverDrawsItsAmbient)
{
  const struct
  {
    const char* what;
    bool castFirst;
    const char* picture;
  } cases[] = {
    {"no light ever", false, "light_receiver_no_light.png"},
    {"a point light cast, then was taken out", true, "light_receiver_light_taken_out.png"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    MOPRA::LIGHT::SetShadows(true);
    MOPRA::SCENE scene;
    scene.Init();
    MOPRA::CAMERA* camera = LookAtTheFloor(scene);
    KVECTOR<MOPRA::LIGHT*>* lights = scene.GetLights();
    while (lights->size)
    {
      MOPRA::LIGHT* light = lights->data[0];
      lights->DeleteIndex(0);
      delete light;
    }
    MOPRA::OBJECT* floor = Slab(0, 0, 0, 6, 6);
    MOPRA::OBJECT* blocker = MOPRA::OBJECT::CreateCube(nullptr);
    blocker->GetRootNode()->SetPosition(0, 2, 0);
    blocker->GetRootNode()->SetScale(0.5f);
    scene.Add(floor);
    scene.Add(blocker);
    floor->SetProgram(MOPRA::ENTITY::GetShadowProgram(0));
    SCENEWINDOW::PictureWhite(floor);
    if (c.castFirst)
    {
      MOPRA::LIGHT* light = new MOPRA::LIGHT(MOPRA::LIGHT::POINT);
      light->GetNode()->SetPosition(0, 5, 0);
      scene.AddLight(light);
      scene.Update();
      lights->Delete(light);
      delete light;
    }
    while (glGetError() != GL_NO_ERROR)
    {
    }
    LOGCAPTURE log;
    GRPGL::SetClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.Update();
    GLTESTWINDOW::WritePNG(TestOutPath(c.picture));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    for (const LOGCAPTURE::LINE& line : log.GetLines())
      EXPECT_LT(line.level, 3) << line.source << ": " << line.message;
    const float points[3][2] = {{0, 0.2f}, {2.5f, 0.2f}, {-2, -2}};
    for (const float* p : points)
    {
      int px, py;
      SCENEWINDOW::Project(camera, p[0], 0, p[1], px, py);
      uint8_t rgba[4];
      GLTESTWINDOW::ReadPixel(px, py, rgba);
      for (int i = 0; i < 3; i++)
        EXPECT_NEAR(rgba[i], 0.09 * 255, 1) << "floor at " << p[0] << ", " << p[1] << " channel " << i;
    }
  }
}

namespace
{
// A light as the default program sees it: a directional light's direction
// or a point light's position, its ambient and diffuse grey and its
// constant, linear and quadratic attenuation.
struct LAMP
{
  int type;
  float x, y, z;
  float ambient, diffuse;
  float attenuation[3];
};

// The scene's own light and a new point light as made.
const LAMP OWN = {MOPRA::LIGHT::DIRECTIONAL, -1, -1, -1, 0.1f, 1, {1, 0, 0}};
LAMP Point(float x, float y, float z)
{
  return {MOPRA::LIGHT::POINT, x, y, z, 0.2f, 1, {1, 0.2f, 0.1f}};
}

const float GREY = 0.5f;

// The default program at the floor point (x, 0, z), normal +y, of the grey
// with a black specular picture (no highlight): each directional light
// (ambient + diffuse N.L) x grey with L against its direction, each point
// light the same with L towards it, over c + l d + q d^2.
double DefaultProgramOnTheFloor(const std::vector<LAMP>& lamps, double x, double z)
{
  double result = 0;
  for (const LAMP& lamp : lamps)
  {
    double to[3] = {-lamp.x, -lamp.y, -lamp.z};
    double attenuation = 1;
    if (lamp.type == MOPRA::LIGHT::POINT)
    {
      to[0] = lamp.x - x;
      to[1] = lamp.y;
      to[2] = lamp.z - z;
      const double d = std::sqrt(to[0] * to[0] + to[1] * to[1] + to[2] * to[2]);
      attenuation = lamp.attenuation[0] + lamp.attenuation[1] * d + lamp.attenuation[2] * d * d;
    }
    const double length = std::sqrt(to[0] * to[0] + to[1] * to[1] + to[2] * to[2]);
    const double diff = std::fmax(to[1] / length, 0.0);
    result += (lamp.ambient + lamp.diffuse * diff) * GREY / attenuation;
  }
  return std::fmin(result, 1.0);
}

// A scene of its own light over a grey floor, seen as LookAtTheFloor sees
// it; lights come and go as a row says.
struct LIGHTSCENE
{
  std::unique_ptr<MOPRA::SCENE> scene;

  LIGHTSCENE() : scene(new MOPRA::SCENE())
  {
    MOPRA::OBJECT* floor = SCENEWINDOW::FloorUnderOrbit(*scene, 6);
    floor->GetParts()->data[0]->SetColor(MOPRA::COLOR(GREY, GREY, GREY, 1));
  }

  MOPRA::LIGHT* Add(const LAMP& lamp, int index = 0)
  {
    MOPRA::LIGHT* light = new MOPRA::LIGHT(lamp.type);
    light->SetIndex(index);
    light->GetNode()->SetPosition(lamp.x, lamp.y, lamp.z);
    scene->AddLight(light);
    return light;
  }

  // Taken from the scene's lights and destroyed.
  void Delete(MOPRA::LIGHT* light)
  {
    scene->GetLights()->Delete(light);
    delete light;
  }

  MOPRA::LIGHT* Own() { return scene->GetLights()->data[0]; }

  void Frame()
  {
    if (before)
      before->Frame();
    GRPGL::SetClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene->Update();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  }

  // Another live scene drawn just before this one every frame.
  std::unique_ptr<LIGHTSCENE> before;
};

// A point light at (2, 3, 0) drawn once, then turned into a spot along +z,
// 3 above the floor: its cone of 2 degrees misses the floor.
MOPRA::LIGHT* TurnedIntoASpot(LIGHTSCENE& drawn)
{
  MOPRA::LIGHT* light = drawn.Add(Point(2, 3, 0));
  drawn.Frame();
  light->SetType(MOPRA::LIGHT::SPOT);
  light->SetCone(1, 2);
  return light;
}

// A point light beside the scene's own drawn two frames, then the GL
// objects released as the application's end does, then a frame.
std::vector<LAMP> ReleasedAfterTwoFrames(LIGHTSCENE& drawn, void (*release)())
{
  drawn.Add(Point(2, 3, 0));
  drawn.Frame();
  drawn.Frame();
  release();
  drawn.Frame();
  return {OWN, Point(2, 3, 0)};
}

struct LIGHTGONE
{
  const char* what;
  // Draws the row's frames; the lights expected to light the last one.
  std::vector<LAMP> (*run)(std::unique_ptr<LIGHTSCENE>& drawn);
};

const LIGHTGONE LIGHTSGONE[] = {
  {"one of two deleted",
   [](std::unique_ptr<LIGHTSCENE>& drawn) {
     MOPRA::LIGHT* point = drawn->Add(Point(2, 3, 0));
     drawn->Frame();
     drawn->Delete(point);
     return std::vector<LAMP>{OWN};
   }},
  {"both deleted",
   [](std::unique_ptr<LIGHTSCENE>& drawn) {
     MOPRA::LIGHT* point = drawn->Add(Point(2, 3, 0));
     drawn->Frame();
     drawn->Delete(point);
     drawn->Delete(drawn->Own());
     return std::vector<LAMP>{};
   }},
  {"one made again",
   [](std::unique_ptr<LIGHTSCENE>& drawn) {
     MOPRA::LIGHT* point = drawn->Add(Point(2, 3, 0));
     drawn->Frame();
     drawn->Delete(point);
     drawn->Frame();
     drawn->Add(Point(-2, 2, -1));
     return std::vector<LAMP>{OWN, Point(-2, 2, -1)};
   }},
  {"a new scene after a deleted one",
   [](std::unique_ptr<LIGHTSCENE>& drawn) {
     drawn->Add(Point(2, 3, 0), 0);
     drawn->Add(Point(-3, 2, 2), 2);
     drawn->Frame();
     drawn.reset(new LIGHTSCENE());
     drawn->Add(Point(-1, 2, -3), 1);
     return std::vector<LAMP>{OWN, Point(-1, 2, -3)};
   }},
  {"a spot light deleted beside a point light",
   [](std::unique_ptr<LIGHTSCENE>& drawn) {
     MOPRA::LIGHT* spot = drawn->Add({MOPRA::LIGHT::SPOT, -2, 2, -2, 0.2f, 1, {1, 0.2f, 0.1f}});
     spot->SetCone(80, 89);
     spot->GetNode()->SetRotation(90, 0, 0);
     drawn->Add(Point(2, 3, 0));
     drawn->Frame();
     drawn->Delete(spot);
     return std::vector<LAMP>{OWN, Point(2, 3, 0)};
   }},
  {"lights replaced by a loaded scene description",
   [](std::unique_ptr<LIGHTSCENE>& drawn) {
     drawn->Add(Point(2, 3, 0));
     drawn->Frame();
     TEXTUREFILES files;
     std::ofstream("resources/graphics/test.moprascene")
       << R"({"lights": [{"type": "directional", "direction": [1, -2, 0.5], "diffuse": [1, 1, 1]}]})";
     EXPECT_TRUE(drawn->scene->Load("test.moprascene"));
     return std::vector<LAMP>{{MOPRA::LIGHT::DIRECTIONAL, 1, -2, 0.5f, 0.2f, 1, {1, 0, 0}}};
   }},
  {"another live scene lit by a point light",
   [](std::unique_ptr<LIGHTSCENE>& drawn) {
     drawn->before.reset(new LIGHTSCENE());
     drawn->before->Add(Point(2, 3, 0));
     drawn->Frame();
     return std::vector<LAMP>{OWN};
   }},
  {"a point light moved to another index after it drew",
   [](std::unique_ptr<LIGHTSCENE>& drawn) {
     MOPRA::LIGHT* point = drawn->Add(Point(2, 3, 0));
     drawn->Frame();
     point->SetIndex(1);
     return std::vector<LAMP>{OWN, Point(2, 3, 0)};
   }},
  {"a point light turned into a spot away from the floor",
   [](std::unique_ptr<LIGHTSCENE>& drawn) {
     TurnedIntoASpot(*drawn);
     return std::vector<LAMP>{OWN};
   }},
  {"a point light turned into a spot away from the floor, then deleted",
   [](std::unique_ptr<LIGHTSCENE>& drawn) {
     MOPRA::LIGHT* spot = TurnedIntoASpot(*drawn);
     drawn->Frame();
     drawn->Delete(spot);
     return std::vector<LAMP>{OWN};
   }},
  {"the earlier of two lights on one index deleted",
   [](std::unique_ptr<LIGHTSCENE>& drawn) {
     MOPRA::LIGHT* earlier = drawn->Add(Point(-2, 2, -1));
     drawn->Add(Point(2, 3, 0));
     drawn->Frame();
     drawn->Delete(earlier);
     return std::vector<LAMP>{OWN, Point(2, 3, 0)};
   }},
  {"the light GL objects released after two frames",
   [](std::unique_ptr<LIGHTSCENE>& drawn) {
     return ReleasedAfterTwoFrames(*drawn, [] { MOPRA::LIGHT::ReleaseGLObjects(); });
   }},
  {"the camera, light, mesh and program GL objects released after two frames",
   [](std::unique_ptr<LIGHTSCENE>& drawn) {
     return ReleasedAfterTwoFrames(*drawn, [] {
       MOPRA::CAMERA::ReleaseGLObjects();
       MOPRA::LIGHT::ReleaseGLObjects();
       MOPRA::MESH::ReleaseAllGLObjects();
       MOPRA::PROGRAMLIBRARY::ReleaseGLObjects();
       MOPRA::ENTITY::ReleaseProgramGLObjects();
     });
   }},
};
} // namespace

// A light taken from its scene and destroyed stops lighting from the next
// frame, in that scene and in any scene made after it; a scene is lit by its
// own lights only, each by the entry of its present index and type; lights
// whose GL objects were released light again from the next frame; the
// lights that stay light the floor as the default program's formula says.
TEST_F(LightGL, ADeletedLightLightsNothingFromTheNextFrame)
{
  const float points[2][2] = {{-2.5f, -2.5f}, {2.5f, 1}};
  for (const LIGHTGONE& row : LIGHTSGONE)
  {
    SCOPED_TRACE(row.what);
    std::unique_ptr<LIGHTSCENE> drawn(new LIGHTSCENE());
    // Black pictures: the surface is the part's grey, with no highlight.
    for (uint32_t unit : {0u, 14u})
    {
      const uint8_t black[4] = {0, 0, 0, 255};
      GRPGL::BindTexture(unit, GL_TEXTURE_2D, GRPGL::CreateTexture(GL_TEXTURE_2D, 1, 1, 32, black));
    }
    const std::vector<LAMP> lit = row.run(drawn);
    drawn->Frame();
    std::string picture = std::string("light_gone_") + row.what + ".png";
    std::replace(picture.begin(), picture.end(), ' ', '_');
    GLTESTWINDOW::WritePNG(TestOutPath(picture.c_str()));
    for (const float* p : points)
      EXPECT_NEAR(FloorRed(drawn->scene->GetCurrentCamera(), p[0], p[1]),
                  DefaultProgramOnTheFloor(lit, p[0], p[1]) * 255, 3)
        << "floor at " << p[0] << ", " << p[1];
  }
}
