// Shadow maps drawn from a light: the depth map the pass fills and the
// receivers darkened by it.

#include <cmath>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "geometry/grpskin.h"
#include "geometry/grpskincluster.h"
#include "geometry/grpskinlimb.h"
#include "graphics/grplight.h"
#include "graphics/grpshadowpass.h"
#include "graphics/grpmesh.h"
#include "graphics/grpviewport.h"
#include "tests/graphics/recycledelement.h"
#include "tests/graphics/rendererfixture.h"

namespace
{
class SHADOWPASSGL : public CHECKEDRENDERER
{
protected:
  // Window depth of a point at the distance in front of a perspective
  // viewport.
  static float DepthAt(GRPVIEWPORT* viewport, float distance)
  {
    float n = 0, f = 0;
    viewport->GetNearFar(&n, &f);
    float ndc = (f + n) / (f - n) - 2.0f * f * n / ((f - n) * distance);
    return ndc * 0.5f + 0.5f;
  }

  // The depths of a face (0..5: +X .. -Z) of a square depth cube.
  static std::vector<float> ReadCubeFace(uint32_t cube, int face, int side)
  {
    std::vector<float> depth((size_t)side * side);
    GRPGL::BindTexture(0, GL_TEXTURE_CUBE_MAP, cube);
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    return depth;
  }

  static int Red(int x, int y)
  {
    uint8_t p[4];
    GLTESTWINDOW::ReadPixel(x, y, p);
    return p[0];
  }
};

const GRPCOLOR GREY(0.6f, 0.6f, 0.6f, 1.0f);
} // namespace

// A light at (0, 0, 10) above a floor at z = 0 with a cube (z 2 to 4)
// between them; the camera looks down from (4, 0, 10), so the shadow lies
// beside the cube in its view.
TEST_F(SHADOWPASSGL, TheCubeShadowsTheFloorWhereTheLightCannotSeeIt)
{
  GRPLIGHT* light = scene->CreateLight();
  light->SetPosition(0.0f, 0.0f, 10.0f);
  camera->SetPosition(4.0f, 0.0f, 10.0f);
  GRPPASS* pass = AddTypedPass("shadows", 1);
  GRPELEMENT* floor = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, GREY);
  floor->GetNode()->SetScale(6.0f, 6.0f, 1.0f);
  GRPELEMENT* cube = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 3.0f, RED);
  cube->SetMesh(CubeMesh());
  // The first frame links the programs, which get the lights from the second on.
  Frame();
  Frame("shadowpass_floor.png");

  GRPSHADOWPASS* shadows = dynamic_cast<GRPSHADOWPASS*>(pass);
  ASSERT_NE(shadows, nullptr);
  EXPECT_EQ(shadows->GetLight(), light);
  EXPECT_EQ(pass->GetDrawList()->count, 2u);
  EXPECT_FLOAT_EQ(light->GetShadowSetting(), 3.0e-6f);
  EXPECT_TRUE(floor->GetProgram() == GRPSHADERLIBRARY::GetProgram(u"ShadowCastingDiffuse"));

  // A point light shadows into a depth cube of the map's side. Its face
  // down -z: the cube's top (6 units from the light) in the middle, the
  // floor (10 units) at texel 300, 0.41 of the half-face out (x or y -4.1).
  ASSERT_NE(shadows->GetCubeTexture(), 0u);
  std::vector<float> depth = ReadCubeFace(shadows->GetCubeTexture(), 5, 1024);
  GRPVIEWPORT* view = light->GetViewport();
  EXPECT_NEAR(depth[512 * 1024 + 512], DepthAt(view, 6.0f), 1e-4);
  EXPECT_NEAR(depth[512 * 1024 + 300], DepthAt(view, 10.0f), 1e-4);
  EXPECT_NEAR(depth[300 * 1024 + 512], DepthAt(view, 10.0f), 1e-4);

  // On row 128 the floor at x = 0.5 (pixel 40) is in the cube's shadow,
  // at x = 3.7 (pixel 120) in the light. The floor is lit per vertex: its
  // corners are 13.1 units from the light (cos 0.76, attenuation 1/2), so
  // the lit floor is 0.6 x 0.5 x 0.76 of full red, not 10/9 of it; in the
  // shadow a tenth of that.
  const double full = 0.6 * 0.5 * (10.0 / sqrt(172.0)) * 255;
  int shadowed = Red(40, 128), lit = Red(120, 128);
  EXPECT_NEAR(lit, full, 3);
  EXPECT_NEAR(shadowed, full / 10, 3);
  EXPECT_LT(Red(200, 128), 2); // beyond the floor
}

