// Colours as CSS writes them, checked against Debian's webcolors tables.
#include <cstdio> // popen
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "ui/grpwidgetstyleclass.h"

namespace
{
// name -> "#rrggbb" of webcolors' CSS3 map, read through the system Python.
std::map<std::string, std::string> ReadWebColors()
{
  std::map<std::string, std::string> names;
  // A real newline ends the import, since Python takes no for statement after a semicolon on the
  // same line. Each printed line is a name, a blank and a hex value, which is the pair fscanf
  // reads below.
  FILE* pipe = popen("/usr/bin/python3 -c \"import webcolors\n"
                     "for n, h in sorted(webcolors.CSS3_NAMES_TO_HEX.items()): print(n, h)\"",
                     "r");
  if (!pipe)
    return names;
  char name[64];
  char hex[16];
  // The widths leave one byte of each buffer for the terminating zero. Reading stops at the end of
  // the output, so a script that printed nothing gives an empty map.
  while (fscanf(pipe, "%63s %15s", name, hex) == 2)
    names[name] = hex;
  pclose(pipe);
  return names;
}

void ExpectColor(const GRPCOLOR& expected, const GRPCOLOR& actual, const std::string& text)
{
  EXPECT_NEAR(expected.GetRed(), actual.GetRed(), 1e-6) << text;
  EXPECT_NEAR(expected.GetGreen(), actual.GetGreen(), 1e-6) << text;
  EXPECT_NEAR(expected.GetBlue(), actual.GetBlue(), 1e-6) << text;
  EXPECT_NEAR(expected.GetAlpha(), actual.GetAlpha(), 1e-6) << text;
}
} // namespace

TEST(COLORS, EveryNamedColourEqualsTheIndependentTable)
{
  std::map<std::string, std::string> names = ReadWebColors();
  // Stops here on a short or empty map; the loop below would otherwise pass with almost nothing
  // compared.
  ASSERT_EQ(147u, names.size()) << "python3-webcolors is needed";
  // CSS Color Level 4 adds the one name webcolors 1.11 lacks.
  names["rebeccapurple"] = "#663399";
  for (const auto& entry : names)
    ExpectColor(ParseColor(entry.second), ParseColor(entry.first), entry.first);
}

TEST(COLORS, EveryFormGivesTheSameColour)
{
  const GRPCOLOR red(1.0f, 0.0f, 0.0f, 1.0f);
  for (const char* text : {"#ff0000", "#f00", "red", "rgb(255,0,0)", "rgb(255, 0, 0)", "rgba(255,0,0,1)",
                           "rgba(255, 0, 0, 1.0)"})
    ExpectColor(red, ParseColor(text), text);
  // Channels are divided by 255, so 51 gives 0.2, 102 gives 0.4 and 153 gives 0.6, while alpha is
  // already a fraction.
  ExpectColor(GRPCOLOR(0.2f, 0.4f, 0.6f, 0.5f), ParseColor("rgba(51,102,153,0.5)"), "rgba");
  ExpectColor(GRPCOLOR(0.0f, 0x80 / 255.0f, 0.0f, 1.0f), ParseColor("green"), "green");
}

TEST(COLORS, AnythingElseGivesWhite)
{
  const GRPCOLOR white;
  // A known name with a trailing blank is not trimmed into a match, and the rgb and rgba forms
  // need their full number of arguments.
  for (const char* text : {"nosuchcolour", "red ", "#", "#zz", "hsl(0,100%,50%)", "rgb(1,2)", "rgba(1,2,3)", ""})
    ExpectColor(white, ParseColor(text), text);
}
