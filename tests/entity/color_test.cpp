/*
 * Checks the colour's default, its parsing from text and its interpolation.
 */
#include <gtest/gtest.h>

#include "entity/mopracolor.h"

TEST(Color, DefaultIsOpaqueBlack)
{
  MOPRA::COLOR c;
  EXPECT_EQ(c.GetRed(), 0.0f);
  EXPECT_EQ(c.GetAlpha(), 1.0f);
}

// Components are stored one by one until one fails to parse, and the rest keep their old 9:
// "rgba(1;2,3,4)" sets red, then stops at the semicolon. Values outside 0..1 are kept as read.
TEST(Color, FromText)
{
  struct CASE
  {
    const char* text;
    float r, g, b, a; // from (9, 9, 9, 9)
  } cases[] = {
    {"rgba(1,0.5,0,1)", 1, 0.5f, 0, 1},
    {"rgba(1,0.5)", 1, 0.5f, 9, 9},
    {"rgba( 0.25, +0.5,1e-1,2)", 0.25f, 0.5f, 0.1f, 2},
    {"rgb(1,1,1)", 9, 9, 9, 9},
    {"", 9, 9, 9, 9},
    {"rgba(", 9, 9, 9, 9},
    {"rgba(1;2,3,4)", 1, 9, 9, 9},
    {"rgba(-1,x,3,4)", -1, 9, 9, 9},
  };
  for (const CASE& c : cases)
  {
    MOPRA::COLOR color(9, 9, 9, 9);
    MOPRA::COLOR read = color.FromText(c.text);
    EXPECT_FLOAT_EQ(color.GetRed(), c.r) << c.text;
    EXPECT_FLOAT_EQ(color.GetGreen(), c.g) << c.text;
    EXPECT_FLOAT_EQ(color.GetBlue(), c.b) << c.text;
    EXPECT_FLOAT_EQ(color.GetAlpha(), c.a) << c.text;
    EXPECT_FLOAT_EQ(read.GetRed(), c.r) << c.text;
  }
}

// The factor is not limited to 0..1: at t = 2 green is 0.5 + 2 x 0.5 = 1.5 and blue 1 - 2 = -1.
// Alpha comes out as 1 whatever the inputs hold.
TEST(Color, LerpIgnoresBothAlphas)
{
  MOPRA::COLOR a(0, 0.5f, 1, 0.2f), b(1, 1, 0, 0.3f);
  struct CASE
  {
    float t, r, g, bl;
  } cases[] = {{0, 0, 0.5f, 1}, {1, 1, 1, 0}, {0.5f, 0.5f, 0.75f, 0.5f}, {2, 2, 1.5f, -1}, {-1, -1, 0, 2}};
  for (const CASE& c : cases)
  {
    MOPRA::COLOR m = a.Lerp(b, c.t);
    EXPECT_FLOAT_EQ(m.GetRed(), c.r) << c.t;
    EXPECT_FLOAT_EQ(m.GetGreen(), c.g) << c.t;
    EXPECT_FLOAT_EQ(m.GetBlue(), c.bl) << c.t;
    EXPECT_FLOAT_EQ(m.GetAlpha(), 1.0f) << c.t;
  }
}
