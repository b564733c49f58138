#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "foundation/grpcolor.h"

namespace
{
const float B128 = 128.0f / 255.0f;

struct CASE
{
  std::string text;
  bool ok;
  float r, g, b, a; // expected values; NaN = the start value kept
  const char* name; // expected name; null = unchanged (empty)
};

void Check(const CASE& c)
{
  GRPCOLOR color(0.1f, 0.2f, 0.3f, 0.4f);
  EXPECT_EQ(color.SetFromText(c.text.c_str()), c.ok) << c.text;
  const float start[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  const float expected[4] = {c.r, c.g, c.b, c.a};
  const float got[4] = {color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha()};
  for (int i = 0; i < 4; i++)
    EXPECT_NEAR(got[i], std::isnan(expected[i]) ? start[i] : expected[i], 1e-5f) << c.text << " component " << i;
  EXPECT_EQ(color.GetName(), c.name ? c.name : "") << c.text;
}
} // namespace

TEST(GRPCOLOR, SetFromText)
{
  const float K = std::numeric_limits<float>::quiet_NaN(); // kept
  const CASE cases[] = {
      {"", false, K, K, K, K, nullptr},
      {"#ff8000", true, 1, B128, 0, 1, nullptr},
      {"#ff80", false, K, K, K, K, nullptr},
      {"#fff", false, K, K, K, K, nullptr}, // the three-digit form is not understood
      {"#zz0000", false, K, K, K, K, nullptr},
      {"rgba(1,0.5,0,0.25)", true, 1, 0.5f, 0, 0.25f, nullptr},
      {"rgba(1,0.5)", false, K, K, K, K, nullptr}, // a failure changes nothing
      {"rgba(2,-1,0,9)", true, 2, -1, 0, 9, nullptr},  // not clamped
      {"8bit(255,128,0,255)", true, 1, B128, 0, 1, nullptr},
      {"8bit(255,128,0)", false, K, K, K, K, nullptr},
      {"css(#00ff00)", true, 0, 1, 0, 1, nullptr},
      {"css(#0f0)", false, K, K, K, K, nullptr},
      {"percent(100%,50%,0%,100%)", true, 1, 0.5f, 0, 1, nullptr},
      {"percent(100,50,0,100)", false, K, K, K, K, nullptr},
      {"hsla(0,0,0,0)", false, K, K, K, K, nullptr},
      {"Grey", true, 0.5f, 0.5f, 0.5f, 1, "Grey"},
      {"YELLOW", true, 0.905f, 0.874f, 0.431f, 1, "YELLOW"},
      {"orange", true, 0.98f, 0.56f, 0, 1, "orange"},
      {"navy", true, 0, 0, 0, 0, "navy"}, // only the ten short names are known
      {"0.2 0.4 0.6 0.8", true, 0.2f, 0.4f, 0.6f, 0.8f, "0.2 0.4 0.6 0.8"},
      {"0.5 0.25", true, 0.5f, 0.25f, 0, 0, "0.5 0.25"},
      {"RGBA(1,0,0,1)", true, 0, 0, 0, 0, "RGBA(1,0,0,1)"}, // the word is case-sensitive
      {"(1,2,3,4)", true, K, K, K, K, "(1,2,3,4)"},         // no word before the parenthesis
      {"'red'", true, K, K, K, K, "'red'"},
  };
  for (const CASE& c : cases)
    Check(c);

  GRPCOLOR untouched(0.1f, 0.2f, 0.3f, 0.4f);
  EXPECT_FALSE(untouched.SetFromText(nullptr));
  EXPECT_EQ(untouched.GetRed(), 0.1f);
}

// The word before the parenthesis goes into a fixed buffer: long words must
// stay inside it (the sanitizer watches) and read as unknown names.
TEST(GRPCOLOR, LongWordsStayInTheBuffer)
{
  const CASE cases[] = {
      {std::string(200, 'a') + "(1,2,3,4)", true, 0, 0, 0, 0, nullptr},
      {std::string(201, 'a') + "(1,2,3,4)", true, 0, 0, 0, 0, nullptr},
      {std::string(202, 'a') + "(1,2,3,4)", true, 0, 0, 0, 0, nullptr},
      {std::string(100000, 'x'), true, 0, 0, 0, 0, nullptr},
      {"rgba" + std::string(300, ' ') + "(1,1,1,1)", true, 0, 0, 0, 0, nullptr},
      {std::string(5000, 'e') + "'", true, 0, 0, 0, 0, nullptr},
  };
  for (CASE c : cases)
  {
    c.name = c.text.c_str(); // the name is the whole text
    Check(c);
  }
}

TEST(GRPCOLOR, CopiesNamesAndText)
{
  GRPCOLOR named("Grey");
  EXPECT_EQ(named.GetName(), "Grey");
  GRPCOLOR copy(named);
  EXPECT_EQ(copy.GetName(), ""); // the copy constructor drops the name
  EXPECT_EQ(copy, named);
  GRPCOLOR assigned;
  assigned = named;
  EXPECT_EQ(assigned.GetName(), "Grey");

  GRPCOLOR half = GRPCOLOR(1.0f, 0.5f, 0.0f, 1.0f) * 0.5f;
  EXPECT_FLOAT_EQ(half.GetAlpha(), 0.5f);
  EXPECT_EQ(GRPCOLOR().GetBlue(), 1.0f);
  EXPECT_EQ(GRPCOLOR(GRPVECTOR(0.1f, 0.2f, 0.3f, 0.4f)).GetAlpha(), 0.4f);

  EXPECT_EQ(GRPCOLOR("8bit(255,128,0,255)").ToString(), "rgba(255,128,0,255)");
  EXPECT_EQ(GRPCOLOR(0.999f, 0.0f, -0.5f, 1.0f).ToString(), "rgba(254,0,-127,255)");
  float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(GRPCOLOR(1e30f, nan, -1e30f, 0.0f).ToString(), "rgba(2147483647,0,-2147483648,0)");
}
