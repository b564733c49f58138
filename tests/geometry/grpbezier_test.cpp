/*
 * Checks Bezier evaluation against values worked out by hand: a weighted sum over anchor lists of
 * differing length, a single cubic that keeps its intermediate points, and the splitting and
 * sampling of a flagged spline. SetFromSpline gives ValueAt its anchors, whereas PointAt and
 * Tessellate work on the points passed to them. Tessellate hands back a new spline, which the
 * tests delete.
 */
#include <gtest/gtest.h>

#include "geometry/grpbeziercurve.h"
#include "geometry/grpbezierspline.h"
#include "geometry/grpspline.h"
#include "outlinehelpers.h"

namespace
{
// Pairs up a flat run of x, y values at z = 0; an odd value at the end is dropped. The caller
// frees the result with DeleteAnchors.
GRPBEZIERANCHORS* Anchors(std::initializer_list<float> xy)
{
  GRPBEZIERANCHORS* list = new GRPBEZIERANCHORS();
  const float* v = xy.begin();
  for (size_t i = 0; i + 1 < xy.size(); i += 2)
    list->Add(new GRPPOINT(v[i], v[i + 1], 0));
  return list;
}

// The points go first, while the list can still reach them.
void DeleteAnchors(GRPBEZIERANCHORS* list)
{
  list->DeleteContents();
  delete list;
}
} // namespace

TEST(GrpBezier, BernsteinEvaluation)
{
  struct CASE
  {
    std::initializer_list<float> xy;
    float t, x, y;
  };
  // At t = 0.5 a quadratic weighs its points 1/4, 1/2, 1/4, so the second row has x = 0.5 * 1 +
  // 0.25 * 2 = 1. The rows at t = 0 and t = 1 must land on the end points.
  const CASE cases[] = {
    {{0, 0, 2, 4}, 0.5f, 1, 2},
    {{0, 0, 1, 2, 2, 0}, 0.5f, 1, 1},
    {{0, 3, 1, 2, 2, 0}, 0.0f, 0, 3},
    {{0, 3, 1, 2, 2, 0}, 1.0f, 2, 0},
  };
  GRPBEZIERSPLINE bezier;
  for (const CASE& c : cases)
  {
    GRPBEZIERANCHORS* list = Anchors(c.xy);
    GRPPOINT p;
    bezier.PointAt(&p, list, c.t);
    EXPECT_FLOAT_EQ(p.x, c.x);
    EXPECT_FLOAT_EQ(p.y, c.y);
    EXPECT_EQ(p.z, 0.0f);
    DeleteAnchors(list);
  }
  // Starts away from zero, so the check shows that a null list clears the point.
  GRPPOINT zero(5, 5, 5);
  bezier.PointAt(&zero, nullptr, 0.5f);
  EXPECT_EQ(zero.x, 0.0f);
  EXPECT_EQ(bezier.ValueAt(0.5f), 0.0f);

  EXPECT_FLOAT_EQ(GRPBEZIERSPLINE::Binomial(3, 1), 3.0f);
  EXPECT_FLOAT_EQ(GRPBEZIERSPLINE::Binomial(4, 2), 6.0f);
  EXPECT_FLOAT_EQ(GRPBEZIERSPLINE::Binomial(1, 0), 1.0f);
  EXPECT_FLOAT_EQ(GRPBEZIERSPLINE::Factorial(4), 24.0f);
}

TEST(GrpBezier, CurveKeepsItsIntermediates)
{
  GRPBEZIERCURVE curve;
  curve.SetControlPoints(GRPPOINT(0, 0, 0), GRPPOINT(0, 1, 0), GRPPOINT(1, 1, 0), GRPPOINT(1, 0, 0));
  GRPPOINT p;
  curve.Evaluate(&p, 0.5f);
  EXPECT_FLOAT_EQ(p.x, 0.5f);
  EXPECT_FLOAT_EQ(p.y, 0.75f);
  // At t = 0.5 each of these is a midpoint: P012 lies between P01 (0, 0.5) and P12 (0.5, 1), at
  // (0.25, 0.75).
  EXPECT_TRUE(SamePoint(&curve.P01, 0, 0.5f));
  EXPECT_TRUE(SamePoint(&curve.P12, 0.5f, 1));
  EXPECT_TRUE(SamePoint(&curve.P23, 1, 0.5f));
  EXPECT_TRUE(SamePoint(&curve.P012, 0.25f, 0.75f));
  EXPECT_TRUE(SamePoint(&curve.P123, 0.75f, 0.75f));
  EXPECT_FLOAT_EQ(curve.ValueAt(0.5f), 0.75f);
  GRPPOINT direct;
  curve.PointAtDirect(&direct, 0.5f);
  EXPECT_TRUE(SamePoint(&direct, 0.5f, 0.75f));
}