TEST_F(SHADOWPASSGL, WithoutALightNameTheLastLightCasts)
{
  GRPLIGHT* first = scene->CreateLight();
  GRPLIGHT* last = scene->CreateLight();
  first->SetName(u"first");
  GRPSHADOWPASS* unnamed = dynamic_cast<GRPSHADOWPASS*>(AddTypedPass("shadows", 1));
  GRPSHADOWPASS* named = dynamic_cast<GRPSHADOWPASS*>(AddTypedPass("shadows", 2));
  ASSERT_NE(unnamed, nullptr);
  ASSERT_NE(named, nullptr);
  named->SetLightByName(u"first");
  Frame();
  EXPECT_EQ(unnamed->GetLight(), last);
  EXPECT_EQ(unnamed->GetOwnCamera(), last);
  EXPECT_EQ(named->GetLight(), first);
}

TEST_F(SHADOWPASSGL, WithoutALightNothingIsDrawnAndNoStateChanges)
{
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, RED);
  GRPPASS* pass = AddTypedPass("shadows", 1);
  const GLenum queries[] = {GL_CURRENT_PROGRAM, GL_FRAMEBUFFER_BINDING, GL_DEPTH_FUNC, GL_CULL_FACE_MODE,
                            GL_VIEWPORT};
  auto take = [&] {
    std::vector<GLint> values;
    for (GLenum query : queries)
    {
      GLint v[4] = {0, 0, 0, 0};
      glGetIntegerv(query, v);
      values.insert(values.end(), v, v + 4);
    }
    return values;
  };
  GRPGL::SetViewportRect(1, 2, 30, 40);
  std::vector<GLint> before = take();
  EXPECT_TRUE(pass->Render());
  EXPECT_EQ(take(), before);
  EXPECT_EQ(pass->GetDrawList()->count, 0u);
  EXPECT_EQ(dynamic_cast<GRPSHADOWPASS*>(pass)->GetLight(), nullptr);
}

namespace
{
// A skinned square with no texture: its four corners on one bone.
class SKINNEDSHADOWGL : public SHADOWPASSGL
{
protected:
  // The square of half-size 1 about the origin, facing +z, its corners
  // numbered for the skin.
  static GRPMESH* NumberedSquare()
  {
    KVECTOR<float> positions, normals;
    for (float p : {-1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f, 0.0f})
      positions.Add(p);
    for (int i = 0; i < 4; i++)
      for (float n : {0.0f, 0.0f, 1.0f})
        normals.Add(n);
    KVECTOR<int32_t> triples;
    for (int32_t i : {0, 1, 2, 0, 2, 3})
      triples.Add(i);
    GRPMESH* mesh = new GRPMESH();
    EXPECT_TRUE(mesh->CreateFromArrays(&positions, &normals, &triples));
    return mesh;
  }

  // Skins the element on the bone, bound at rest where the square is.
  void Skin(GRPELEMENT* element)
  {
    element->SetMesh(NumberedSquare());
    GRPSKIN* skin = new GRPSKIN();
    GRPSKIN::CLUSTER* cluster = new GRPSKIN::CLUSTER();
    cluster->AddLimb(&bone);
    for (uint32_t corner = 0; corner < 4; corner++)
      cluster->GetWeights()->Add(corner, 1.0);
    cluster->GetTransformMatrix()->SetIdentity();
    skin->AddCluster(cluster);
    element->SetSkin(skin);
    ASSERT_TRUE(skin->Setup());
  }

  // Outlives the renderer, which deletes the skin.
  GRPSKIN::LIMB bone;
};
} // namespace

