/*
 * Checks the contours and meshes that the shared GRPOBJECTBUILDER makes, from rounded rectangles
 * to outlines of whole shapes. Contours are compared point by point, elements through their mesh's
 * vertex rows, counts or bounds. The tests delete the contours and elements they get, except those
 * an object or shape has taken over. Each test ends with DelInstance, so the builder does not
 * carry over into the next one.
 */
#include <gtest/gtest.h>

#include "geometry/grpobjectbuilder.h"
#include "geometry/grpshape.h"
#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpobject.h"
#include "outlinehelpers.h"

namespace
{
GRPSPLINE* Outline(float x1, float y1, float radius, int32_t mask)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  return builder->CreateRoundedRectangleSpline(GRPPOINT(0, 0, 0), GRPPOINT(x1, y1, 0), radius, mask);
}

void ExpectPoints(const GRPSPLINE* contour, const std::vector<float>& xy, const char* what)
{
  // A failed ASSERT returns from this helper alone, so the loop below is not reached with a null
  // contour or a wrong count, while the calling test goes on.
  ASSERT_NE(contour, nullptr) << what;
  ASSERT_EQ(contour->GetCount(), xy.size() / 2) << what;
  for (uint32_t i = 0; i < contour->GetCount(); i++)
    EXPECT_TRUE(SamePoint(&contour->Get(i)->point, xy[2 * i], xy[2 * i + 1])) << what << " point " << i;
}

// Texture coordinates of each vertex against u = x / w su + ou, v = y / h sv + ov.
void ExpectMapping(GRPELEMENT* element, float w, float h, float su, float sv, float ou, float ov)
{
  GRPMESH* mesh = element->GetMesh();
  // An empty mesh would pass the loop without checking anything, so it fails here.
  ASSERT_GT(mesh->GetVertexCount(), 0);
  for (int32_t i = 0; i < mesh->GetVertexCount(); i++)
  {
    // A row starts with x and y. With w = 10, su = 2 and ou = 0.25, a vertex at x = 5 must have u
    // = 5 / 10 * 2 + 0.25 = 1.25.
    const float* r = mesh->GetVertexData() + (size_t)i * GRPMESH_VERTEX_FLOATS;
    EXPECT_NEAR(r[GRPMESH_VERTEX_TEXCOORD], r[0] / w * su + ou, 1e-5f);
    EXPECT_NEAR(r[GRPMESH_VERTEX_TEXCOORD + 1], r[1] / h * sv + ov, 1e-5f);
  }
}
} // namespace

TEST(GrpRoundedRectangle, RadiusZeroPolylines)
{
  // (x0, y0) = (0, 0), (x1, y1) = (10, 4).
  struct CASE
  {
    int32_t mask;
    std::vector<float> xy;
  };
  // Bit 1 is the edge y = 4, 2 is x = 10, 4 is x = 0 and 8 is y = 0. Neighbouring edges join into
  // one polyline, so 3 has three points. Opposite pairs, 6 and 9, cannot join and give an empty
  // contour, as do 0 and 99. The full loop, 15, starts and ends in the middle of y = 4, at (5, 4).
  const CASE cases[] = {
    {0, {}},
    {1, {0, 4, 10, 4}},
    {2, {10, 4, 10, 0}},
    {3, {0, 4, 10, 4, 10, 0}},
    {4, {0, 0, 0, 4}},
    {5, {0, 0, 0, 4, 10, 4}},
    {6, {}},
    {7, {0, 0, 0, 4, 10, 4, 10, 0}},
    {8, {10, 0, 0, 0}},
    {9, {}},
    {10, {10, 4, 10, 0, 0, 0}},
    {11, {0, 4, 10, 4, 10, 0, 0, 0}},
    {12, {10, 0, 0, 0, 0, 4}},
    {13, {10, 0, 0, 0, 0, 4, 10, 4}},
    {14, {10, 4, 10, 0, 0, 0, 0, 4}},
    {15, {5, 4, 10, 4, 10, 0, 0, 0, 0, 4, 5, 4}},
    {99, {}},
  };
  for (const CASE& c : cases)
  {
    GRPSPLINE* contour = Outline(10, 4, 0, c.mask);
    ExpectPoints(contour, c.xy, std::to_string(c.mask).c_str());
    delete contour;
  }
  GRPOBJECTBUILDER::DelInstance();
}

