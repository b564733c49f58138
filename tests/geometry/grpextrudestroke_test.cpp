/*
 * These tests check two ways of making faces from a line: raising walls along it, and laying a
 * band with a left and a right width over it. The helpers wrap a list of x, y pairs in a temporary
 * shape and return a mesh that the test deletes. Faces and corners are compared by position in the
 * mesh, so their order is part of what is fixed here. Settings stay on the algorithm object
 * between builds, and several steps rely on values set for an earlier mesh.
 */
#include <gtest/gtest.h>

#include <algorithm> // max
#include <cmath>

#include "geometry/grpobjectbuilder.h"
#include "geometry/grpobjectbuilderalgorithmextrude.h"
#include "geometry/grpobjectbuilderalgorithmstroke.h"
#include "geometry/grpshape.h"
#include "graphics/grpmesh.h"
#include "outlinehelpers.h"

namespace
{
// The algorithm comes by reference, so settings carry over from call to call and the test can read
// pointCount afterwards.
GRPMESH* Extrude(GRPOBJECTBUILDERALGORITHMEXTRUDE& extrude, const std::vector<float>& xy)
{
  GRPSHAPE shape;
  shape.AddSpline(MakeContour(xy));
  return extrude.Build(&shape);
}

GRPMESH* Stroke(GRPOBJECTBUILDERALGORITHMSTROKE& stroke, const std::vector<float>& xy)
{
  GRPSHAPE shape;
  shape.AddSpline(MakeContour(xy));
  return stroke.Build(&shape);
}

// Clockwise and closed: five records, four edges, with the outside on the left of each edge.
const std::vector<float> SQUARE = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0};

bool SameVector(const GRPVECTOR& v, float x, float y, float z)
{
  return fabsf(v.x - x) < 1e-5f && fabsf(v.y - y) < 1e-5f && fabsf(v.z - z) < 1e-5f;
}
} // namespace

TEST(GrpExtrude, Walls)
{
  GRPOBJECTBUILDERALGORITHMEXTRUDE extrude(GRPOBJECTBUILDER::GetInstance());
  extrude.depth = -1.0f;
  GRPMESH* mesh = Extrude(extrude, SQUARE);
  // Four edges with two triangles each.
  ASSERT_EQ(mesh->GetFaces()->size, 8u);
  GRPFACE* first = mesh->GetFaces()->data[0];
  EXPECT_TRUE(SamePoint(first->GetPosition(0), 0, 0, 0));
  EXPECT_TRUE(SamePoint(first->GetPosition(1), 0, 1, 0));
  EXPECT_TRUE(SamePoint(first->GetPosition(2), 0, 0, -1));
  EXPECT_TRUE(SameVector(first->GetNormal(), -1, 0, 0));
  // Corner 0 has the normal of its own edge, pointing to -x, while corner 1 already has that of
  // the next edge, the top one, pointing to +y.
  EXPECT_TRUE(SamePoint(first->GetVertexNormal(0), -1, 0, 0));
  EXPECT_TRUE(SamePoint(first->GetVertexNormal(1), 0, 1, 0));
  EXPECT_TRUE(SamePoint(first->GetVertexNormal(2), -1, 0, 0));
  EXPECT_NE(first->GetTextureCoordinate(1), nullptr);
  EXPECT_EQ(first->GetTextureCoordinate(2), nullptr);
  // The repeated closing point is counted.
  EXPECT_EQ(extrude.pointCount, 5);
  delete mesh;

  extrude.depth = 2.0f;
  extrude.layers = 2;
  mesh = Extrude(extrude, SQUARE);
  ASSERT_EQ(mesh->GetFaces()->size, 16u);
  // Each layer is 1 high and takes 8 faces, so faces 8 to 15 form the upper one. With 5 points a
  // row, it uses rows 1 and 2, indices 5 to 9 and 10 to 14.
  int32_t low = 1000, high = -1;
  for (uint32_t i = 8; i < 16; i++)
    for (int k = 0; k < 3; k++)
    {
      low = std::min(low, mesh->GetFaces()->data[i]->GetCornerIndex(k));
      high = std::max(high, mesh->GetFaces()->data[i]->GetCornerIndex(k));
      EXPECT_GE(mesh->GetFaces()->data[i]->GetPosition(k)->z, 1.0f);
    }
  EXPECT_EQ(low, 5);
  EXPECT_EQ(high, 14);
  delete mesh;

  extrude.layers = 1;
  // Without smoothing, both triangles of a wall and all their corners share one normal. The loop
  // goes by two because a wall is a pair of faces.
  extrude.smoothNormals = 0;
  mesh = Extrude(extrude, SQUARE);
  for (uint32_t i = 0; i < mesh->GetFaces()->size; i += 2)
  {
    GRPFACE* a = mesh->GetFaces()->data[i];
    GRPFACE* b = mesh->GetFaces()->data[i + 1];
    EXPECT_TRUE(SameVector(b->GetNormal(), a->GetNormal().x, a->GetNormal().y, a->GetNormal().z));
    for (int k = 0; k < 3; k++)
      EXPECT_TRUE(SamePoint(b->GetVertexNormal(k), a->GetNormal().x, a->GetNormal().y, a->GetNormal().z));
  }
  delete mesh;

  extrude.smoothNormals = 1;
  extrude.flipNormals = 1;
  mesh = Extrude(extrude, SQUARE);
  // The same corner had its normal at -x in the first mesh; flipping turns it to +x.
  EXPECT_TRUE(SamePoint(mesh->GetFaces()->data[0]->GetVertexNormal(0), 1, 0, 0));
  delete mesh;

  // One point or none makes no edge. The result is an empty mesh, whereas the object without a
  // builder further down returns null.
  const std::vector<float> tiny[] = {{0, 0}, {}};
  for (const std::vector<float>& xy : tiny)
  {
    mesh = Extrude(extrude, xy);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetFaces()->size, 0u);
    delete mesh;
  }
  GRPOBJECTBUILDERALGORITHMEXTRUDE orphan;
  EXPECT_EQ(Extrude(orphan, SQUARE), nullptr);
  GRPOBJECTBUILDER::DelInstance();
}