// The bone moves the square 3 units along x: the receiver program draws it
// there, lit by the light at (0, 0, 10), and nothing is left at its rest
// place.
TEST_F(SKINNEDSHADOWGL, AnUntexturedSkinnedMeshIsDrawnInItsPose)
{
  GRPLIGHT* light = scene->CreateLight();
  light->SetPosition(0.0f, 0.0f, 10.0f);
  AddTypedPass("shadows", 1);
  GRPELEMENT* square = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, RED);
  Skin(square);
  const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
  bone.GetWorldMatrix()->Set(moved);
  Frame();
  Frame("shadowpass_skinned_untextured.png");

  // The middle of the square, (3, 0, 0), lies half way between corners
  // (2, -1, 0) and (4, 1, 0), each lit per vertex by the cosine 10 / d at
  // half strength (the constant attenuation 1 + 1).
  auto lambert = [](double x, double y) { return 0.5 * 10.0 / sqrt(x * x + y * y + 100.0); };
  const double middle = (lambert(2, -1) + lambert(4, 1)) / 2 * 255;
  const int at = 128 + (int)lround(3 * 128 / (10 * tan(27.0 * M_PI / 180.0)));
  EXPECT_NEAR(Red(at, 128), middle, 3);
  EXPECT_LT(Red(128, 128), 2);
}

namespace
{
// A white floor at z = 0 with cubes of half-size 1 on it, seen from above;
// the floor is lit per vertex (cosine at half strength) and a tenth of that
// in shadow.
class FLOORSHADOWGL : public SHADOWPASSGL
{
protected:
  GRPELEMENT* Floor(float half)
  {
    GRPELEMENT* floor = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, WHITE);
    floor->GetNode()->SetScale(half, half, 1.0f);
    return floor;
  }

  GRPELEMENT* Cube(float x, float y, float z, GRPELEMENT* made = nullptr)
  {
    GRPELEMENT* cube = AddSquare(scene->GetMainPass(), x, y, z, RED, u"Diffuse", made);
    cube->SetMesh(CubeMesh());
    return cube;
  }

  // The window pixel of a floor point under the camera at (cx, 0, height)
  // looking down.
  static void FloorPixel(float cx, float height, float x, float y, int* px, int* py)
  {
    double unit = 128.0 / (height * tan(27.0 * M_PI / 180.0));
    *px = 128 + (int)lround((x - cx) * unit);
    *py = 128 + (int)lround(y * unit);
  }

  // Per-vertex level of a floor point from a light as a point, the corner
  // values interpolated over the floor triangle (0, 1, 2) or (0, 2, 3) of a
  // square of half-size h.
  static double LitLevel(const GRPVECTOR& light, float h, float x, float y)
  {
    const double corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    double level[4];
    for (int i = 0; i < 4; i++)
    {
      double dx = light.x - corners[i][0], dy = light.y - corners[i][1], dz = light.z;
      level[i] = 0.5 * dz / sqrt(dx * dx + dy * dy + dz * dz);
    }
    // Barycentric weights on the half of the square the point is in.
    double u = (x + h) / (2 * h), v = (y + h) / (2 * h);
    if (v <= u)
      return level[0] * (1 - u) + level[1] * (u - v) + level[2] * v;
    return level[0] * (1 - v) + level[2] * u + level[3] * (v - u);
  }
};
} // namespace

// A point light at (0, 0, 8) over cubes at (2, 0, 2), (-2, 0, 2) and
// (0, 6, 2): each top corner throws its shadow out to 8 / 5 of its own
// distance from the axis, the first two to x = +-4.80 (past the 4.08 that a
// 54 degree map reaches), the third from y = 5.71 to y = 11.2, below 45
// degrees from the floor.
TEST_F(FLOORSHADOWGL, APointLightShadowsInEveryDirection)
{
  const GRPVECTOR at(0.0f, 0.0f, 8.0f);
  GRPLIGHT* light = scene->CreateLight();
  light->SetPosition(at.x, at.y, at.z);
  camera->SetPosition(0.0f, 0.0f, 20.0f);
  AddTypedPass("shadows", 1);
  Floor(12.0f);
  Cube(2.0f, 0.0f, 2.0f);
  Cube(-2.0f, 0.0f, 2.0f);
  Cube(0.0f, 6.0f, 2.0f);
  Frame();
  Frame("shadowpass_point_every_direction.png");

  const struct
  {
    float x, y;
    bool shadowed;
  } points[] = {
    {4.4f, 0.0f, true}, {-4.4f, 0.0f, true}, {5.3f, 0.0f, false}, {-5.3f, 0.0f, false},
    {0.0f, 9.0f, true}, {0.0f, -4.4f, false}, {4.4f, 4.4f, false},
  };
  for (const auto& p : points)
  {
    int px = 0, py = 0;
    FloorPixel(0.0f, 20.0f, p.x, p.y, &px, &py);
    double level = LitLevel(at, 12.0f, p.x, p.y) * 255 * (p.shadowed ? 0.1 : 1.0);
    EXPECT_NEAR(Red(px, py), level, 3) << "floor at " << p.x << ", " << p.y;
  }
}