TEST(GrpRoundedRectangle, RoundedOutlines)
{
  GRPSPLINE* contour = Outline(10, 4, 3, 15);
  // The radius 3 is cut to 2, half the shorter side. One start point and four corners of 10 steps,
  // 11 points each, make 1 + 4 * 11 = 45; the first corner writes its own start, so points 0 and 1
  // coincide.
  ASSERT_EQ(contour->GetCount(), 45u);
  EXPECT_TRUE(SamePoint(&contour->Get(0)->point, 10, 2));
  EXPECT_TRUE(SamePoint(&contour->Get(1)->point, 10, 2));
  EXPECT_TRUE(SamePoint(&contour->Get(11)->point, 8, 0));
  EXPECT_TRUE(SamePoint(&contour->Get(44)->point, 10, 2));
  EXPECT_EQ(contour->curveSteps, 10);
  EXPECT_FALSE(contour->IsCounterClockwise());
  delete contour;

  // Radius cut to 2 on 4 x 4: corner curves meet at the middle of each edge.
  contour = Outline(4, 4, 10, 15);
  ASSERT_EQ(contour->GetCount(), 45u);
  EXPECT_TRUE(SamePoint(&contour->Get(0)->point, 4, 2));
  EXPECT_TRUE(SamePoint(&contour->Get(11)->point, 2, 0));
  delete contour;

  // The radius shortens this edge at one end: it runs from y = 0 to 4 - 1 = 3.
  contour = Outline(10, 4, 1, 4);
  ExpectPoints(contour, {0, 0, 0, 3}, "mask 4");
  delete contour;
  contour = Outline(10, 4, 0, 8);
  ExpectPoints(contour, {10, 0, 0, 0}, "mask 8");
  delete contour;
  GRPOBJECTBUILDER::DelInstance();
}

TEST(GrpRoundedRectangle, WidgetShapes)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPELEMENT* plain = builder->CreateRoundedRectangle(10, 4, 0, 1, 1, 0, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetMesh()->GetFaces()->size, 2u);
  EXPECT_EQ(plain->GetMesh()->GetVertexCount(), 6);
  delete plain;

  GRPELEMENT* rounded = builder->CreateRoundedRectangle(10, 4, 0.5f, 2, 3, 0.25f, 0.5f);
  ASSERT_NE(rounded, nullptr);
  ExpectMapping(rounded, 10, 4, 2, 3, 0.25f, 0.5f);
  delete rounded;

  GRPELEMENT* rectangle = builder->CreateRectangle(2, 1, 1, 1, 0.5f, 0.25f);
  GRPMESH* mesh = rectangle->GetMesh();
  // Catches a mesh without the corner (2, 0), where the checks in the loop would not run. There u
  // = 2 / 2 * 1 + 0.5 = 1.5.
  bool found = false;
  for (int32_t i = 0; i < mesh->GetVertexCount(); i++)
  {
    const float* r = mesh->GetVertexData() + (size_t)i * GRPMESH_VERTEX_FLOATS;
    if (r[0] == 2 && r[1] == 0)
    {
      found = true;
      EXPECT_FLOAT_EQ(r[GRPMESH_VERTEX_TEXCOORD], 1.5f);
      EXPECT_FLOAT_EQ(r[GRPMESH_VERTEX_TEXCOORD + 1], 0.25f);
    }
  }
  EXPECT_TRUE(found);
  delete rectangle;

  // Mitered corners of a border of width 1 around 10 x 4.
  GRPELEMENT* border = builder->CreateRoundedRectangleBorder(10, 4, 0, 1, 15, 1, 1, 0, 0);
  ASSERT_NE(border, nullptr);
  GRPAABB box;
  ASSERT_TRUE(border->GetMesh()->ComputeBounds(box));
  EXPECT_NEAR(box.min.x, -1, 1e-5f);
  EXPECT_NEAR(box.min.y, -1, 1e-5f);
  EXPECT_NEAR(box.max.x, 11, 1e-5f);
  EXPECT_NEAR(box.max.y, 5, 1e-5f);
  // The mapping divides by the inner size, so the border runs past the 0 to 1 range: x = 11 gives
  // u = 1.1.
  ExpectMapping(border, 10, 4, 1, 1, 0, 0);
  delete border;

  GRPELEMENT* outline = builder->CreateRoundedRectangleOutline(10, 4, 2, 0.5f, 15);
  ASSERT_NE(outline, nullptr);
  EXPECT_GT(outline->GetMesh()->GetVertexCount(), 0);
  delete outline;

  // Mask 6 has no outline, yet the result is an element with an empty mesh, not null.
  GRPELEMENT* nothing = builder->CreateRoundedRectangleBorder(10, 4, 0, 1, 6, 1, 1, 0, 0);
  ASSERT_NE(nothing, nullptr);
  EXPECT_EQ(nothing->GetMesh()->GetVertexCount(), 0);
  delete nothing;
  GRPOBJECTBUILDER::DelInstance();
}

