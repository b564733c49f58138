#include <gtest/gtest.h>

#include "geometry/grpobjectbuilder.h"
#include "geometry/grpshape.h"
#include "outlinehelpers.h"

namespace
{
const std::vector<float> OUTER = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
const std::vector<float> HOLE = {4, 4, 6, 4, 6, 6, 4, 6, 4, 4};

void ExpectNumbered(const GRPSPLINE* contour)
{
  for (uint32_t i = 0; i < contour->GetCount(); i++)
    EXPECT_EQ(GRPANCHORPOINT::IndexOf(contour->Get(i)->point), (int32_t)i);
}
} // namespace

TEST(GrpHoleBridging, ParentsAndSeams)
{
  GRPOBJECTBUILDER builder;
  GRPSHAPE* single = MakeShape({OUTER});
  GRPSHAPE* copy = builder.MergeHoles(single);
  ASSERT_EQ(copy->size, 1u);
  EXPECT_EQ(copy->data[0]->GetCount(), 5u);
  EXPECT_NE(copy->data[0], single->data[0]);
  delete copy;
  delete single;

  GRPSHAPE* shape = MakeShape({OUTER, HOLE});
  EXPECT_EQ(GRPOBJECTBUILDER::FindParentContour(0, shape), -1);
  EXPECT_EQ(GRPOBJECTBUILDER::FindParentContour(1, shape), 0);
  EXPECT_EQ(GRPOBJECTBUILDER::FindParentContour(5, shape), 0);
  EXPECT_EQ(GRPOBJECTBUILDER::FindParentContour(0, nullptr), 0);
  GRPANCHORPOINT* outerPoint = nullptr;
  GRPANCHORPOINT* holePoint = GRPOBJECTBUILDER::FindClosestPair(shape->data[1], shape->data[0], &outerPoint);
  ASSERT_NE(holePoint, nullptr);
  ASSERT_NE(outerPoint, nullptr);
  // Every outer corner is as near as (0,0)-(4,4): ties go to the later outer point.
  EXPECT_TRUE(SamePoint(&outerPoint->point, 0, 0));
  EXPECT_EQ(outerPoint, shape->data[0]->Get(4));

  GRPSHAPE* merged = builder.MergeHoles(shape);
  ASSERT_EQ(merged->size, 1u);
  EXPECT_EQ(merged->data[0]->GetCount(), 12u);
  ExpectNumbered(merged->data[0]);
  EXPECT_EQ(shape->size, 2u);
  delete merged;
  delete shape;

  shape = MakeShape({OUTER, {20, 0, 20, 1, 21, 1, 21, 0, 20, 0}});
  merged = builder.MergeHoles(shape);
  EXPECT_EQ(merged->size, 2u);
  delete merged;
  delete shape;
}

// An island in a hole is an outer contour; a hole in that island is not
// lost, nor are the holes of later contours.
TEST(GrpHoleBridging, NestedContours)
{
  GRPOBJECTBUILDER builder;
  GRPSHAPE* shape = MakeShape({
    {0, 0, 0, 10, 10, 10, 10, 0, 0, 0},        // 0 outer
    {1, 1, 9, 1, 9, 9, 1, 9, 1, 1},            // 1 hole of 0
    {3, 3, 3, 7, 7, 7, 7, 3, 3, 3},            // 2 island: outer
    {20, 0, 20, 10, 30, 10, 30, 0, 20, 0},     // 3 outer
    {24, 4, 26, 4, 26, 6, 24, 6, 24, 4},       // 4 hole of 3
  });
  EXPECT_EQ(GRPOBJECTBUILDER::FindParentContour(2, shape), -1);
  GRPSHAPE* merged = builder.MergeHoles(shape);
  ASSERT_EQ(merged->size, 3u);
  EXPECT_EQ(merged->data[0]->GetCount(), 12u);
  EXPECT_EQ(merged->data[1]->GetCount(), 5u);
  EXPECT_EQ(merged->data[2]->GetCount(), 12u);
  delete merged;
  delete shape;

  // Four levels: the innermost contour's parent is the island.
  shape = MakeShape({
    {0, 0, 0, 10, 10, 10, 10, 0, 0, 0},    // 0 outer
    {1, 1, 9, 1, 9, 9, 1, 9, 1, 1},        // 1 hole of 0
    {2, 2, 2, 8, 8, 8, 8, 2, 2, 2},        // 2 island in 1: outer
    {3, 3, 7, 3, 7, 7, 3, 7, 3, 3},        // 3 hole: contained by 0, 1, 2 -> parent 2
    {20, 0, 20, 10, 30, 10, 30, 0, 20, 0}, // 4 outer
    {24, 4, 26, 4, 26, 6, 24, 6, 24, 4},   // 5 hole of 4
  });
  merged = builder.MergeHoles(shape);
  ASSERT_EQ(merged->size, 3u);
  EXPECT_EQ(merged->data[1]->GetCount(), 12u);
  EXPECT_EQ(merged->data[2]->GetCount(), 12u);
  delete merged;
  delete shape;
}