// A directional light at (-4, 0, 8) aimed at the origin, along (4, 0, -8),
// over a cube at (0, 0, 2): the parallel shadow of its top corner (1, 3)
// ends at x = 1 + 3 / 2 = 2.50 (a point at the light's place would throw it
// to 4.00). The floor's level is still the light's as a point.
TEST_F(FLOORSHADOWGL, ADirectionalLightShadowsInParallel)
{
  const GRPVECTOR at(-4.0f, 0.0f, 8.0f);
  GRPLIGHT* light = scene->CreateLight();
  light->SetType(GRPLIGHT_TYPE_DIRECTIONAL);
  light->SetPosition(at.x, at.y, at.z);
  GRPNODE* target = scene->CreateNode();
  target->SetPosition(0.0f, 0.0f, 0.0f);
  light->SetTarget(target);
  camera->SetPosition(2.0f, 0.0f, 12.0f);
  AddTypedPass("shadows", 1);
  Floor(6.0f);
  Cube(0.0f, 0.0f, 2.0f);
  Frame();
  Frame("shadowpass_directional_parallel.png");

  const struct
  {
    float x;
    bool shadowed;
  } points[] = {{1.5f, true}, {2.2f, true}, {2.8f, false}, {3.5f, false}, {4.5f, false}};
  for (const auto& p : points)
  {
    int px = 0, py = 0;
    FloorPixel(2.0f, 12.0f, p.x, 0.0f, &px, &py);
    double level = LitLevel(at, 6.0f, p.x, 0.0f) * 255 * (p.shadowed ? 0.1 : 1.0);
    EXPECT_NEAR(Red(px, py), level, 3) << "floor at x " << p.x;
  }
}

namespace
{
struct LATECASTER
{
  const char* name;
  int type;
  GRPVECTOR at;
  float floorHalf, cameraX, cameraHeight;
};

class LATECASTERGL : public FLOORSHADOWGL, public testing::WithParamInterface<LATECASTER>
{
};
} // namespace

// A cube of half size 1 at (0, 0, 2) added after the pass's first frame
// casts as one added before it, and its program becomes a receiver's: the
// floor at x = 1.5 lies in its shadow, by a point light at (0, 0, 8) (the
// corner (1, 3) throws it out to 8 / 5) or a directional one from (-4, 0, 8)
// (out to 2.5). Taken out of the passes again, it casts no more.
TEST_P(LATECASTERGL, ACubeAddedAfterTheFirstFrameCasts)
{
  const LATECASTER& l = GetParam();
  GRPLIGHT* light = scene->CreateLight();
  light->SetType(l.type);
  light->SetPosition(l.at.x, l.at.y, l.at.z);
  if (l.type == GRPLIGHT_TYPE_DIRECTIONAL)
  {
    GRPNODE* target = scene->CreateNode();
    target->SetPosition(0.0f, 0.0f, 0.0f);
    light->SetTarget(target);
  }
  camera->SetPosition(l.cameraX, 0.0f, l.cameraHeight);
  GRPPASS* pass = AddTypedPass("shadows", 1);
  Floor(l.floorHalf);
  Frame();
  GRPELEMENT* cube = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 2.0f, RED);
  cube->SetMesh(CubeMesh());
  Frame();
  Frame((std::string("shadowpass_late_") + l.name + ".png").c_str());
  EXPECT_EQ(pass->GetDrawList()->count, 2u);
  EXPECT_TRUE(cube->GetProgram() == GRPSHADERLIBRARY::GetProgram(u"ShadowCastingDiffuse"));
  int px = 0, py = 0;
  FloorPixel(l.cameraX, l.cameraHeight, 1.5f, 0.0f, &px, &py);
  const double open = LitLevel(l.at, l.floorHalf, 1.5f, 0.0f) * 255;
  EXPECT_NEAR(Red(px, py), open * 0.1, 3);

  scene->RemoveFromPasses(cube);
  Frame();
  Frame();
  EXPECT_EQ(pass->GetDrawList()->count, 1u);
  EXPECT_NEAR(Red(px, py), open, 3);
}

