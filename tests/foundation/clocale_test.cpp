#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "foundation/grpstring.h"
#include "foundation/kformatter.h"
#include "foundation/kjsonnode.h"
#include "foundation/kvar.h"

// Numbers are written and read in the "C" locale ('.' as the decimal point)
// whatever locale the process has set: here one with the decimal comma
// (scripts/deps makes it).
namespace
{
class COMMALOCALE
{
public:
  COMMALOCALE()
  {
    const char* previous = setlocale(LC_NUMERIC, nullptr);
    saved = previous ? previous : "C";
    set = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  }
  ~COMMALOCALE() { setlocale(LC_NUMERIC, saved.c_str()); }
  bool set = false;

private:
  std::string saved;
};

template <class T> std::string Narrow(const char* format, T value)
{
  char text[128];
  KFORMATTER::FormatNarrow(text, sizeof(text), format, value);
  return text;
}
} // namespace

TEST(CLocale, NumbersKeepThePointUnderACommaLocale)
{
  COMMALOCALE comma;
  if (!comma.set)
    GTEST_SKIP() << "the system has no locale de_DE.UTF-8";
  ASSERT_STREQ(localeconv()->decimal_point, ",");
  // Written: printf's own forms, as the C locale gives them.
  EXPECT_EQ(Narrow("%f", 1.5), "1.500000");
  EXPECT_EQ(Narrow("%.2e", 1234.5), "1.23e+03");
  EXPECT_EQ(Narrow("%g", 0.25), "0.25");
  EXPECT_EQ(Narrow("%10.3f|", -2.5), "    -2.500|");
  EXPECT_EQ(Narrow("%Lf", 0.5L), "0.500000");
  EXPECT_EQ(Narrow("%a", 1.5), "0x1.8p+0");
  std::string var;
  ASSERT_TRUE(KVAR().Set(2.5f).ToString(var));
  EXPECT_EQ(var, "2.500000");
  KJSONNODE node;
  node.SetValue(0.75);
  EXPECT_EQ(node.GetValue().View(), "0.750000");
  // Read: "2.5" is two and a half, "1,5" one (as strtod reads it in "C").
  EXPECT_FLOAT_EQ(GRPSTRING(u"2.5").ConvertToFloat(), 2.5f);
  EXPECT_DOUBLE_EQ(GRPSTRING(u"-0.125").ConvertToDouble(), -0.125);
  EXPECT_DOUBLE_EQ(GRPSTRING(u"1,5").ConvertToDouble(), 1.0);
  float f = 0;
  int i = 0;
  EXPECT_EQ(KFORMATTER::ScanWide(u"3.25x7", u"%fx%d", &f, &i), 2);
  EXPECT_FLOAT_EQ(f, 3.25f);
  EXPECT_EQ(i, 7);
}
