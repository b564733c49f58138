#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "foundation/kvar.h"

namespace
{
std::string Utf8(const char16_t* text)
{
  return GRPSTRING(text).ConvertToStdString();
}
} // namespace

TEST(KVAR, Empty)
{
  KVAR empty;
  std::string text;
  EXPECT_TRUE(empty.ToString(text));
  EXPECT_EQ(text, "NULL");
  EXPECT_EQ(empty.GetInt(), 0);
  EXPECT_TRUE(empty.IsNull());
  EXPECT_EQ(empty.GetUTF8Text(), "");
  EXPECT_EQ(Utf8(empty.GetText()), "");
  EXPECT_EQ(empty.GetType(), KVAR::TEXTWIDE);
}

TEST(KVAR, NumberConversions)
{
  struct CASE
  {
    const char* name;
    KVAR value;
    int32_t asInt;
    uint32_t asUInt;
    int64_t asInt64;
    uint64_t asUInt64;
    double asDouble;
    bool asBoolean;
    const char* text;
  } cases[] = {
      {"int32 -5", KVAR().Set((int32_t)-5), -5, 4294967291u, -5, 18446744073709551611ull, -5.0, true, "-5"},
      {"uint32", KVAR().Set((uint32_t)4000000000u), -294967296, 4000000000u, 4000000000, 4000000000u, 4e9, true,
       "4000000000"},
      {"int64 2^32+7", KVAR().Set((int64_t)4294967303LL), 7, 7, 4294967303LL, 4294967303ull, 4294967303.0, true,
       "4294967303"},
      {"uint64 max", KVAR().Set(std::numeric_limits<uint64_t>::max()), -1, 4294967295u, -1,
       std::numeric_limits<uint64_t>::max(), 18446744073709551616.0, true, "18446744073709551615"},
      {"float 2.75", KVAR().Set(2.75f), 2, 2, 2, 2, 2.75, true, "2.75"},
      {"double -0.5", KVAR().Set(-0.5), 0, 0, 0, 0, -0.5, false, "-0.5"},
      {"double past int32", KVAR().Set(1e10), std::numeric_limits<int32_t>::min(), 0, 10000000000LL,
       10000000000ull, 1e10, true, "1e+10"},
      {"8-bit text", KVAR().Set("12abc"), 12, 12, 12, 12, 12.0, false, "12abc"},
      {"wide text true", KVAR(), 0, 0, 0, 0, 0.0, true, "true"},
  };
  cases[8].value.Set(u"true");
  for (CASE& c : cases)
  {
    EXPECT_EQ(c.value.GetInt(), c.asInt) << c.name;
    EXPECT_EQ(c.value.GetUInt(), c.asUInt) << c.name;
    EXPECT_EQ(c.value.GetInt64(), c.asInt64) << c.name;
    EXPECT_EQ(c.value.GetUInt64(), c.asUInt64) << c.name;
    EXPECT_EQ(c.value.GetDouble(), c.asDouble) << c.name;
    EXPECT_EQ(c.value.GetFloat(), (float)c.asDouble) << c.name;
    EXPECT_EQ(c.value.GetBoolean(), c.asBoolean) << c.name;
    EXPECT_EQ(c.value.GetUTF8Text(), c.text) << c.name;
    EXPECT_EQ(c.value.GetWideText().ConvertToStdString(), c.text) << c.name;
  }
}

TEST(KVAR, ToStringAndGetText)
{
  KVAR number;
  number.Set(-5);
  std::string text;
  EXPECT_TRUE(number.ToString(text));
  EXPECT_EQ(text, "-5");

  KVAR real;
  real.Set(2.75f);
  EXPECT_TRUE(real.ToString(text));
  EXPECT_EQ(text, "2.750000");
  EXPECT_EQ(Utf8(real.GetText()), "2.75");
  EXPECT_EQ(real.GetType(), KVAR::TEXTWIDE);
  text = "kept";
  EXPECT_FALSE(real.ToString(text));
  EXPECT_EQ(text, "kept");

  KVAR narrow;
  narrow.Set(std::string("caf\xc3\xa9"));
  EXPECT_TRUE(narrow.ToString(text));
  EXPECT_EQ(narrow.GetType(), KVAR::TEXT8);
  KVAR wide;
  EXPECT_TRUE(wide.Set(GRPSTRING(u"x")));
  EXPECT_FALSE(wide.ToString(text));
  KVAR big;
  big.Set((int64_t)1);
  EXPECT_FALSE(big.ToString(text));
}

TEST(KVAR, Booleans)
{
  const char* texts[] = {"true", "True", "yes", "1"};
  for (const char* t : texts)
  {
    KVAR value;
    value.Set(t);
    EXPECT_EQ(value.GetBoolean(), std::string(t) == "true") << t;
  }
  KVAR two;
  two.Set(2);
  EXPECT_TRUE(two.GetBoolean());
}