INSTANTIATE_TEST_SUITE_P(Lights, LATECASTERGL,
                         testing::Values(LATECASTER{"point", GRPLIGHT_TYPE_POINT, GRPVECTOR(0.0f, 0.0f, 8.0f), 12.0f,
                                                    0.0f, 20.0f},
                                         LATECASTER{"directional", GRPLIGHT_TYPE_DIRECTIONAL,
                                                    GRPVECTOR(-4.0f, 0.0f, 8.0f), 6.0f, 2.0f, 12.0f}),
                         [](const testing::TestParamInfo<LATECASTER>& info) { return std::string(info.param.name); });

namespace
{
class RETURNINGCASTERGL : public FLOORSHADOWGL, public testing::WithParamInterface<COMEBACK>
{
};
} // namespace

// The cube of half size 1 at (0, 0, 2) under a point light at (0, 0, 8)
// shadows the floor at x = 1.5 (out to 8 / 5 of its corner's 3). It leaves
// the main pass after two frames and a cube comes back before the next: a
// new one made where the deleted one lay, or the same one. The cube back
// casts, once: the shadow pass lists the floor and one cube.
TEST_P(RETURNINGCASTERGL, ACubeBackInTheMainPassCastsOnce)
{
  const COMEBACK& way = GetParam();
  const GRPVECTOR at(0.0f, 0.0f, 8.0f);
  GRPLIGHT* light = scene->CreateLight();
  light->SetPosition(at.x, at.y, at.z);
  camera->SetPosition(0.0f, 0.0f, 20.0f);
  GRPPASS* pass = AddTypedPass("shadows", 1);
  Floor(12.0f);
  GRPELEMENT* cube = Cube(0.0f, 0.0f, 2.0f, new RECYCLEDELEMENT());
  Frame();
  Frame();
  int px = 0, py = 0;
  FloorPixel(0.0f, 20.0f, 1.5f, 0.0f, &px, &py);
  const double open = LitLevel(at, 12.0f, 1.5f, 0.0f) * 255;
  ASSERT_NEAR(Red(px, py), open * 0.1, 3);

  const uintptr_t gone = reinterpret_cast<uintptr_t>(cube);
  Leave(cube, way);
  if (way.deleted)
  {
    cube = Cube(0.0f, 0.0f, 2.0f, new RECYCLEDELEMENT());
    if (reinterpret_cast<uintptr_t>(cube) != gone)
      GTEST_SKIP() << "the new cube was not made at the deleted one's address";
  }
  Frame();
  Frame((std::string("shadowpass_back_") + way.name + ".png").c_str());
  EXPECT_EQ(pass->GetDrawList()->count, 2u);
  EXPECT_TRUE(cube->GetProgram() == GRPSHADERLIBRARY::GetProgram(u"ShadowCastingDiffuse"));
  EXPECT_NEAR(Red(px, py), open * 0.1, 3);
}

INSTANTIATE_TEST_SUITE_P(Ways, RETURNINGCASTERGL, testing::ValuesIn(COMEBACKS),
                         [](const testing::TestParamInfo<COMEBACK>& info) { return std::string(info.param.name); });

// A shadows pass switched off gives the main pass's elements back the
// programs they had (the white "Diffuse" square draws white again), and
// switched on again it gives them its receiving program anew.
TEST_F(SHADOWPASSGL, SwitchedOffItGivesTheProgramsBack)
{
  scene->CreateLight()->SetPosition(0.0f, 0.0f, 10.0f);
  GRPPASS* pass = AddTypedPass("shadows", 1);
  GRPELEMENT* square = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, WHITE);
  GRPSHADERPROGRAM* diffuse = GRPSHADERLIBRARY::GetProgram(u"Diffuse");
  GRPSHADERPROGRAM* receiving = GRPSHADERLIBRARY::GetProgram(u"ShadowCastingDiffuse");
  Frame();
  EXPECT_EQ(square->GetProgram(), receiving);
  pass->SetEnabled(false);
  Frame("shadowpass_switched_off.png");
  EXPECT_EQ(square->GetProgram(), diffuse);
  Expect(128, 128, WHITE);
  pass->SetEnabled(true);
  Frame();
  EXPECT_EQ(square->GetProgram(), receiving);
}

