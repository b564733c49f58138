// The classic lit programs in a scene without lights: a light that is not
// there adds nothing, and the emissive and reflected colours stay.

#include <cmath>
#include <ostream>
#include <string>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "graphics/grplight.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmaterialattributes.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grptexture.h"
#include "tests/graphics/rendererfixture.h"

namespace
{
class SCENELIGHTSGL : public CHECKEDRENDERER
{
protected:
  static void ExpectLevels(int x, int y, const float levels[3], double within)
  {
    uint8_t p[4];
    GLTESTWINDOW::ReadPixel(x, y, p);
    for (int i = 0; i < 3; i++)
      EXPECT_NEAR(p[i], levels[i], within) << "channel " << i << " at " << x << "," << y;
  }
};

// How the lit square meets its light.
enum LIGHTING
{
  NO_LIGHT,
  LIGHT_ON_THE_AXIS,
  LIGHT_DELETED_AFTER_A_FRAME
};

struct LITSQUARE
{
  const char* name;
  LIGHTING lighting;
};

void PrintTo(const LITSQUARE& row, std::ostream* out)
{
  *out << row.name;
}

class LITSQUAREGL : public SCENELIGHTSGL, public testing::WithParamInterface<LITSQUARE>
{
};

const LITSQUARE LITSQUARES[] = {
  {"noLight", NO_LIGHT},
  {"lightOnTheAxis", LIGHT_ON_THE_AXIS},
  {"lightDeletedAfterAFrame", LIGHT_DELETED_AFTER_A_FRAME},
};

// The six walls round the environment pass's node: the face colours.
struct WALL
{
  float direction[3];
  float turn[3]; // stands a square (facing z) across the direction
  GRPCOLOR color;
};

const WALL WALLS[6] = {
  {{1, 0, 0}, {0, 90, 0}, GRPCOLOR(1.0f, 0.0f, 0.0f, 1.0f)},  {{-1, 0, 0}, {0, 90, 0}, GRPCOLOR(0.0f, 1.0f, 0.0f, 1.0f)},
  {{0, 1, 0}, {90, 0, 0}, GRPCOLOR(0.0f, 0.0f, 1.0f, 1.0f)},  {{0, -1, 0}, {90, 0, 0}, GRPCOLOR(1.0f, 1.0f, 0.0f, 1.0f)},
  {{0, 0, 1}, {0, 0, 0}, GRPCOLOR(0.0f, 1.0f, 1.0f, 1.0f)},   {{0, 0, -1}, {0, 0, 0}, GRPCOLOR(1.0f, 0.0f, 1.0f, 1.0f)},
};

// The wall a direction meets: its largest component.
const WALL& WallAlong(const double r[3])
{
  int axis = 0;
  for (int i = 1; i < 3; i++)
    if (std::fabs(r[i]) > std::fabs(r[axis]))
      axis = i;
  return WALLS[2 * axis + (r[axis] < 0 ? 1 : 0)];
}
} // namespace

// A DOTDiff square, diffuse red, emissive (0, 0.4, 0), seen from (0, 0, 10):
// without a light it shows its emissive green only; with a light at the
// eye (constant attenuation 1 + 1, intensity 1) the Lambert term
// 0.5 N.L of red comes on top, N.L = 10 / sqrt(102) at every corner.
TEST_P(LITSQUAREGL, TheEmissiveColourStaysAndAMissingLightAddsNothing)
{
  const LITSQUARE& row = GetParam();
  GRPELEMENT* square = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, RED, u"DOTDiff");
  GRPMATERIALATTRIBUTES* surface = square->GetNode()->GetAttributes();
  surface->SetEmissiveColor(GRPCOLOR(0.0f, 0.4f, 0.0f, 1.0f));
  surface->SetSpecularColor(BLACK);
  GRPLIGHT* light = row.lighting == NO_LIGHT ? nullptr : scene->CreateLight();
  if (light)
  {
    light->SetPosition(0.0f, 0.0f, 10.0f);
    scene->RebuildLightData();
  }
  // Programs link on their first draw; what a scene uploads reaches them
  // from the next.
  Frame();
  if (row.lighting == LIGHT_DELETED_AFTER_A_FRAME)
  {
    Frame();
    delete light;
    ASSERT_EQ(scene->GetLights()->size, 0u);
  }
  Frame((std::string("scenelights_dotdiff_") + row.name + ".png").c_str());
  const float lambert = row.lighting == LIGHT_ON_THE_AXIS ? 0.5f * 10.0f / std::sqrt(102.0f) : 0.0f;
  const float levels[3] = {255 * lambert, 255 * 0.4f, 0};
  ExpectLevels(128, 128, levels, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Lights, LITSQUAREGL, testing::ValuesIn(LITSQUARES),
                         [](const testing::TestParamInfo<LITSQUARE>& info) { return std::string(info.param.name); });