TEST(GrpBezier, AnchorListsAndTessellation)
{
  GRPSPLINE contour;
  const float xy[6][2] = {{0, 0}, {1, 2}, {2, 2}, {3, 0}, {4, -2}, {5, 0}};
  // A cubic flag starts a new list, and its point also closes the list before it: points 0-3 give
  // four anchors, points 3-5 give three.
  for (int i = 0; i < 6; i++)
    contour.AddPoint(i == 0 || i == 3 ? GRPANCHORPOINT_CUBIC : GRPANCHORPOINT_LINE, GRPPOINT(xy[i][0], xy[i][1], 0));
  GRPBEZIERSPLINE bezier;
  bezier.SetFromSpline(&contour);
  ASSERT_EQ(bezier.GetAnchors()->size, 2u);
  EXPECT_EQ(bezier.GetAnchors()->data[0]->size, 4u);
  EXPECT_EQ(bezier.GetAnchors()->data[1]->size, 3u);
  EXPECT_EQ(bezier.GetAnchors()->data[1]->data[0]->x, 3.0f);
  EXPECT_EQ(bezier.GetCurrent(), bezier.GetAnchors()->data[0]);
  EXPECT_FLOAT_EQ(bezier.ValueAt(0), 0.0f);

  struct SAMPLES
  {
    int samples;
    uint32_t points;
  };
  const SAMPLES table[] = {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {8, 8}, {10, 10}, {11, 11}, {16, 16}, {20, 20}};
  GRPSPLINE segment;
  segment.AddPoint(GRPANCHORPOINT_CUBIC, GRPPOINT(0, 0, 0));
  segment.AddPoint(GRPANCHORPOINT_LINE, GRPPOINT(1, 2, 0));
  segment.AddPoint(GRPANCHORPOINT_LINE, GRPPOINT(2, 2, 0));
  segment.AddPoint(GRPANCHORPOINT_LINE, GRPPOINT(3, 0, 0));
  for (const SAMPLES& s : table)
  {
    GRPSPLINE* line = bezier.Tessellate(&segment, s.samples);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetCount(), s.points) << s.samples;
    EXPECT_TRUE(SamePoint(&line->Get(0)->point, 0, 0)) << s.samples;
    if ((uint32_t)s.samples == s.points)
    {
      EXPECT_TRUE(SamePoint(&line->Get(line->GetCount() - 1)->point, 3, 0, 0, 1e-4f)) << s.samples;
    }
    EXPECT_EQ(line->curveSteps, 1);
    delete line;
  }
  EXPECT_EQ(bezier.ValueAtDirect(0.0f), 0.0f);
}

TEST(GrpBezier, TessellationSamplesEvenlyToTheEnd)
{
  // Controls (0,0) (1,2) (2,2) (3,0): B(t) = (3t, 6t(1 - t)). N samples give
  // N points at t = i / (N - 1); fewer than 2 give the two ends.
  GRPSPLINE segment;
  segment.AddPoint(GRPANCHORPOINT_CUBIC, GRPPOINT(0, 0, 0));
  segment.AddPoint(GRPANCHORPOINT_LINE, GRPPOINT(1, 2, 0));
  segment.AddPoint(GRPANCHORPOINT_LINE, GRPPOINT(2, 2, 0));
  segment.AddPoint(GRPANCHORPOINT_LINE, GRPPOINT(3, 0, 0));
  GRPBEZIERSPLINE bezier;
  for (int samples = -1; samples <= 64; samples++)
  {
    GRPSPLINE* line = bezier.Tessellate(&segment, samples);
    ASSERT_NE(line, nullptr);
    // With n at least 2, the division by n - 1 below is never by zero. For 5 samples, point 2 has
    // t = 0.5 and lies at (1.5, 1.5).
    int n = samples < 2 ? 2 : samples;
    ASSERT_EQ(line->GetCount(), (uint32_t)n) << samples;
    for (int i = 0; i < n; i++)
    {
      double t = (double)i / (n - 1);
      EXPECT_TRUE(SamePoint(&line->Get(i)->point, (float)(3 * t), (float)(6 * t * (1 - t)), 0, 1e-4f))
          << samples << " samples, point " << i;
    }
    delete line;
  }
}