TEST(GrpRoundedRectangle, OutlinePrimitives)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPPOINT origin(0, 0, 0);
  struct SPLINECASE
  {
    const char* name;
    GRPSPLINE* contour;
    uint32_t points;
    float x, y; // of point 1
  };
  // Circle angles start at +y and run clockwise, so x is the sine: 8 segments put point 1 at 360 /
  // 8 = 45 degrees. The end point is written too, giving 9 points. A request for 1 segment is
  // raised to 3, hence 120 degrees.
  SPLINECASE splines[] = {
    {"circle", builder->CreateCircleSpline(origin, 2, 8), 9, 2 * sinf(45 * 0.017453289f), 2 * cosf(45 * 0.017453289f)},
    {"circle min 3", builder->CreateCircleSpline(origin, 1, 1), 4, sinf(120 * 0.017453289f), cosf(120 * 0.017453289f)},
    {"ellipse", builder->CreateEllipseSpline(origin, 1, 2, 4), 5, 2, 0},
    {"arc", builder->CreateArcSpline(origin, 1, 0, 90, 2), 5, 0, 1},
    {"line", builder->CreateLineSpline(GRPPOINT(1, 2, 0), GRPPOINT(3, 4, 0)), 2, 3, 4},
  };
  for (SPLINECASE& c : splines)
  {
    ASSERT_NE(c.contour, nullptr) << c.name;
    EXPECT_EQ(c.contour->GetCount(), c.points) << c.name;
    EXPECT_TRUE(SamePoint(&c.contour->Get(1)->point, c.x, c.y, c.contour->Get(1)->point.z, 1e-4f)) << c.name;
    delete c.contour;
  }

  struct ELEMENTCASE
  {
    const char* name;
    GRPELEMENT* element;
    int32_t vertices;
    uint32_t renderMode;
  };
  ELEMENTCASE elements[] = {
    {"ellipse", builder->CreateEllipseElement(origin, 1, 2, 16), 17, 3},
    {"circle", builder->CreateCircleElement(origin, 1, 8), 9, 3},
    {"line", builder->CreateLineElement(GRPPOINT(0, 0, 0), GRPPOINT(1, 1, 0)), 2, 4},
    {"curve", builder->CreateQuadraticCurveElement(GRPPOINT(0, 0, 0), GRPPOINT(2, 0, 0), GRPPOINT(1, 2, 0), 4), 5, 4},
    {"point", builder->CreatePointElement(), 1, 4},
  };
  for (ELEMENTCASE& c : elements)
  {
    ASSERT_NE(c.element, nullptr) << c.name;
    EXPECT_EQ(c.element->GetMesh()->GetVertexCount(), c.vertices) << c.name;
    EXPECT_EQ(c.element->GetRenderMode(), c.renderMode) << c.name;
    delete c.element;
  }
  GRPOBJECTBUILDER::DelInstance();
}

// Curves write 4 points each, whatever the contour's curve steps.
TEST(GrpRoundedRectangle, ShapeOutlinesSizedByWhatTheyWrite)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPSHAPE shape;
  GRPSPLINE* contour = new GRPSPLINE();
  // With 0 steps, room reckoned from curveSteps would be too small for what the curves write.
  contour->curveSteps = 0;
  contour->AddPoint(GRPANCHORPOINT_LINE, GRPPOINT(0, 0, 0));
  for (int i = 0; i < 3; i++)
  {
    contour->AddPoint(GRPANCHORPOINT_ANCHOR, GRPPOINT((float)i, 0, 0));
    contour->AddPoint(GRPANCHORPOINT_ANCHOR, GRPPOINT((float)i + 1, 0, 0));
    contour->AddPoint(GRPANCHORPOINT_CONTROL, GRPPOINT((float)i + 0.5f, 1, 0));
  }
  shape.AddSpline(contour);
  shape.AddSpline(MakeContour({0, 0, 0, 2, 2, 2}));
  GRPOBJECT object;
  object.SetRootNode(object.CreateNode());
  ASSERT_TRUE(builder->CreateShapeOutlines(&object, &shape));
  ASSERT_EQ(object.GetElements()->size, 2u);
  EXPECT_EQ(object.GetElements()->data[0]->GetMesh()->GetVertexCount(), 1 + 3 * 4);
  EXPECT_EQ(object.GetElements()->data[0]->GetNode(), object.GetRootNode());
  EXPECT_EQ(object.GetElements()->data[1]->GetMesh()->GetVertexCount(), 3);

  // Returns a single element for the last contour, so 3 vertices and not 13, and the caller
  // deletes it.
  GRPELEMENT* last = builder->CreateShapeOutline(&shape);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->GetMesh()->GetVertexCount(), 3);
  EXPECT_EQ(last->GetRenderMode(), 3u);
  delete last;

  // The object owns shapes handed to it.
  object.AddShape(shape.Clone());
  EXPECT_EQ(object.GetShapes()->size, 1u);
  GRPOBJECTBUILDER::DelInstance();
}