TEST(GrpStroke, OpenEdgeBandAndClosingStep)
{
  GRPOBJECTBUILDERALGORITHMSTROKE stroke;
  stroke.SetLeftWidth(0.5f);
  // With no width on the right, the right edge of the band is the line itself; the left one lies
  // 0.5 above it.
  stroke.SetRightWidth(0.0f);
  // A single edge has no corner to join, so these modes must agree.
  for (int32_t join : {0, 2, 3, 5})
  {
    stroke.SetJoinMode(join);
    GRPMESH* mesh = Stroke(stroke, {0, 0, 1, 0});
    ASSERT_EQ(mesh->GetFaces()->size, 4u) << join;
    // Faces 0 and 1 run along the edge. Faces 2 and 3 lead from the last pair back to the first,
    // covering the same area with the opposite winding.
    const float expected[4][3][2] = {
      {{0, 0.5f}, {0, 0}, {1, 0.5f}},
      {{0, 0}, {1, 0}, {1, 0.5f}},
      {{1, 0.5f}, {1, 0}, {0, 0.5f}},
      {{1, 0}, {0, 0}, {0, 0.5f}},
    };
    for (int f = 0; f < 4; f++)
      for (int k = 0; k < 3; k++)
        EXPECT_TRUE(SamePoint(mesh->GetFaces()->data[f]->GetPosition(k), expected[f][k][0], expected[f][k][1]))
            << join << " face " << f << " corner " << k;
    // Left corners u = 1, right corners u = 0.
    EXPECT_EQ(mesh->GetFaces()->data[0]->GetTextureCoordinate(0)->x, 1.0f);
    EXPECT_EQ(mesh->GetFaces()->data[0]->GetTextureCoordinate(1)->x, 0.0f);
    EXPECT_EQ(mesh->GetFaces()->data[1]->GetTextureCoordinate(2)->x, 1.0f);
    delete mesh;
  }
}

TEST(GrpStroke, Joins)
{
  struct CASE
  {
    int32_t join;
    float threshold;
    std::vector<float> xy;
    // Also the number of faces, as a pair is two points and gives two faces.
    uint32_t bandPoints;
    std::vector<float> probe; // band positions 2, 3 (or the bevel pair 4, 5)
  };
  // The first line turns down at (1,0), so the mitre has its outer corner at (1.1, 0.1) and its
  // inner one at (0.9, -0.1). A threshold of 0 still mitres there, while 0.01 bevels and adds a
  // pair.
  const CASE cases[] = {
    {2, 0.0f, {0, 0, 1, 0, 1, -1}, 6, {1.1f, 0.1f, 0.9f, -0.1f}},
    {2, 1.0f, {0, 0, 1, 0, 1, -1}, 6, {1.1f, 0.1f, 0.9f, -0.1f}},
    {2, 0.01f, {0, 0, 1, 0, 1, -1}, 8, {1.1f, 0.0f, 0.9f, 0.0f}},
    {0, 0.0f, {0, 0, 1, 0, 2, 0}, 6, {1.0f, 0.1f, 1.0f, -0.1f}},
    {5, 0.0f, {0, 0, 1, 0, 2, 0}, 4, {1.0f, 0.1f, 1.0f, -0.1f}},
  };
  for (const CASE& c : cases)
  {
    GRPOBJECTBUILDERALGORITHMSTROKE stroke;
    stroke.SetLeftWidth(0.1f);
    stroke.SetRightWidth(0.1f);
    stroke.SetJoinMode(c.join);
    stroke.SetMiterThreshold(c.threshold);
    GRPMESH* mesh = Stroke(stroke, c.xy);
    // Two faces per band pair.
    ASSERT_EQ(mesh->GetFaces()->size, c.bandPoints) << c.join;
    // Face 2j has corners band j, j+1, j+2.
    uint32_t pair = c.join == 2 && c.bandPoints == 8 ? 2 : 1; // past a bevel pair
    // Pair 1 gives face 2, whose first two corners are band points 2 and 3; pair 2 gives face 4
    // with points 4 and 5.
    GRPFACE* face = mesh->GetFaces()->data[2 * pair];
    EXPECT_TRUE(SamePoint(face->GetPosition(0), c.probe[0], c.probe[1])) << c.join << " " << c.threshold;
    EXPECT_TRUE(SamePoint(face->GetPosition(1), c.probe[2], c.probe[3])) << c.join << " " << c.threshold;
    delete mesh;
  }
}

