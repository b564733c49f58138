/*
 * Pins down which operations on a point carry its data and tail words and which drop them, and
 * what the interpolation helpers return.
 */
#include <gtest/gtest.h>

#include "foundation/grppoint.h"

TEST(GRPPOINT, WordsInConstructionAndArithmetic)
{
  int owner = 0;
  GRPPOINT p(1, 2, 3, &owner);
  // Set after construction so the copy shows the difference: data follows, tail restarts at 0.
  p.tail = 5;
  GRPPOINT copy(p);
  EXPECT_EQ(copy.data, &owner);
  EXPECT_EQ(copy.tail, 0u);
  EXPECT_EQ(copy.z, 3.0f);

  GRPPOINT sum = p + p;
  EXPECT_EQ(sum.data, nullptr);
  EXPECT_EQ(sum.x, 2.0f);
  EXPECT_EQ((p * 2.0).data, nullptr);
  EXPECT_EQ((p / 2.0f).z, 1.5f);

  p += GRPPOINT(1, 1, 1);
  EXPECT_EQ(p.data, &owner); // compound assignments keep both words
  EXPECT_EQ(p.tail, 5u);
  EXPECT_EQ(p.x, 2.0f);
}

TEST(GRPPOINT, Interpolation)
{
  GRPPOINT a(0, 0, 0), b(10, 20, 30);
  GRPPOINT l = GRPPOINT::Lerp(a, b, 0.25f);
  EXPECT_FLOAT_EQ(l.x, 2.5f);
  EXPECT_FLOAT_EQ(l.z, 7.5f);
  GRPPOINT l2 = GRPPOINT::Lerp2D(a, b, 0.5f);
  EXPECT_FLOAT_EQ(l2.y, 10.0f);
  EXPECT_EQ(l2.z, 0.0f);
  // Interpolate takes the weight first, Lerp takes it last: 4 + 0.25 * 4 = 5.
  EXPECT_FLOAT_EQ(GRPPOINT::Interpolate(0.25f, 4.0f, 8.0f), 5.0f);
  EXPECT_FLOAT_EQ(GRPPOINT::Lerp(4.0f, 8.0f, 0.25f), 5.0f);
}
