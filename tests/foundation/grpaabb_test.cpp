/*
 * Checks what Update derives from a box's corners and which fields a copy takes over.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/grpaabb.h"

TEST(GRPAABB, Update)
{
  GRPAABB box;
  box.min = GRPPOINT(-1, -2, -3);
  box.max = GRPPOINT(1, 2, 2);
  box.Update();
  EXPECT_EQ(box.size[0], 2.0f);
  EXPECT_EQ(box.size[1], 4.0f);
  EXPECT_EQ(box.size[2], 5.0f);
  // The length of min, the corner farther from the origin: 1 + 4 + 9 = 14, not half the diagonal.
  EXPECT_FLOAT_EQ(box.GetRadius(), std::sqrt(14.0f));
  // Bounds are inclusive: x lies on max and y on min.
  EXPECT_TRUE(box.IsInside(1, -2, 0));
  EXPECT_FALSE(box.IsInside(0, 0, 2.5f));
}

TEST(GRPAABB, CopyKeepsSomeExtents)
{
  GRPAABB box;
  for (int i = 0; i < 22; i++)
    box.extents[i] = (float)(i + 1);
  box.radius = 3;
  box.tag = 9;
  box.size[3] = 4;
  GRPAABB copy(box);
  for (int i = 0; i < 22; i++)
  {
    bool kept = i < 15 || i == 21; // e1..e15 and e22
    EXPECT_EQ(copy.extents[i], kept ? (float)(i + 1) : 0.0f) << "e" << i + 1;
  }
  EXPECT_EQ(copy.radius, 0.0f);
  EXPECT_EQ(copy.tag, 9u);
  EXPECT_EQ(copy.size[3], 4.0f);
}