TEST(GrpStroke, MitreLimitOfFourWidths)
{
  // A 0.2-wide stroke turning by an angle at (10, 0). The mitre reaches
  // width / cos(turn / 2) across: mitred up to 4 widths (a turn of at most
  // 2 acos(1/4) = 151.04 degrees), bevelled beyond, so that no corner
  // reaches further than the mitre limit.
  struct CASE
  {
    float turn; // degrees
    bool mitre;
  } cases[] = {{45, true}, {90, true}, {150, true}, {152, false}, {174, false}, {179, false}};
  const float pi = 3.14159265f;
  for (const CASE& c : cases)
  {
    float a = c.turn * pi / 180;
    GRPOBJECTBUILDERALGORITHMSTROKE stroke;
    stroke.SetLeftWidth(0.1f);
    stroke.SetRightWidth(0.1f);
    stroke.SetJoinMode(2);
    stroke.SetMiterThreshold(0.2f); // as the glyph builder: left + right width
    GRPMESH* mesh = Stroke(stroke, {0, 0, 10, 0, 10 + 10 * cosf(a), 10 * sinf(a)});
    ASSERT_NE(mesh, nullptr);
    // Three pairs when mitred, one more for a bevel. At 150 degrees the mitre is 0.2 / cos(75) =
    // 0.77, within the limit of 0.8; at 152 it would be 0.83.
    EXPECT_EQ(mesh->GetFaces()->size, c.mitre ? 6u : 8u) << c.turn;
    float reach = 0;
    for (uint32_t f = 0; f < mesh->GetFaces()->size; f++)
      for (int k = 0; k < 3; k++)
        reach = std::max(reach, mesh->GetFaces()->data[f]->GetPosition(k)->x);
    // The furthest x is either the far end of the second edge plus half the width, or the corner
    // within its limit. At 45 degrees the end wins with 17.17, at 150 the limit with 10.8.
    EXPECT_LE(reach, std::max(10 + 10 * cosf(a) + 0.1f, 10 + 4 * 0.2f)) << c.turn;
    delete mesh;
  }
}

TEST(GrpStroke, WallsAndBackFaces)
{
  GRPOBJECTBUILDERALGORITHMSTROKE stroke;
  stroke.SetLeftWidth(0.1f);
  stroke.SetRightWidth(0.1f);
  stroke.SetWallHeight(0.5f);
  stroke.SetBackFaces(1.0f);
  GRPMESH* mesh = Stroke(stroke, SQUARE);
  // 4 band pairs + the first: 5 pairs x 2 faces, doubled, + 4 walls x 4 faces.
  EXPECT_EQ(mesh->GetFaces()->size, 5u * 4u + 16u);
  // A corner without a position would show up as null.
  for (uint32_t i = 0; i < mesh->GetFaces()->size; i++)
    for (int k = 0; k < 3; k++)
      EXPECT_NE(mesh->GetFaces()->data[i]->GetPosition(k), nullptr);
  delete mesh;

  // Edges dropped by the join mode: the walls stay within the band.
  for (int32_t join : {3, 7})
  {
    stroke.SetBackFaces(0.0f);
    stroke.SetJoinMode(join);
    // The wall height of 0.5 is still set from above. How many faces remain depends on the edges
    // the mode drops, so only a mesh with faces is asked for.
    mesh = Stroke(stroke, {0, 0, 1, 0, 1, 0.5f, 0.2f, 0.5f, 0.2f, 0.1f, 0.9f, 0.1f, 0.9f, 0.4f, 0, 0});
    ASSERT_NE(mesh, nullptr);
    EXPECT_GT(mesh->GetFaces()->size, 0u);
    delete mesh;
  }
}
