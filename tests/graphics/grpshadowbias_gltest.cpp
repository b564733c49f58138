// The shadow map's depth tolerance: a lit plane at any angle to the light
// does not shadow itself, while an occluder's shadow still starts where the
// light's rays past its edge meet the floor.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/grplight.h"
#include "tests/graphics/rendererfixture.h"

namespace
{
const double PI = 3.14159265358979;

struct V3
{
  double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

const V3 LIGHT = {0, 0, 10};

class SHADOWBIASGL : public CHECKEDRENDERER
{
protected:
  // The point light at (0, 0, 10) looks down -z; the floor (6 x 6) at the
  // origin faces it, turned about y by the angle.
  void LightAndFloor(double degrees, bool floorCasts)
  {
    scene->CreateLight()->SetPosition((float)LIGHT.x, (float)LIGHT.y, (float)LIGHT.z);
    AddTypedPass("shadows", 1);
    floor = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, WHITE);
    floor->GetNode()->SetScale(3.0f, 3.0f, 1.0f);
    floor->GetNode()->SetRotation(0.0f, (float)degrees, 0.0f);
    floor->SetCastsShadows(floorCasts);
    floor->GetNode()->Update();
    floor->GetNode()->UpdateWorldMatrix();
    const float* m = floor->GetNode()->GetWorldMatrix()->m;
    across = {m[0] / 3.0, m[1] / 3.0, m[2] / 3.0};
    normal = {m[8], m[9], m[10]};
  }

  // The frame after the programs have linked (they get the lights from the
  // second frame on).
  std::vector<uint8_t> Picture(const std::string& name)
  {
    Frame();
    Frame(name.c_str());
    return GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  }

  // The window column of a point for the fixture's camera at (cx, 0, 10)
  // looking down -z, 54 degrees across 256 pixels.
  static double ColumnOf(V3 p, double cx)
  {
    return 128.0 + (p.x - cx) * 128.0 / ((10.0 - p.z) * std::tan(27.0 * PI / 180.0));
  }

  GRPELEMENT* floor = nullptr;
  V3 across = {1, 0, 0}; // the floor's own x axis, in the world
  V3 normal = {0, 0, 1};
};
} // namespace

// The floor drawn with the shadow pass against the same floor left out of the
// map (which then holds nothing, so nothing can darken it): no pixel darker.
TEST_F(SHADOWBIASGL, ALitFloorAtAnyAngleToTheLightDoesNotShadowItself)
{
  for (double degrees : {0.0, 30.0, 50.0, 65.0, 75.0, 80.0})
  {
    SCOPED_TRACE(degrees);
    const std::string name = "shadowbias_floor_" + std::to_string((int)degrees);
    std::vector<uint8_t> pictures[2];
    for (int casts = 0; casts < 2; casts++)
    {
      // A fresh renderer each time: the pass collects its casters once.
      TearDown();
      SetUp();
      LightAndFloor(degrees, casts == 1);
      pictures[casts] = Picture(name + (casts ? ".png" : "_uncast.png"));
    }
    const std::vector<uint8_t>& cast = pictures[1];
    const std::vector<uint8_t>& plain = pictures[0];
    int darker = 0, lit = 0;
    for (size_t i = 0; i < cast.size(); i += 4)
    {
      darker += cast[i] < plain[i];
      lit += plain[i] > 0;
    }
    EXPECT_GT(lit, 2000);
    EXPECT_EQ(darker, 0) << "of " << lit << " lit pixels";
  }
}

// The floor turned 50 degrees, a 2 x 2 square one unit above it and turned
// with it, the camera at (4, 0, 10): on the middle row the shadow ends where
// the ray from the light past the square's edge meets the floor.
TEST_F(SHADOWBIASGL, TheShadowEdgeLiesOnTheProjectedOccluderEdge)
{
  LightAndFloor(50.0, true);
  camera->SetPosition(4.0f, 0.0f, 10.0f);
  const V3 centre = normal;
  GRPELEMENT* occluder = AddSquare(scene->GetMainPass(), (float)centre.x, (float)centre.y, (float)centre.z, WHITE);
  occluder->GetNode()->SetRotation(0.0f, 50.0f, 0.0f);
  std::vector<uint8_t> picture = Picture("shadowbias_edge.png");
  const uint8_t* row = picture.data() + (size_t)128 * GLTESTWINDOW::WIDTH * 4;
  // Of the square's two edges across the row, the one whose shadow the
  // square itself does not hide from the camera.
  for (double side : {-1.0, 1.0})
  {
    const V3 edge = centre + side * across;
    const double t = -Dot(normal, LIGHT) / Dot(normal, edge - LIGHT);
    const V3 onFloor = LIGHT + t * (edge - LIGHT);
    const double predicted = ColumnOf(onFloor, 4.0);
    const double hidden[2] = {ColumnOf(centre - across, 4.0), ColumnOf(centre + across, 4.0)};
    if (predicted > std::fmin(hidden[0], hidden[1]) - 4 && predicted < std::fmax(hidden[0], hidden[1]) + 4)
      continue;
    // The shadow lies on the side of the edge towards the square's shadow
    // centre; the edge is where red passes the middle of shadowed and lit.
    const int inward = ColumnOf(LIGHT + (-Dot(normal, LIGHT) / Dot(normal, centre - LIGHT)) * (centre - LIGHT), 4.0) < predicted ? -1 : 1;
    const int p = (int)std::lround(predicted);
    const int shadowed = row[(p + 5 * inward) * 4], lit = row[(p - 5 * inward) * 4];
    ASSERT_GT(lit, 2 * shadowed + 10) << "side " << side;
    double found = -1;
    for (int x = p - 5 * inward; x != p + 5 * inward && found < 0; x += inward)
      if (row[x * 4] < (lit + shadowed) / 2)
        found = x + (inward < 0 ? 1 : 0);
    EXPECT_NEAR(found, predicted, 2) << "side " << side;
  }
}
