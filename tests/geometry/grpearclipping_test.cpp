/*
 * These tests cover the cutting of flat outlines into triangles by ear clipping, and the builder
 * calls that make elements and solids from the result. An outline is a list of x, y pairs,
 * normally clockwise seen from +z, with its first point repeated at the end. Clip turns one into a
 * mesh, whose face count, area, corner order and source indices are then compared. The closing
 * test of the clipper replays its choices with a slow walk over a plain list and expects the same
 * corners in the same order. Tests that fetch the builder instance delete it at their end, so that
 * none inherits its state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/grpobjectbuilder.h"
#include "geometry/grpobjectbuilderalgorithmtriangulizationear.h"
#include "geometry/grpshape.h"
#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpobjectlibrary.h"
#include "outlinehelpers.h"

namespace
{
// Count and area are checked together, since a wrong triangulation can have the right count. The L
// has six distinct points, hence 6 - 2 = 4 faces, and covers 2 * 2 - 1 = 3.
struct EARCASE
{
  const char* name;
  std::vector<float> xy;
  uint32_t faces;
  float area; // sum of the face areas seen from +z
};

// Normal and depth are set before Build, which reads them. The shape and the clipper die on return
// while the mesh lives on, and the caller deletes it.
GRPMESH* Clip(const std::vector<float>& xy, float normalZ = 1.0f, float depth = 0.0f)
{
  GRPSHAPE shape;
  shape.AddSpline(MakeContour(xy));
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(GRPOBJECTBUILDER::GetInstance());
  ear.normal = GRPVECTOR(0, 0, normalZ);
  ear.depthOffset = depth;
  return ear.Build(&shape);
}
} // namespace

TEST(GrpEarClipping, Table)
{
  // The closing record does not count as a point. Two records thus leave one point and no face,
  // while three leave two points and still give one flat face. The counter-clockwise square gives
  // an empty mesh, not null.
  const EARCASE cases[] = {
    {"square", {0, 0, 0, 1, 1, 1, 1, 0, 0, 0}, 2, 1},
    {"L", {0, 0, 0, 2, 1, 2, 1, 1, 2, 1, 2, 0, 0, 0}, 4, 3},
    {"two records", {0, 0, 1, 1}, 0, 0},
    {"three records", {0, 0, 1, 1, 0, 0}, 1, 0},
    {"collinear", {0, 0, 1, 0, 2, 0, 0, 0}, 1, 0},
    {"counter-clockwise", {0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, 0, 0},
  };
  for (const EARCASE& c : cases)
  {
    GRPMESH* mesh = Clip(c.xy);
    ASSERT_NE(mesh, nullptr) << c.name;
    KVECTOR<GRPFACE*>* faces = mesh->GetFaces();
    EXPECT_EQ(faces->size, c.faces) << c.name;
    float area = 0;
    for (uint32_t i = 0; i < faces->size; i++)
      area += FaceArea(faces->data[i]);
    EXPECT_NEAR(area, c.area, 1e-5f) << c.name;
    delete mesh;
  }
  GRPOBJECTBUILDER::DelInstance();
}

TEST(GrpEarClipping, FaceOrderAndCorners)
{
  GRPMESH* mesh = Clip({0, 0, 0, 1, 1, 1, 1, 0, 0, 0});
  GRPFACE* first = mesh->GetFaces()->data[0];
  // The least-x ear (0,0): corners p, r, s.
  EXPECT_TRUE(SamePoint(first->GetPosition(0), 0, 0));
  EXPECT_TRUE(SamePoint(first->GetPosition(1), 1, 0));
  EXPECT_TRUE(SamePoint(first->GetPosition(2), 0, 1));
  // Indices are places in the outline: the ear is point 0, the one before it wraps round to point
  // 3, the one after it is point 1.
  EXPECT_EQ(first->GetCornerIndex(0), 0);
  EXPECT_EQ(first->GetCornerIndex(1), 3);
  EXPECT_EQ(first->GetCornerIndex(2), 1);
  EXPECT_EQ(first->GetNormal().z, 1.0f);
  EXPECT_TRUE(SamePoint(first->GetVertexNormal(0), 0, 0, 1));
  EXPECT_EQ(first->GetTextureCoordinate(0), nullptr);
  delete mesh;

  // With the normal turned to -z the last two corners change places and the vertex normals point
  // down, while the face's own normal keeps z at 1. The depth of 2 becomes the z of each corner.
  mesh = Clip({0, 0, 0, 1, 1, 1, 1, 0, 0, 0}, -1.0f, 2.0f);
  ASSERT_EQ(mesh->GetFaces()->size, 2u);
  first = mesh->GetFaces()->data[0];
  EXPECT_TRUE(SamePoint(first->GetPosition(0), 0, 0, 2));
  EXPECT_TRUE(SamePoint(first->GetPosition(1), 0, 1, 2));
  EXPECT_TRUE(SamePoint(first->GetPosition(2), 1, 0, 2));
  EXPECT_EQ(first->GetNormal().z, 1.0f);
  EXPECT_TRUE(SamePoint(first->GetVertexNormal(1), 0, 0, -1));
  delete mesh;

  // The least-x point (0,0) is no ear: the reflex corner (1,1) lies on its
  // diagonal. The greatest-x one (2,1) is: corners p, r, s.
  mesh = Clip({0, 0, 0, 2, 1, 2, 1, 1, 2, 1, 2, 0, 0, 0});
  first = mesh->GetFaces()->data[0];
  EXPECT_TRUE(SamePoint(first->GetPosition(0), 2, 1));
  EXPECT_TRUE(SamePoint(first->GetPosition(1), 1, 1));
  EXPECT_TRUE(SamePoint(first->GetPosition(2), 2, 0));
  delete mesh;

  // Points on one line still give a face: p is (0,0), r wraps round to (2,0) and s is (1,0).
  mesh = Clip({0, 0, 1, 0, 2, 0, 0, 0});
  first = mesh->GetFaces()->data[0];
  EXPECT_TRUE(SamePoint(first->GetPosition(0), 0, 0));
  EXPECT_TRUE(SamePoint(first->GetPosition(1), 2, 0));
  EXPECT_TRUE(SamePoint(first->GetPosition(2), 1, 0));
  delete mesh;

  // With two points left, the one before the ear and the one after it are the same point, so
  // corners 1 and 2 coincide.
  mesh = Clip({0, 0, 1, 1, 0, 0});
  first = mesh->GetFaces()->data[0];
  EXPECT_TRUE(SamePoint(first->GetPosition(1), first->GetPosition(2)->x, first->GetPosition(2)->y));
  delete mesh;
  GRPOBJECTBUILDER::DelInstance();
}

TEST(GrpEarClipping, NoBuilderNoMesh)
{
  GRPSHAPE shape;
  shape.AddSpline(MakeContour({0, 0, 0, 1, 1, 1, 1, 0, 0, 0}));
  // Made without a builder, the clipper must refuse each call instead of using a null pointer. No
  // instance was created, so there is none to delete at the end.
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear;
  EXPECT_EQ(ear.Build(&shape), nullptr);
  EXPECT_EQ(ear.CreateElement(&shape), nullptr);
  KVECTOR<GRPPOINT*> list;
  EXPECT_FALSE(ear.ClipEars(list, nullptr));
}

// A 10,000-point outline is clipped in a loop, not one call per triangle.
TEST(GrpEarClipping, LongOutlineWithoutDeepRecursion)
{
  const int n = 10000;
  std::vector<float> xy;
  for (int i = 0; i < n; i++)
  {
    // Clockwise with y up: angle decreasing.
    double a = -2.0 * M_PI * i / n;
    xy.push_back((float)(100.0 * cos(a)));
    xy.push_back((float)(100.0 * sin(a)));
  }
  // The first values are copied, not computed again, so the closing point matches exactly.
  xy.push_back(xy[0]);
  xy.push_back(xy[1]);
  GRPMESH* mesh = Clip(xy);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetFaces()->size, (uint32_t)(n - 2));
  double area = 0;
  for (uint32_t i = 0; i < mesh->GetFaces()->size; i++)
    area += FaceArea(mesh->GetFaces()->data[i]);
  // The area of a regular n-gon of radius 100, about 31415.9. The tolerance of 1 leaves room for
  // float rounding over 9998 faces.
  EXPECT_NEAR(area, n / 2.0 * 100.0 * 100.0 * sin(2 * M_PI / n), 1.0);
  delete mesh;
  GRPOBJECTBUILDER::DelInstance();
}

TEST(GrpObjectBuilder, BuildElementMeshesContoursLastFirst)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(builder);
  // The two squares lie apart in x, 0 to 1 and 5 to 6, so the x of a record tells which one it
  // came from. Two triangles each make 12 records; record 6 starts the second square meshed.
  GRPSHAPE* shape = MakeShape({{0, 0, 0, 1, 1, 1, 1, 0, 0, 0}, {5, 0, 5, 1, 6, 1, 6, 0, 5, 0}});
  GRPELEMENT* element = builder->BuildElement(shape, &ear);
  ASSERT_NE(element, nullptr);
  GRPMESH* mesh = element->GetMesh();
  ASSERT_EQ(mesh->GetVertexCount(), 12);
  // B's triangles first.
  EXPECT_GE(mesh->GetVertexData()[0], 5.0f);
  EXPECT_LE(mesh->GetVertexData()[6 * GRPMESH_VERTEX_FLOATS], 1.0f);
  delete element;
  delete shape;

  // One empty contour beside a good one: the element is still made, but its mesh has no vertices.
  shape = MakeShape({{}, {5, 0, 5, 1, 6, 1, 6, 0, 5, 0}});
  element = builder->BuildElement(shape, &ear);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->GetMesh()->GetVertexCount(), 0);
  delete element;
  delete shape;
  GRPOBJECTBUILDER::DelInstance();
}

TEST(GrpObjectBuilder, SolidFromShapeLeavesTheLibraryAlive)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPMESH* cube = builder->CreateCube();
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->GetFaces()->size, 12u);
  // A second call returns the same mesh, which the library holds, so the test doesn't delete it.
  EXPECT_EQ(builder->CreateCube(), cube);
  GRPOBJECTLIBRARY* library = GRPOBJECTLIBRARY::GetInstance();
  // This element is made before the solid, to show below that building a solid leaves earlier
  // meshes alone.
  GRPELEMENT* other = builder->CreatePlane(1, false);

  // Counter-clockwise on purpose: the call turns the caller's shape round.
  GRPSHAPE* shape = MakeShape({{0, 0, 1, 0, 1, 1, 0, 1, 0, 0}});
  GRPELEMENT* solid = builder->CreateSolidFromShape(shape, 1.0f);
  ASSERT_NE(solid, nullptr);
  // The contour is reversed in place, so the caller sees its own shape changed after the call.
  EXPECT_FALSE(shape->data[0]->IsCounterClockwise());
  EXPECT_EQ(GRPOBJECTLIBRARY::GetInstance(), library);
  EXPECT_EQ(library->GetMesh(GRPOBJECTBUILDER_CUBE), cube);
  EXPECT_EQ(cube->GetFaces()->size, 12u);
  EXPECT_EQ(other->GetMesh()->GetVertexCount(), 6);

  // 2 front, 2 back, 8 side triangles; back ones at z = -1.
  GRPMESH* mesh = solid->GetMesh();
  ASSERT_EQ(mesh->GetVertexCount(), 36);
  const float* v = mesh->GetVertexData();
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(v[i * GRPMESH_VERTEX_FLOATS + 2], 0.0f);
  for (int i = 6; i < 12; i++)
  {
    EXPECT_EQ(v[i * GRPMESH_VERTEX_FLOATS + 2], -1.0f);
    EXPECT_EQ(v[i * GRPMESH_VERTEX_FLOATS + GRPMESH_VERTEX_NORMAL + 2], -1.0f);
  }
  EXPECT_EQ(solid->GetRenderMode(), 4u);
  delete solid;
  delete shape;
  // A null shape gives null, but a shape without contours gives an element that the caller has to
  // delete.
  EXPECT_EQ(builder->CreateSolidFromShape(nullptr, 1.0f), nullptr);
  GRPSHAPE empty;
  GRPELEMENT* nothing = builder->CreateSolidFromShape(&empty, 1.0f);
  ASSERT_NE(nothing, nullptr);
  delete nothing;
  delete other;
  GRPOBJECTBUILDER::DelInstance();
}

TEST(GrpObjectBuilder, QuadAndStubs)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPELEMENT* quad = builder->CreateQuad();
  ASSERT_NE(quad, nullptr);
  EXPECT_EQ(quad->GetPriority(), 400);
  EXPECT_EQ(quad->GetMesh()->GetFaces()->size, 2u);
  EXPECT_EQ(quad->GetMesh()->GetFaces()->data[1]->GetCornerIndex(2), 3);
  // There is no result to compare; the call only has to return.
  builder->CheckVertices(quad);
  EXPECT_EQ(builder->CreateEmpty(1, 2), nullptr);
  delete quad;
  GRPOBJECTBUILDER::DelInstance();
}

namespace
{
// The clipping order walked on the plain list, one ear per turn: least x,
// greatest x, greatest y, least y, else the last ear in list order.
std::vector<int32_t> ReferenceCorners(GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR& ear, const GRPSPLINE* contour)
{
  KVECTOR<GRPPOINT*> list;
  // Stops one short of the count, which drops the repeated closing point.
  for (uint32_t i = 0; i + 1 < contour->GetCount(); i++)
  {
    const GRPPOINT& p = contour->Get(i)->point;
    // The outline index travels in the point itself, so it stays right while the list shrinks and
    // places shift.
    list.Add(new GRPPOINT(p.x, p.y, p.z, (void*)(intptr_t)i));
  }
  std::vector<int32_t> corners;
  while (list.size >= 2)
  {
    // The extremes are searched afresh each turn. That is slow, but leaves no remembered state
    // that could go stale.
    GRPOBJECTBUILDER_EXTREMES e = GRPOBJECTBUILDER::FindExtremes(list);
    int32_t chosen = -1;
    for (int32_t c : {e.left, e.right, e.top, e.bottom})
      if (chosen < 0 && ear.IsEar(list, list.data[c]))
        chosen = c;
    for (int32_t i = (int32_t)list.size - 1; chosen < 0 && i >= 0; i--)
      if (ear.IsEar(list, list.data[i]))
        chosen = i;
    if (chosen < 0)
      break;
    uint32_t n = list.size;
    GRPPOINT* p = list.data[chosen];
    GRPPOINT* s = list.data[(chosen + 1) % n];
    // Adding n first keeps the place from going below zero: for ear 0 of 4 it is (4 + 0 - 1) % 4 =
    // 3.
    GRPPOINT* r = list.data[(n + chosen - 1) % n];
    // An ear that coincides with a neighbour is removed from the list but gives no face.
    if (!((p->x == r->x && p->y == r->y) || (p->x == s->x && p->y == s->y)))
      corners.insert(corners.end(), {GRPANCHORPOINT::IndexOf(*p), GRPANCHORPOINT::IndexOf(*r), GRPANCHORPOINT::IndexOf(*s)});
    list.DeleteIndex((uint32_t)chosen);
    delete p;
    // Tested after the clipping, so that a list of two points still gets one turn. A square goes
    // from 4 to 3 to 2 points and stops with two faces.
    if (list.size <= 2)
      break;
  }
  list.DeleteContents();
  return corners;
}
} // namespace

// The clipper's own bookkeeping (links, sorted extremes, grid, remembered
// answers) chooses the ears the plain walk chooses, on outlines long enough
// to use the grid.
TEST(GrpEarClipping, SameEarsAsThePlainWalk)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  std::vector<GRPSHAPE*> outlines;
  GRPSHAPE* ring = new GRPSHAPE();
  std::vector<float> outer, hole;
  for (int i = 0; i <= 120; i++)
  {
    // The remainder makes point 120 equal to point 0 to the last bit. The outer circle takes -a
    // and runs clockwise; the hole takes a and runs the other way.
    double a = 2 * M_PI * (i % 120) / 120;
    outer.insert(outer.end(), {(float)(50 * cos(-a)), (float)(50 * sin(-a))});
    hole.insert(hole.end(), {(float)(10 + 20 * cos(a)), (float)(5 + 20 * sin(a))});
  }
  ring->AddSpline(MakeContour(outer));
  ring->AddSpline(MakeContour(hole));
  outlines.push_back(builder->MergeHoles(ring));
  delete ring;
  // A comb-like zigzag with collinear runs.
  std::vector<float> zigzag = {0, 0, 0, 10};
  // Even steps dip to y 4, odd steps stay at 10, so the top edge alternates between notches and
  // straight runs.
  for (int i = 0; i < 40; i++)
    zigzag.insert(zigzag.end(), {(float)i + 0.5f, (i % 2) ? 10.0f : 4.0f, (float)i + 1, 10});
  zigzag.insert(zigzag.end(), {40, 0, 20, 0, 0, 0});
  outlines.push_back(MakeShape({zigzag}));
  // Long enough for the grid to be made again as it empties.
  outlines.push_back(MakeShape({Clockwise(Spiral(4, 40))}));
  outlines.push_back(MakeShape({Clockwise(Comb(80))}));

  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(builder);
  for (size_t k = 0; k < outlines.size(); k++)
  {
    // Guards the test itself: a shorter outline might not reach the grid that this test is meant
    // to cover.
    ASSERT_GE(outlines[k]->data[0]->GetCount(), 64u);
    std::vector<int32_t> expected = ReferenceCorners(ear, outlines[k]->data[0]);
    GRPMESH* mesh = ear.Build(outlines[k]);
    ASSERT_NE(mesh, nullptr);
    std::vector<int32_t> got;
    for (uint32_t f = 0; f < mesh->GetFaces()->size; f++)
      for (int c = 0; c < 3; c++)
        got.push_back(mesh->GetFaces()->data[f]->GetCornerIndex(c));
    // Two empty lists would compare equal, so an outline without any face has to fail here.
    EXPECT_GT(got.size(), 0u) << k;
    EXPECT_EQ(got, expected) << "outline " << k;
    delete mesh;
    delete outlines[k];
  }
  GRPOBJECTBUILDER::DelInstance();
}