namespace
{
// How a shadows pass that has drawn stops drawing.
enum SHADOWSTOP
{
  SHADOWSTOP_DELETED,
  SHADOWSTOP_SWITCHEDOFF,
  SHADOWSTOP_LIGHTDELETED,
};

struct STOPPEDSHADOWS
{
  const char* name;
  SHADOWSTOP stop;
  const char16_t* program;
  const char* type = "shadows";
};

const STOPPEDSHADOWS STOPPEDSHADOWSROWS[] = {
  {"deletedDiffuse", SHADOWSTOP_DELETED, u"Diffuse"},
  {"switchedOffDiffuse", SHADOWSTOP_SWITCHEDOFF, u"Diffuse"},
  {"lightDeletedDiffuse", SHADOWSTOP_LIGHTDELETED, u"Diffuse"},
  {"deletedDOTDiff", SHADOWSTOP_DELETED, u"DOTDiff"},
  {"switchedOffDOTDiff", SHADOWSTOP_SWITCHEDOFF, u"DOTDiff"},
  {"lightDeletedDOTDiff", SHADOWSTOP_LIGHTDELETED, u"DOTDiff"},
  {"pointShadowsDeleted", SHADOWSTOP_DELETED, u"DOTDiff", "pointshadows"},
  {"pointShadowsSwitchedOff", SHADOWSTOP_SWITCHEDOFF, u"DOTDiff", "pointshadows"},
  {"pointShadowsLightDeleted", SHADOWSTOP_LIGHTDELETED, u"DOTDiff", "pointshadows"},
};

class STOPPEDSHADOWSGL : public SHADOWPASSGL, public testing::WithParamInterface<STOPPEDSHADOWS>
{
protected:
  static std::vector<uint8_t> Window()
  {
    return GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  }
};
} // namespace

// A shadows pass (or a point-light shadows pass) that drew one frame and
// then stops (deleted, switched off, or its light deleted) leaves the red
// square drawn as in the same scene without the pass (and without the light
// where that went), with the program it had.
TEST_P(STOPPEDSHADOWSGL, TheSceneDrawsAsWithoutThePass)
{
  const STOPPEDSHADOWS& row = GetParam();
  GRPELEMENT* square = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, RED, row.program);
  GRPSHADERPROGRAM* own = square->GetProgram();
  Frame();
  const std::vector<uint8_t> unlit = Window();
  GRPLIGHT* light = scene->CreateLight();
  light->SetPosition(0.0f, 0.0f, 10.0f);
  Frame();
  const std::vector<uint8_t> lit = Window();

  GRPPASS* pass = AddTypedPass(row.type, 1);
  Frame();
  // The point-light pass only draws its cube: the receivers keep theirs.
  EXPECT_EQ(square->GetProgram() != own, std::string(row.type) == "shadows");
  switch (row.stop)
  {
  case SHADOWSTOP_DELETED:
    delete pass;
    break;
  case SHADOWSTOP_SWITCHEDOFF:
    pass->SetEnabled(false);
    break;
  case SHADOWSTOP_LIGHTDELETED:
    delete light;
    break;
  }
  for (int frame = 0; frame < 2; frame++)
  {
    Frame(frame ? (std::string("shadowpass_stopped_") + row.name + ".png").c_str() : nullptr);
    EXPECT_EQ(square->GetProgram(), own) << "frame " << frame;
    EXPECT_TRUE(Window() == (row.stop == SHADOWSTOP_LIGHTDELETED ? unlit : lit)) << "frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, STOPPEDSHADOWSGL, testing::ValuesIn(STOPPEDSHADOWSROWS),
                         [](const testing::TestParamInfo<STOPPEDSHADOWS>& info) { return info.param.name; });
