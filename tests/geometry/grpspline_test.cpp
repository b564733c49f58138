/*
 * Tests the geometry of contours and shapes (direction, containment, crossing, extremes, copying)
 * and the storage of contours. MakeContour and MakeShape turn flat x, y lists into heap objects,
 * which the test deletes unless AddSpline hands them to a shape. Lists of GRPPOINT pointers refer
 * to local arrays and own nothing. The closing test puts the same contours through three ways of
 * allocating a shape, with and without clearing it, and reads them back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry/grpobjectbuilder.h"
#include "geometry/grpshape.h"
#include "outlinehelpers.h"

TEST(GrpSpline, Orientation)
{
  struct CASE
  {
    std::initializer_list<float> xy;
    bool counterClockwise;
  };
  // With y up, the first square runs clockwise, signed area -1, and the second counter-clockwise,
  // +1. Points on one line and an empty contour have no area and count as not counter-clockwise.
  const CASE cases[] = {
    {{0, 0, 0, 1, 1, 1, 1, 0}, false},
    {{0, 0, 1, 0, 1, 1, 0, 1}, true},
    {{0, 0, 1, 1, 2, 2}, false},
    {{}, false},
  };
  for (const CASE& c : cases)
  {
    GRPSPLINE* contour = MakeContour(c.xy);
    EXPECT_EQ(contour->IsCounterClockwise(), c.counterClockwise) << c.xy.size();
    delete contour;
  }
}

TEST(GrpSpline, NormalizeOrientationFollowsTheFirstContour)
{
  // The contours start as counter-clockwise and clockwise, so both have to be turned: the first
  // becomes clockwise and the second keeps running against it.
  GRPSHAPE* shape = MakeShape({{0, 0, 1, 0, 1, 1, 0, 1}, {0, 0, 0, 1, 1, 1, 1, 0}});
  shape->NormalizeOrientation();
  EXPECT_FALSE(shape->data[0]->IsCounterClockwise());
  EXPECT_TRUE(shape->data[1]->IsCounterClockwise());
  shape->NormalizeOrientation();
  EXPECT_FALSE(shape->data[0]->IsCounterClockwise());
  EXPECT_TRUE(shape->data[1]->IsCounterClockwise());
  delete shape;
}

TEST(GrpSpline, PointPredicates)
{
  // v = (q.y - p.y)(r.x - q.x) - (q.x - p.x)(r.y - q.y)
  EXPECT_EQ(GRPSPLINE::Orientation(GRPPOINT(0, 0, 0), GRPPOINT(1, 0, 0), GRPPOINT(2, 0, 0)), 0);
  EXPECT_EQ(GRPSPLINE::Orientation(GRPPOINT(0, 0, 0), GRPPOINT(1, 0, 0), GRPPOINT(2, -5e-12f, 0)), 2);
  EXPECT_EQ(GRPSPLINE::Orientation(GRPPOINT(0, 0, 0), GRPPOINT(0, 1, 0), GRPPOINT(1, 1, 0)), 1);
  EXPECT_EQ(GRPSPLINE::Orientation(GRPPOINT(0, 0, 0), GRPPOINT(1, 0, 0), GRPPOINT(1, 1, 0)), 2);

  struct SEGMENTS
  {
    float p1x, p1y, q1x, q1y, p2x, p2y, q2x, q2y;
    bool crossing;
  };
  // In order: collinear and overlapping from x = 1 to 2, collinear with a gap, diagonals crossing
  // at (1, 1), and parallel.
  const SEGMENTS segments[] = {
    {0, 0, 2, 0, 1, 0, 3, 0, true},
    {0, 0, 1, 0, 2, 0, 3, 0, false},
    {0, 0, 2, 2, 0, 2, 2, 0, true},
    {0, 0, 1, 1, 2, 0, 3, 1, false},
  };
  for (const SEGMENTS& s : segments)
    EXPECT_EQ(GRPSPLINE::SegmentsIntersect(GRPPOINT(s.p1x, s.p1y, 0), GRPPOINT(s.q1x, s.q1y, 0),
                                           GRPPOINT(s.p2x, s.p2y, 0), GRPPOINT(s.q2x, s.q2y, 0)),
              s.crossing)
        << s.p2x;

  GRPSPLINE* square = MakeContour({0, 0, 0, 1, 1, 1, 1, 0});
  EXPECT_TRUE(square->ContainsPoint(GRPANCHORPOINT(0, GRPPOINT(0.5f, 0.5f, 0))));
  EXPECT_FALSE(square->ContainsPoint(GRPANCHORPOINT(0, GRPPOINT(1.5f, 0.5f, 0))));
  delete square;

  GRPPOINT corners[4] = {GRPPOINT(0, 0, 0), GRPPOINT(0, 2, 0), GRPPOINT(2, 2, 0), GRPPOINT(2, 0, 0)};
  KVECTOR<GRPPOINT*> polygon;
  // By reference, since the list keeps addresses: a copy would leave the entries pointing at the
  // loop variable.
  for (GRPPOINT& p : corners)
    polygon.Add(&p);
  EXPECT_TRUE(GRPSPLINE::PointInPolygon(polygon, GRPPOINT(1, 1, 0)));
  // (0, 1) lies on the edge x = 0, which counts as inside.
  EXPECT_TRUE(GRPSPLINE::PointInPolygon(polygon, GRPPOINT(0, 1, 0)));
  EXPECT_FALSE(GRPSPLINE::PointInPolygon(polygon, GRPPOINT(3, 1, 0)));
  polygon.size = 2;
  EXPECT_FALSE(GRPSPLINE::PointInPolygon(polygon, GRPPOINT(1, 1, 0)));

  // Angles run from 0 up towards 360, so straight down is 270 and not -90.
  EXPECT_FLOAT_EQ(GRPSPLINE::Angle2D(GRPPOINT(0, 0, 0), GRPPOINT(0, -1, 0)), 270.0f);
  EXPECT_DOUBLE_EQ(GRPSPLINE::Cross2D(1, 0, 0, 0, 0, 1), 1.0);
}

TEST(GrpSpline, PointInTriangle)
{
  GRPOBJECTBUILDER builder;
  GRPPOINT a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
  struct CASE
  {
    float x, y;
    bool inside;
  };
  // Points on the edges count as inside, but the corners do not. The edge b-c is x + y = 4, so (3,
  // 3), with the sum 6, lies beyond it.
  const CASE cases[] = {
    {0, 0, false}, {4, 0, false}, {0, 4, false}, // corners
    {0, 2, true},                                // midpoint of a-c
    {4.0f / 3, 4.0f / 3, true},                  // centroid
    {2, 0, true},                                // on a-b
    {3, 3, false},                               {-1, 1, false},
  };
  for (const CASE& k : cases)
    EXPECT_EQ(builder.IsPointInTriangle(GRPPOINT(k.x, k.y, 0), a, b, c), k.inside) << k.x << "," << k.y;
}

TEST(GrpSpline, ShapeAndContourOperations)
{
  GRPSHAPE shape;
  // A shape without contours starts one for the point; the next point joins that contour.
  shape.AddPoint(GRPANCHORPOINT_LINE, GRPPOINT(1, 2, 0));
  EXPECT_EQ(shape.size, 1u);
  shape.AddPoint(GRPANCHORPOINT_LINE, GRPPOINT(3, 4, 0));
  EXPECT_EQ(shape.size, 1u);
  EXPECT_EQ(shape.data[0]->GetCount(), 2u);

  GRPSHAPE* two = MakeShape({{0, 0, 1, 0, 1, 1}, {0, 0, 1, 0, 1, 1, 0, 1, 0, 0}});
  two->data[0]->curveSteps = 7;
  GRPSHAPE* copy = two->Clone();
  ASSERT_EQ(copy->size, 2u);
  EXPECT_EQ(copy->data[0]->GetCount(), 3u);
  EXPECT_EQ(copy->data[1]->GetCount(), 5u);
  // Clone copies the points but not curveSteps: the 7 set above is 1 in the copy.
  EXPECT_EQ(copy->data[0]->curveSteps, 1);
  EXPECT_NE(copy->data[0]->Get(0), two->data[0]->Get(0));
  delete copy;
  delete two;

  GRPSPLINE* path = MakeContour({0, 0, 3, 4, 3, 10});
  path->ComputeSegmentFractions();
  const KVECTOR<float>* f = path->GetSegmentFractions();
  // The segments are 5 and 6 long, 11 in all. Entry i is the share of the segment that ends at
  // point i, 5 / 11 and 6 / 11, not a running sum.
  ASSERT_EQ(f->size, 3u);
  EXPECT_FLOAT_EQ(f->data[0], 0.0f);
  EXPECT_NEAR(f->data[1], 0.454545f, 1e-5f);
  EXPECT_NEAR(f->data[2], 0.545455f, 1e-5f);
  path->Reverse();
  EXPECT_EQ(path->Get(0)->point.y, 10.0f);
  delete path;
}

TEST(GrpSpline, BuilderPredicates)
{
  GRPPOINT p[4] = {GRPPOINT(0, 0, 0), GRPPOINT(0, 1, 0), GRPPOINT(1, 1, 0), GRPPOINT(1, 0, 0)};
  KVECTOR<GRPPOINT*> list;
  for (GRPPOINT& q : p)
    list.Add(&q);
  GRPOBJECTBUILDER_NEIGHBOURS n = GRPOBJECTBUILDER::GetNeighbours(list, &p[0]);
  // The list is treated as a ring, so the first point's predecessor is the last one.
  EXPECT_EQ(n.index, 0);
  EXPECT_EQ(n.successor, &p[1]);
  EXPECT_EQ(n.predecessor, &p[3]);
  GRPPOINT absent;
  EXPECT_EQ(GRPOBJECTBUILDER::GetNeighbours(list, &absent).index, -1);

  // Ties keep the earliest point.
  GRPOBJECTBUILDER_EXTREMES e = GRPOBJECTBUILDER::FindExtremes(list);
  // x = 0 is shared by points 0 and 1, so left is 0; y = 1 by points 1 and 2, so top is 1.
  EXPECT_EQ(e.left, 0);
  EXPECT_EQ(e.right, 2);
  EXPECT_EQ(e.top, 1);
  EXPECT_EQ(e.bottom, 0);

  EXPECT_FLOAT_EQ(GRPOBJECTBUILDER::DistanceSquared2D(p[0], p[2]), 2.0f);
  EXPECT_TRUE(GRPOBJECTBUILDER::IsPointOnSegment(GRPPOINT(0, 0, 0), GRPPOINT(2, 0, 0), GRPPOINT(1, 0, 0)));
  // (1, 1.5) is within the segment's bounding box but off the line, which passes through (1, 1).
  EXPECT_FALSE(GRPOBJECTBUILDER::IsPointOnSegment(GRPPOINT(0, 0, 0), GRPPOINT(2, 2, 0), GRPPOINT(1, 1.5f, 0)));

  GRPSPLINE* square = MakeContour({0, 0, 0, 2, 2, 2, 2, 0, 0, 0});
  EXPECT_TRUE(GRPOBJECTBUILDER::IsInsideContour(square, 1, 1));
  EXPECT_FALSE(GRPOBJECTBUILDER::IsInsideContour(square, 3, 1));
  EXPECT_TRUE(GRPOBJECTBUILDER::IsInsideContourStrict(square, 1, 1));
  EXPECT_FALSE(GRPOBJECTBUILDER::IsInsideContourStrict(square, 3, 1));
  GRPANCHORPOINT probe(0, GRPPOINT(2.1f, 2.1f, 0));
  float distance = 0;
  GRPANCHORPOINT* nearest = GRPOBJECTBUILDER::FindNearestPoint(square, &probe, &distance);
  ASSERT_NE(nearest, nullptr);
  EXPECT_EQ(nearest, square->Get(2));
  // The distance is squared: 0.1 * 0.1 twice makes 0.02. The result is the contour's own point, so
  // it is not freed.
  EXPECT_NEAR(distance, 0.02f, 1e-5f);
  GRPANCHORPOINT *top = nullptr, *right = nullptr;
  EXPECT_TRUE(GRPOBJECTBUILDER::FindExtremes3D(square, &top, nullptr, nullptr, &right, nullptr, nullptr));
  EXPECT_EQ(top, square->Get(1));
  EXPECT_EQ(right, square->Get(2));
  delete square;

  GRPPOINT closed[5] = {GRPPOINT(0, 0, 0), GRPPOINT(0, 2, 0), GRPPOINT(2, 2, 0), GRPPOINT(2, 0, 0), GRPPOINT(0, 0, 0)};
  KVECTOR<GRPPOINT*> ring;
  for (GRPPOINT& q : closed)
    ring.Add(&q);
  EXPECT_TRUE(GRPOBJECTBUILDER::IsInsidePointList(ring, 1, 1));
  EXPECT_FALSE(GRPOBJECTBUILDER::IsInsidePointList(ring, -1, 1));
}

// Contours of a reserved block behave as heap ones: filled past their room,
// mixed with heap contours, cleared and refilled; the sanitizer checks that
// each is freed once and the block with the shape.
TEST(GrpSpline, ReservedContoursBehaveAsHeapOnes)
{
  struct CASE
  {
    const char* name;
    uint32_t contours, records; // reserved
    std::vector<uint32_t> asked; // room asked per contour
    std::vector<uint32_t> added; // points then added to each
  };
  // What was reserved or asked for is not a limit: 4 points go into a contour that asked for 2,
  // and 2 + 2 records are asked from a block of 3.
  const CASE cases[] = {
    {"exact", 2, 5, {2, 3}, {2, 3}},
    {"a contour outgrows its room", 2, 5, {2, 3}, {4, 3}},
    {"more contours than reserved", 1, 4, {2, 2, 1}, {2, 2, 1}},
    {"more records than reserved", 2, 3, {2, 2}, {2, 2}},
    {"nothing reserved", 0, 0, {1, 2}, {1, 2}},
  };
  for (const CASE& c : cases)
  {
    // Rounds 2 and 3 take the room with the shape in one allocation, 4 and
    // 5 in an arena's.
    KARENA arena;
    // Rounds 0 and 1 reserve after construction. Odd rounds also clear and refill the shape. The
    // arena is declared outside this loop and so outlives the shapes placed in it.
    for (int round = 0; round < 6; round++)
    {
      GRPSHAPE* shape = round < 2 ? new GRPSHAPE()
                                  : GRPSHAPE::NewWithContours(c.contours, c.records, round < 4 ? nullptr : &arena);
      ASSERT_NE(shape, nullptr) << c.name;
      if (round < 2)
      {
        EXPECT_EQ(shape->ReserveContours(c.contours, c.records), c.contours > 0) << c.name;
      }
      if (c.contours)
      {
        // The block taken above, by either way, uses up the one reservation until Clear.
        EXPECT_FALSE(shape->ReserveContours(1, 1)) << c.name << ": once per shape";
      }
      for (size_t i = 0; i < c.asked.size(); i++)
      {
        GRPSPLINE* contour = shape->AddContour(c.asked[i]);
        ASSERT_NE(contour, nullptr) << c.name;
        // The link and x hold the contour's index and y the point's, so a record written into
        // another contour's room shows when all are read back after filling.
        contour->link = (uint32_t)i;
        for (uint32_t p = 0; p < c.added[i]; p++)
          contour->AddPoint2D(GRPANCHORPOINT_CONTROL, (float)i, (float)p);
      }
      shape->AddSpline(MakeContour({7, 8}));
      ASSERT_EQ(shape->size, (uint32_t)c.asked.size() + 1) << c.name;
      for (size_t i = 0; i < c.asked.size(); i++)
      {
        const GRPSPLINE* contour = shape->data[i];
        EXPECT_EQ(contour->link, (uint32_t)i) << c.name;
        ASSERT_EQ(contour->GetCount(), c.added[i]) << c.name;
        for (uint32_t p = 0; p < c.added[i]; p++)
        {
          EXPECT_EQ(contour->Get(p)->type, GRPANCHORPOINT_CONTROL) << c.name;
          EXPECT_EQ(contour->Get(p)->point.x, (float)i) << c.name;
          EXPECT_EQ(contour->Get(p)->point.y, (float)p) << c.name;
        }
      }
      EXPECT_EQ(shape->data[c.asked.size()]->Get(0)->point.x, 7.0f) << c.name;
      if (round % 2 == 1)
      {
        // Emptied, the shape takes contours again (and a new block).
        shape->Clear();
        EXPECT_EQ(shape->size, 0u) << c.name;
        EXPECT_EQ(shape->ReserveContours(1, 2), true) << c.name;
        shape->AddContour(2)->AddPoint2D(GRPANCHORPOINT_LINE, 1.0f, 2.0f);
        // The shape's own AddPoint appends to its last contour, so there is still one contour, now
        // with 2 points.
        shape->AddPoint(3.0f, 4.0f, 0.0f);
        ASSERT_EQ(shape->size, 1u) << c.name;
        EXPECT_EQ(shape->data[0]->GetCount(), 2u) << c.name;
      }
      delete shape;
    }
  }
}