// A hole's parent is the innermost contour holding it, whatever the order
// of the contours: the hole in the island joins the island, and the holes
// of later outer contours still join theirs.
TEST(GrpHoleBridging, HoleJoinsTheInnermostContourHoldingIt)
{
  GRPOBJECTBUILDER builder;
  GRPSHAPE* shape = MakeShape({
    {0, 0, 0, 10, 10, 10, 10, 0, 0, 0},    // 0 outer
    {3, 3, 3, 7, 7, 7, 7, 3, 3, 3},        // 1 in 0 and 2: outer
    {1, 1, 9, 1, 9, 9, 1, 9, 1, 1},        // 2 hole of 0
    {4, 4, 6, 4, 6, 6, 4, 6, 4, 4},        // 3 in 0, 1, 2: parent 1, the innermost
    {20, 0, 20, 10, 30, 10, 30, 0, 20, 0}, // 4 outer
    {24, 4, 26, 4, 26, 6, 24, 6, 24, 4},   // 5 hole of 4
  });
  EXPECT_EQ(GRPOBJECTBUILDER::FindParentContour(1, shape), -1);
  EXPECT_EQ(GRPOBJECTBUILDER::FindParentContour(2, shape), 0);
  EXPECT_EQ(GRPOBJECTBUILDER::FindParentContour(3, shape), 1);
  GRPSHAPE* merged = builder.MergeHoles(shape);
  ASSERT_EQ(merged->size, 3u);
  EXPECT_EQ(merged->data[0]->GetCount(), 12u);
  EXPECT_EQ(merged->data[1]->GetCount(), 12u);
  EXPECT_EQ(merged->data[2]->GetCount(), 12u);
  delete merged;
  delete shape;
}