// A unit sphere of black diffuse at the origin reflects the environment
// pass's cube of six walls (ReflectiveDiffuse: half the diffuse colour,
// half the cube's): with no light, half the colour of the wall that the
// eye's ray, reflected off the sphere, meets, in seven directions.
TEST_F(SCENELIGHTSGL, ASphereReflectsTheEnvironmentWithoutALight)
{
  const float eye = 5.0f;
  camera->SetPosition(0.0f, 0.0f, eye);
  GRPPASS* environment = AddTypedPass("environment", 1);
  ASSERT_NE(environment, nullptr);
  environment->SetTargetNode(scene->CreateNode());
  environment->SetCulling(false, GL_BACK);
  for (const WALL& wall : WALLS)
  {
    const float* d = wall.direction;
    GRPELEMENT* square = AddSquare(environment, 3 * d[0], 3 * d[1], 3 * d[2], wall.color);
    square->GetNode()->SetScale(4.0f, 4.0f, 1.0f);
    square->GetNode()->SetRotation(wall.turn[0], wall.turn[1], wall.turn[2]);
  }
  GRPELEMENT* sphere = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, BLACK, u"ReflectiveDiffuse");
  sphere->SetMesh(SphereMesh());
  // The pass makes its cube at its first render.
  Frame();
  ASSERT_NE(environment->GetTargetTexture(), nullptr);
  GRPMATERIAL* chrome = GRPMATERIALLIBRARY::GetInstance()->CreateMaterial(u"Chrome");
  ASSERT_NE(chrome, nullptr);
  chrome->GetAttributes()->SetDiffuseColor(BLACK);
  chrome->GetAttributes()->SetSpecularColor(BLACK);
  chrome->GetAttributes()->SetEmissiveColor(BLACK);
  chrome->AddLayer(GRPMATERIAL_LAYER_REFLECTION, environment->GetTargetTexture());
  sphere->GetNode()->SetMaterial(chrome);
  Frame();
  Frame("scenelights_sphere_unlit.png");

  // Surface normals: at the middle, 50 degrees off it each way, and 72
  // degrees off it (right and down), where the ray glances off backwards.
  const double tilt = 50 * 3.14159265358979 / 180, glance = 72 * 3.14159265358979 / 180;
  const double normals[7][3] = {
    {0, 0, 1},
    {std::sin(tilt), 0, std::cos(tilt)},
    {-std::sin(tilt), 0, std::cos(tilt)},
    {0, std::sin(tilt), std::cos(tilt)},
    {0, -std::sin(tilt), std::cos(tilt)},
    {std::sin(glance), 0, std::cos(glance)},
    {0, -std::sin(glance), std::cos(glance)},
  };
  const double tan27 = std::tan(27 * 3.14159265358979 / 180);
  for (const auto& n : normals)
  {
    // The window pixel of the point, and the ray from the eye reflected
    // there: r = I - 2 (I.N) N.
    const int x = (int)std::floor(128 + 128 * n[0] / ((eye - n[2]) * tan27));
    const int y = (int)std::floor(128 + 128 * n[1] / ((eye - n[2]) * tan27));
    double i[3] = {n[0], n[1], n[2] - eye};
    const double length = std::sqrt(i[0] * i[0] + i[1] * i[1] + i[2] * i[2]);
    double dot = 0;
    for (int k = 0; k < 3; k++)
    {
      i[k] /= length;
      dot += i[k] * n[k];
    }
    double r[3];
    for (int k = 0; k < 3; k++)
      r[k] = i[k] - 2 * dot * n[k];
    const GRPCOLOR& color = WallAlong(r).color;
    const float half[3] = {color.GetRed() * 127.5f, color.GetGreen() * 127.5f, color.GetBlue() * 127.5f};
    SCOPED_TRACE(testing::Message() << "reflected (" << r[0] << ", " << r[1] << ", " << r[2] << ")");
    ExpectLevels(x, y, half, 1.5);
  }
}

// A light given to the scene (AddLight) at the eye, the renderer's scenes
// emptied (ClearScenes) and built again, a frame, then the light deleted
// by its owner: the next frames draw the square as with no light (its
// emissive green alone), as the scene built without it does.
TEST_F(SCENELIGHTSGL, ALightKeptByAnEmptiedSceneAndDeletedAddsNothing)
{
  GRPLIGHT* light = new GRPLIGHT();
  light->SetPosition(0.0f, 0.0f, 10.0f);
  ASSERT_TRUE(scene->AddLight(light));
  renderer->ClearScenes();
  ASSERT_TRUE(scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_VIEWPORT));
  camera = scene->CreateCamera();
  camera->SetPosition(0.0f, 0.0f, 10.0f);
  scene->SelectCamera(camera);
  GRPELEMENT* square = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, RED, u"DOTDiff");
  GRPMATERIALATTRIBUTES* surface = square->GetNode()->GetAttributes();
  surface->SetEmissiveColor(GRPCOLOR(0.0f, 0.4f, 0.0f, 1.0f));
  surface->SetSpecularColor(BLACK);
  Frame();
  Frame();
  delete light;
  EXPECT_EQ(scene->GetLights()->size, 0u);
  EXPECT_TRUE(scene->RebuildLightData());
  Frame();
  Frame("scenelights_keptlightdeleted.png");
  const float levels[3] = {0, 255 * 0.4f, 0};
  ExpectLevels(128, 128, levels, 1.5);
}