TEST(KVAR, Copies)
{
  KVAR accented;
  accented.Set("\xe9"); // one byte, one unit
  KVAR copy(accented);
  EXPECT_EQ(copy.GetType(), KVAR::TEXT8);
  EXPECT_EQ(GRPSTRING::GetSizeOf(copy.GetText()), 1u);
  EXPECT_EQ(copy.GetText()[0], accented.GetText()[0]);

  KVAR number;
  number.Set(3.5);
  KVAR other;
  other = number;
  EXPECT_EQ(other.GetDouble(), 3.5);
  other = other;
  EXPECT_EQ(other.GetType(), KVAR::DOUBLE);
  KVAR wide;
  wide.Set(u"w");
  other = wide;
  EXPECT_EQ(other.GetType(), KVAR::TEXTWIDE);
  KVAR raw;
  const uint8_t bytes[3] = {1, 2, 3};
  EXPECT_TRUE(raw.Set(20, bytes, 3));
  other = raw;
  EXPECT_EQ(other.GetType(), KVAR::EMPTY);
}

TEST(KVAR, RawSetter)
{
  int32_t seven = 7;
  KVAR value;
  EXPECT_TRUE(value.Set(KVAR::INT32, &seven, 4));
  EXPECT_EQ(value.GetInt(), 7);
  EXPECT_EQ(value.GetSize(), 4);
  EXPECT_EQ(memcmp(value.GetData(), &seven, 4), 0);
  EXPECT_TRUE(value.Set(KVAR::EMPTY, nullptr, 0));
  EXPECT_TRUE(value.IsNull());
  EXPECT_EQ(value.GetType(), KVAR::EMPTY);

  // Refused: text codes (their block must be a string object) and blocks
  // smaller than their number type. The variant keeps its value.
  value.Set(9);
  char bytes[64] = {};
  struct CASE
  {
    int code;
    int size;
  } refused[] = {{KVAR::TEXT8, 64}, {KVAR::TEXTWIDE, 64}, {KVAR::INT64, 4}, {KVAR::DOUBLE, 7},
                 {KVAR::INT32, 0},  {KVAR::FLOAT, 2},     {KVAR::UINT32, -1}};
  for (const CASE& c : refused)
  {
    EXPECT_FALSE(value.Set(c.code, bytes, c.size)) << c.code << " " << c.size;
    EXPECT_EQ(value.GetInt(), 9);
  }

  // Any other code holds its bytes and converts as empty.
  EXPECT_TRUE(value.Set(42, bytes, 16));
  EXPECT_EQ(value.GetInt(), 0);
  EXPECT_EQ(value.GetUTF8Text(), "");
  EXPECT_FALSE(value.IsNull());

  // A relabelled block is read as what it really holds.
  KVAR relabelled;
  relabelled.Set(5);
  relabelled.SetType(KVAR::INT64);
  EXPECT_EQ(relabelled.GetInt64(), 0);
  relabelled.SetType(KVAR::TEXT8);
  EXPECT_EQ(relabelled.GetUTF8Text(), "");
  KVAR text;
  text.Set("abc");
  text.SetType(KVAR::DOUBLE);
  EXPECT_EQ(text.GetDouble(), 0.0);
}

TEST(KVAR, Comparisons)
{
  KVAR value;
  value.Set(-3);
  EXPECT_TRUE(value == -3);
  EXPECT_TRUE(value == (uint32_t)0xFFFFFFFD);
  EXPECT_TRUE(value == (uint64_t)0xFFFFFFFFFFFFFFFDull);
  EXPECT_TRUE(value == -3.0f);
  EXPECT_TRUE(value == GRPSTRING(u"-3"));
  EXPECT_EQ(value.GetType(), KVAR::TEXTWIDE);

  KVAR text;
  text.Set(u"abc");
  const char16_t* exact = u"abc";
  char16_t prefix[] = u"ab";
  EXPECT_TRUE(text == exact);
  EXPECT_FALSE(text == (const char16_t*)u"ab");
  EXPECT_FALSE(text == prefix); // the whole text, writable or not
  char16_t whole[] = u"abc";
  EXPECT_TRUE(text == whole);
  EXPECT_TRUE(text == (const char*)"abc");
  char utf8[] = "abc";
  EXPECT_TRUE(text == utf8);
}

TEST(KVAR, DateTimes)
{
  KDATETIME date;
  date.Parse("05/03/2024 10:20:30");
  KVAR value;
  value.Set(date);
  EXPECT_EQ(value.GetType(), KVAR::TEXTWIDE);
  EXPECT_EQ(value.GetUTF8Text(), "05/03/2024 10:20:30");
  KDATETIME back = value.GetDateTime();
  EXPECT_EQ(back, date);
}