TEST(GrpFlattening, CurvesBecomeLinePoints)
{
  GRPOBJECTBUILDER builder;
  GRPSPLINE contour;
  const struct
  {
    int32_t type;
    float x, y;
  } records[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 2}, {3, 0, 2}, {0, 1, 0}};
  for (const auto& r : records)
    contour.AddPoint(r.type, GRPPOINT(r.x, r.y, 0));
  contour.link = 77;
  GRPSPLINE* flat = builder.FlattenSpline(&contour, 2);
  ASSERT_NE(flat, nullptr);
  const float expected[5][2] = {{0, 0}, {0, 1}, {0.25f, 1.75f}, {1, 2}, {1, 0}};
  ASSERT_EQ(flat->GetCount(), 5u);
  for (int i = 0; i < 5; i++)
  {
    EXPECT_TRUE(SamePoint(&flat->Get(i)->point, expected[i][0], expected[i][1])) << i;
    EXPECT_EQ(flat->Get(i)->type, GRPANCHORPOINT_LINE);
  }
  EXPECT_EQ(flat->link, 77u);
  EXPECT_EQ(flat->curveSteps, 2);
  delete flat;

  GRPSHAPE shape;
  shape.AddSpline(MakeContour({0, 0, 1, 0}));
  GRPSPLINE* broken = MakeContour({0, 0, 1, 0});
  broken->AddPoint(GRPANCHORPOINT_ANCHOR, GRPPOINT(2, 2, 0));
  EXPECT_EQ(builder.FlattenSpline(broken, 3), nullptr);
  shape.AddSpline(broken);
  GRPSHAPE* flatShape = builder.FlattenShape(&shape, 3);
  EXPECT_EQ(flatShape->size, 1u);
  delete flatShape;

  GRPSPLINE cubic;
  cubic.AddPoint(GRPANCHORPOINT_CUBIC, GRPPOINT(0, 0, 0));
  cubic.AddPoint(GRPANCHORPOINT_CONTROL, GRPPOINT(0, 1, 0));
  cubic.AddPoint(GRPANCHORPOINT_CONTROL, GRPPOINT(1, 1, 0));
  cubic.AddPoint(GRPANCHORPOINT_LINE, GRPPOINT(1, 0, 0));
  flat = builder.FlattenSpline(&cubic, 5);
  ASSERT_EQ(flat->GetCount(), 4u);
  EXPECT_TRUE(SamePoint(&flat->Get(0)->point, 0, 0));
  delete flat;

  GRPSPLINE* curve = GRPOBJECTBUILDER::CreateQuadraticCurve(GRPPOINT(0, 0, 0), GRPPOINT(2, 0, 0), GRPPOINT(1, 2, 0), 4);
  ASSERT_EQ(curve->GetCount(), 5u);
  EXPECT_EQ(curve->curveSteps, 4);
  EXPECT_TRUE(SamePoint(&curve->Get(2)->point, 1, 1));
  delete curve;
}

// A contour is a hole when the whole of it lies in its innermost holder, an
// outer contour running the other way, apart from that contour's other
// holes; every other contour is an outer one.
TEST(GrpHoleBridging, ParentsByNestingAndWinding)
{
  const std::vector<float> square = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};   // clockwise
  const std::vector<float> hole = {4, 4, 6, 4, 6, 6, 4, 6, 4, 4};         // the other way
  const std::vector<float> inner = {4, 4, 4, 6, 6, 6, 6, 4, 4, 4};        // the square's way
  const std::vector<float> across = {8, 4, 8, 6, 12, 6, 12, 4, 8, 4};     // half out of the square
  const std::vector<float> wideHole = {1, 4, 9, 4, 9, 6, 1, 6, 1, 4};     // crosses a hole across
  const std::vector<float> tallHole = {4, 1, 6, 1, 6, 9, 4, 9, 4, 1};
  struct CASE
  {
    const char* name;
    std::vector<std::vector<float>> contours;
    std::vector<int32_t> parents;
    uint32_t merged; // contours after bridging
  };
  const CASE cases[] = {
    {"hole", {square, hole}, {-1, 0}, 1},
    {"hole listed first", {hole, square}, {1, -1}, 1},
    {"same way inside", {square, inner}, {-1, -1}, 2},
    {"overlapping", {square, across}, {-1, -1}, 2},
    {"hole reaching out", {square, {8, 4, 12, 4, 12, 6, 8, 6, 8, 4}}, {-1, -1}, 2},
    {"crossing holes", {square, wideHole, tallHole}, {-1, 0, -1}, 2},
    {"a letter drawn twice", {square, hole, square, hole}, {-1, 2, -1, 0}, 2},
  };
  GRPOBJECTBUILDER builder;
  for (const CASE& c : cases)
  {
    GRPSHAPE* shape = new GRPSHAPE();
    for (const std::vector<float>& xy : c.contours)
      shape->AddSpline(MakeContour(xy));
    for (size_t i = 0; i < c.parents.size(); i++)
      EXPECT_EQ(GRPOBJECTBUILDER::FindParentContour((int32_t)i, shape), c.parents[i]) << c.name << " " << i;
    GRPSHAPE* merged = builder.MergeHoles(shape);
    EXPECT_EQ(merged->size, c.merged) << c.name;
    delete merged;
    delete shape;
  }
}
