/*
 * Pins down the behaviour of GRPVECTOR in independent tests, each of which builds its own vectors.
 * One theme is w, a mark beside the coordinates: some operations set it and others leave it alone,
 * so the inputs start with a w that would reveal the difference. The rest covers lengths, angles,
 * text and crossings in the xy plane, where the returned flag and the written point are checked
 * separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "foundation/grpvector.h"

namespace
{
// The coordinates may carry rounding, so they are compared within eps; w is set or kept but not
// computed, so it has to match exactly.
void ExpectVector(const GRPVECTOR& v, float x, float y, float z, float w, float eps = 1e-6f)
{
  EXPECT_NEAR(v.x, x, eps);
  EXPECT_NEAR(v.y, y, eps);
  EXPECT_NEAR(v.z, z, eps);
  EXPECT_EQ(v.w, w);
}
} // namespace

TEST(GRPVECTOR, KindMarkInW)
{
  GRPVECTOR direction(1, 2, 3);
  EXPECT_EQ(direction.w, 0.0f);
  GRPVECTOR copy(direction);
  EXPECT_EQ(copy.w, 1.0f); // copying marks a point
  EXPECT_EQ(GRPVECTOR(GRPPOINT(1, 2, 3)).w, 1.0f);
  EXPECT_EQ(GRPVECTOR().w, 0.0f);

  // A w of 5 is neither the 0 of a direction nor the 1 of a point, so a kept w cannot be mistaken
  // for one that assignment has set.
  GRPVECTOR target(0, 0, 0, 5);
  target = direction; // x, y, z copied, w kept
  ExpectVector(target, 1, 2, 3, 5);
  target = GRPPOINT(4, 5, 6);
  ExpectVector(target, 4, 5, 6, 5);

  // Arithmetic results are directions.
  GRPVECTOR p(1, 1, 1, 1);
  ExpectVector(p + p, 2, 2, 2, 0);
  ExpectVector(p - p, 0, 0, 0, 0);
  ExpectVector(p * 3, 3, 3, 3, 0);
  ExpectVector(p / 2, 0.5f, 0.5f, 0.5f, 0);
  GRPVECTOR q(1, 1, 1, 1);
  q += p;
  EXPECT_EQ(q.w, 0.0f);
  GRPVECTOR r(2, 4, 6, 1);
  r /= 2;
  ExpectVector(r, 1, 2, 3, 1); // w kept
  GRPVECTOR c(0, 0, 0, 7);
  c.Cross(GRPVECTOR_RIGHT, GRPVECTOR_UP);
  ExpectVector(c, 0, 0, 1, 7); // w untouched
  EXPECT_EQ(GRPVECTOR_UP.w, 0.0f);
}

TEST(GRPVECTOR, LengthsAndNormalize)
{
  GRPVECTOR v(3, 0, 4);
  EXPECT_FLOAT_EQ(v.GetLength(), 5.0f);
  EXPECT_FLOAT_EQ(v.GetLengthSquared(), 25.0f);
  EXPECT_FLOAT_EQ(GRPVECTOR::GetDistance(v, GRPVECTOR_ZERO), 5.0f);
  v.Normalize();
  ExpectVector(v, 0.6f, 0, 0.8f, 0);
  // A length of 1e-7 is too short to divide by: Normalize leaves the vector as it was, hence the
  // exact comparison.
  GRPVECTOR tiny(0, 0, 1e-7f);
  tiny.Normalize();
  EXPECT_EQ(tiny.z, 1e-7f);

  GRPVECTOR out;
  GRPVECTOR().GetNormalized(out); // no guard
  EXPECT_FALSE(std::isfinite(out.x));
  EXPECT_FLOAT_EQ(GRPVECTOR::Dot(GRPVECTOR(1, 2, 3), GRPVECTOR(4, 5, 6)), 32.0f);
  ExpectVector(GRPVECTOR::CrossProduct(GRPVECTOR(1, 2, 3), GRPVECTOR(4, 5, 6)), -3, 6, -3, 0);
}

TEST(GRPVECTOR, Angles)
{
  GRPVECTOR v;
  // Angles are in degrees: the first turns from +x towards +z, the second lifts towards +y.
  v.SetFromAngles(90, 0);
  ExpectVector(v, 0, 0, 1, 0);
  v.SetFromAngles(0, 90);
  ExpectVector(v, 0, 1, 0, 0);

  // The result runs from 0 up to 360 rather than turning negative, so a target straight below
  // gives 270, not -90.
  struct CASE
  {
    float bx, by, angle;
  } cases[] = {{1, 0, 0}, {0, 1, 90}, {-1, 0, 180}, {0, -1, 270}, {1, -1, 315}};
  for (const CASE& c : cases)
    EXPECT_NEAR(GRPVECTOR::GetAngle2D(GRPVECTOR_ZERO, GRPVECTOR(c.bx, c.by, 0)), c.angle, 1e-4f) << c.angle;

  GRPVECTOR x(1, 0, 0, 1);
  x.Rotate(90, 0, 0, 2); // the axis need not be unit
  ExpectVector(x, 0, 1, 0, 0);
}

TEST(GRPVECTOR, ToString)
{
  EXPECT_EQ(GRPVECTOR(1, 2, 3).ToString(), "1.000000,2.000000,3.000000");
  EXPECT_EQ(GRPVECTOR(-0.5f, 0, 1e6f).ToString(), "-0.500000,0.000000,1000000.000000");
}

TEST(GRPVECTOR, Lines2DCrossingAxisAlignedSegments)
{
  // A horizontal or vertical segment crossed well inside (1% to 99% of its
  // length) by a steep line: every crossing counts, whatever the rounding
  // of the point on the segment's own line.
  std::mt19937 random(58);
  // The fixed seed repeats the same crossings on each run, and the 1% margin keeps them away from
  // the segment's ends.
  std::uniform_real_distribution<double> place(-100.0, 100.0), along(0.01, 0.99), slant(-3.0, 3.0);
  int misses = 0;
  for (int n = 0; n < 20000; n++)
  {
    double level = place(random), from = place(random), to = place(random), at = from + (to - from) * along(random);
    double lean = slant(random);
    // p3 and p4 lie evenly around the crossing: with at = 25 and lean = 2 they stand at x = 23 and
    // 27, one below and one above level.
    GRPPOINT p1(from, level, 0), p2(to, level, 0), p3(at - lean, level - 1, 0), p4(at + lean, level + 1, 0);
    if (n % 2)
    {
      // The same crossing turned onto a vertical segment.
      for (GRPPOINT* p : {&p1, &p2, &p3, &p4})
        *p = GRPPOINT(p->y, p->x, 0);
    }
    GRPPOINT out;
    // The two ends may round to the same point, and a segment without length has no crossing to
    // count.
    if (p1.x == p2.x && p1.y == p2.y)
      continue;
    misses += GRPVECTOR::IntersectLines2D(&p1, &p2, &p3, &p4, &out) ? 0 : 1;
  }
  EXPECT_EQ(misses, 0);
}

TEST(GRPVECTOR, Lines2D)
{
  GRPPOINT a(0, 0, 0), b(2, 2, 0), c(0, 2, 0), d(2, 0, 0);
  GRPPOINT out(9, 9, 9);
  EXPECT_TRUE(GRPVECTOR::IntersectLines2D(&a, &b, &c, &d, &out));
  EXPECT_FLOAT_EQ(out.x, 1);
  EXPECT_FLOAT_EQ(out.y, 1);

  // Parallel: false, out untouched.
  GRPPOINT e(0, 1, 0), f(2, 3, 0);
  out = GRPPOINT(9, 9, 9);
  EXPECT_FALSE(GRPVECTOR::IntersectLines2D(&a, &b, &e, &f, &out));
  EXPECT_EQ(out.x, 9);

  // The crossing lies beyond p1p2: false, but written.
  GRPPOINT g(0, 0, 0), h(1, 1, 0), i(0, 4, 0), j(4, 0, 0);
  // The lines y = x and x + y = 4 meet at (2,2), past h at (1,1), so a caller must test the result
  // before using out.
  EXPECT_FALSE(GRPVECTOR::IntersectLines2D(&g, &h, &i, &j, &out));
  EXPECT_FLOAT_EQ(out.x, 2);
  EXPECT_FLOAT_EQ(out.y, 2);

  struct CASE
  {
    GRPPOINT p1, q1, p2, q2;
    bool cross;
  } cases[] = {
      {{0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, true},  // proper crossing
      {{0, 0, 0}, {1, 1, 0}, {0, 4, 0}, {4, 0, 0}, false}, // lines cross, segments do not
      {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, true},  // collinear overlap
      {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, false}, // collinear apart
      {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 5, 0}, true},  // touching end point
  };
  for (const CASE& c : cases)
    EXPECT_EQ(GRPVECTOR::SegmentsIntersect2D(&c.p1, &c.q1, &c.p2, &c.q2), c.cross)
        << c.p1.x << "," << c.p1.y << " " << c.p2.x << "," << c.p2.y;

  GRPPOINT p(0, 0, 0), q(1, 1, 0), r1(2, 2, 0), r2(2, 0, 0), r3(0, 2, 0);
  // 0 means collinear, 1 a clockwise turn and 2 a counterclockwise one, with y pointing up.
  EXPECT_EQ(GRPVECTOR::Orientation2D(&p, &q, &r1), 0);
  EXPECT_EQ(GRPVECTOR::Orientation2D(&p, &q, &r2), 1);
  EXPECT_EQ(GRPVECTOR::Orientation2D(&p, &q, &r3), 2);
}
