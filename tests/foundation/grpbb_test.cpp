/*
 * Checks where the constructors put their arguments and that a copy keeps both corners.
 */
#include <gtest/gtest.h>

#include "foundation/grpbb.h"

TEST(GRPBB, ConstructorPlacesTheValues)
{
  GRPBB element(-1, -1, 1, 1);
  EXPECT_EQ(element.min.x, -1.0f);
  EXPECT_EQ(element.min.z, 0.0f); // z spans 0 to 1
  EXPECT_EQ(element.max.y, 1.0f);
  EXPECT_EQ(element.max.z, 1.0f);

  // Twelve different values show where arguments land: the fifth in size[3], the sixth in
  // extents[0], the ninth in extents[6].
  GRPBB all(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
  EXPECT_EQ(all.size[0], 0.0f);
  EXPECT_EQ(all.size[3], 5.0f);
  const float extents[9] = {6, 7, 8, 0, 0, 11, 9, 10, 12}; // e1..e9
  for (int i = 0; i < 9; i++)
    EXPECT_EQ(all.extents[i], extents[i]) << "e" << i + 1;
  EXPECT_EQ(all.extents[9], 0.0f);
  EXPECT_EQ(all.extra, 0u);
}

TEST(GRPBB, CopyKeepsTheCorners)
{
  GRPBB box(-5, -6, 7, 8, 0, 3);
  // Moved off the constructor's 0, so the copy must take the stored value.
  box.min.z = -2;
  GRPBB copy(box);
  EXPECT_EQ(copy.min.x, -5.0f);
  EXPECT_EQ(copy.min.y, -6.0f);
  EXPECT_EQ(copy.min.z, -2.0f);
  EXPECT_EQ(copy.max.x, 7.0f);
  EXPECT_EQ(copy.max.y, 8.0f);
  EXPECT_EQ(copy.max.z, 1.0f);
  EXPECT_EQ(copy.extents[0], 3.0f);
}
