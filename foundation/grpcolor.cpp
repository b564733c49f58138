/*
 * Holds a colour as four floats and converts it from and to text. SetFromText tries the hash form
 * first, then lets ReadNotation handle words before a parenthesis, and last calls
 * SetFromNameOrNumbers for short names and bare numbers. A refused text leaves the components as
 * they were, since Set runs only after a scan has delivered its full count. The source text is
 * stored in name only when neither the hash form nor a notation applied.
 */
#include "foundation/grpcolor.h"

#include <climits>
#include <cmath>
#include <cstring> // strlen

#include "foundation/grpstring.h"
#include "foundation/kformatter.h"

const GRPCOLOR GRPCOLOR_WHITE(1.0f, 1.0f, 1.0f, 1.0f);
const GRPCOLOR GRPCOLOR_BLACK(0.0f, 0.0f, 0.0f, 1.0f);
const GRPCOLOR GRPCOLOR_GRAY(0.5f, 0.5f, 0.5f, 1.0f);
const GRPCOLOR GRPCOLOR_RED(1.0f, 0.0f, 0.0f, 1.0f);
const GRPCOLOR GRPCOLOR_GREEN(0.0f, 1.0f, 0.0f, 1.0f);
const GRPCOLOR GRPCOLOR_BLUE(0.0f, 0.0f, 1.0f, 1.0f);
const GRPCOLOR GRPCOLOR_YELLOW(0.905f, 0.874f, 0.431f, 1.0f);
const GRPCOLOR GRPCOLOR_PURPLE(0.572f, 0.247f, 0.635f, 1.0f);
const GRPCOLOR GRPCOLOR_PINK(0.98f, 0.56f, 0.933f, 1.0f);
const GRPCOLOR GRPCOLOR_ORANGE(0.98f, 0.56f, 0.0f, 1.0f);

GRPCOLOR::GRPCOLOR()
{
}

GRPCOLOR::GRPCOLOR(float r, float g, float b, float a) : red(r), green(g), blue(b), alpha(a)
{
}

GRPCOLOR::GRPCOLOR(double r, double g, double b, double a)
    : red((float)r), green((float)g), blue((float)b), alpha((float)a)
{
}

GRPCOLOR::GRPCOLOR(const GRPVECTOR& v) : red(v.x), green(v.y), blue(v.z), alpha(v.w)
{
}

GRPCOLOR::GRPCOLOR(const char* text)
{
  // The result is dropped, so after a refused text the colour simply keeps its initial values.
  SetFromText(text);
}

GRPCOLOR::GRPCOLOR(const GRPCOLOR& other)
    : red(other.red), green(other.green), blue(other.blue), alpha(other.alpha)
{
}

GRPCOLOR& GRPCOLOR::operator=(const GRPCOLOR& other)
{
  Set(other.red, other.green, other.blue, other.alpha);
  name = other.name;
  return *this;
}

bool GRPCOLOR::operator==(const GRPCOLOR& other) const
{
  // Exact float comparison; name plays no part.
  return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
}

GRPCOLOR GRPCOLOR::operator*(float factor) const
{
  // Alpha is scaled too and nothing is clamped: (1, 0.5, 0, 1) times 0.5 gives (0.5, 0.25, 0,
  // 0.5).
  return GRPCOLOR(red * factor, green * factor, blue * factor, alpha * factor);
}

void GRPCOLOR::Set(float r, float g, float b, float a)
{
  red = r;
  green = g;
  blue = b;
  alpha = a;
}

void GRPCOLOR::GetRGBA(float& r, float& g, float& b, float& a) const
{
  r = red;
  g = green;
  b = blue;
  a = alpha;
}

namespace
{
// value x 255 truncated; values are not clamped to 0..1, so keep the
// conversion inside the integer range.
int To8Bit(float value)
{
  // Truncation makes 0.5 into 127, from 127.5. The range tests below must precede the cast,
  // because casting an out-of-range double to int is undefined.
  double v = (double)value * 255.0;
  if (!(v > INT_MIN)) // also NaN
    return v != v ? 0 : INT_MIN;
  if (v >= (double)INT_MAX)
    return INT_MAX;
  return (int)v;
}
} // namespace

std::string GRPCOLOR::ToString() const
{
  char text[64];
  KFORMATTER::FormatNarrow(text, sizeof(text), "rgba(%d,%d,%d,%d)", To8Bit(red), To8Bit(green), To8Bit(blue),
                           To8Bit(alpha));
  return text;
}

//----------------------------------------------------------------------------
// Parsing
//----------------------------------------------------------------------------
namespace
{
// The word before the first parenthesis (or apostrophe) is read into a
// buffer of this many units; the scan's width keeps it inside. A longer word
// is cut, which changes nothing: it can equal none of the notation words.
const int WORD_UNITS = 202;
// 201 units and the terminating zero exactly fill WORD_UNITS, so change both numbers together.
const char16_t* const WORD_FORMAT = u"%201[^'(']";

struct SHORTNAME
{
  const char16_t* name;
  const GRPCOLOR* color;
};

// Names must be lower case here, as the text is lowered before the comparison.
const SHORTNAME SHORTNAMES[] = {
    {u"white", &GRPCOLOR_WHITE}, {u"black", &GRPCOLOR_BLACK},   {u"gray", &GRPCOLOR_GRAY},
    {u"grey", &GRPCOLOR_GRAY},   {u"red", &GRPCOLOR_RED},       {u"green", &GRPCOLOR_GREEN},
    {u"blue", &GRPCOLOR_BLUE},   {u"purple", &GRPCOLOR_PURPLE}, {u"pink", &GRPCOLOR_PINK},
    {u"orange", &GRPCOLOR_ORANGE}, {u"yellow", &GRPCOLOR_YELLOW},
};
} // namespace

bool GRPCOLOR::SetFromText(const char* text)
{
  if (!text || !*text)
    return false;
  size_t length = strlen(text);
  GRPSTRING wide;
  wide.ConvertFromUTF8((const uint8_t*)text, length > INT_MAX ? INT_MAX : (int)length);
  // Gives the scans a valid empty string when the converted text has no buffer.
  const char16_t* units = wide.Get() ? wide.Get() : u"";

  if (text[0] == '#')
  {
    unsigned r = 0, g = 0, b = 0;
    // "#ff8000" reads 255, 128, 0 and becomes (1, 0.502, 0) with alpha 1; "#fff" yields fewer than
    // three numbers and is refused.
    if (KFORMATTER::ScanWide(units, u"#%02x%02x%02x", &r, &g, &b) != 3)
      return false;
    Set(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    return true;
  }

  char16_t word[WORD_UNITS];
  if (KFORMATTER::ScanWide(units, WORD_FORMAT, word) != 1)
  {
    // Text starting with a parenthesis or apostrophe has no word: the components stay and just the
    // name is stored.
    name = text;
    return true;
  }
  int notation = ReadNotation(word, units);
  // A recognised word settles the result, so a malformed notation is not tried again as a name or
  // numbers.
  if (notation != NOT_A_NOTATION)
    return notation == UNDERSTOOD;
  SetFromNameOrNumbers(units);
  name = text;
  return true;
}

// The notations named by the word before the parenthesis.
int GRPCOLOR::ReadNotation(const char16_t* word, const char16_t* text)
{
  if (GRPSTRING::Compare(word, u"rgba") == 0)
  {
    float r, g, b, a;
    if (KFORMATTER::ScanWide(text, u"rgba(%f,%f,%f,%f)", &r, &g, &b, &a) != 4)
      return REFUSED;
    // Taken unscaled, unlike the notations below, which divide by 255 or 100.
    Set(r, g, b, a);
    return UNDERSTOOD;
  }
  if (GRPSTRING::Compare(word, u"8bit") == 0)
  {
    int r, g, b, a;
    if (KFORMATTER::ScanWide(text, u"8bit(%d,%d,%d,%d)", &r, &g, &b, &a) != 4)
      return REFUSED;
    Set(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    return UNDERSTOOD;
  }
  if (GRPSTRING::Compare(word, u"css") == 0)
  {
    unsigned r, g, b;
    if (KFORMATTER::ScanWide(text, u"css(#%02x%02x%02x)", &r, &g, &b) != 3)
      return REFUSED;
    Set(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    return UNDERSTOOD;
  }
  if (GRPSTRING::Compare(word, u"percent") == 0)
  {
    int r, g, b, a;
    if (KFORMATTER::ScanWide(text, u"percent(%d%%,%d%%,%d%%,%d%%)", &r, &g, &b, &a) != 4)
      return REFUSED;
    Set(r / 100.0f, g / 100.0f, b / 100.0f, a / 100.0f);
    return UNDERSTOOD;
  }
  if (GRPSTRING::Compare(word, u"hsla") == 0)
    return REFUSED; // not supported
  return NOT_A_NOTATION;
}

// One of the short names in any case, else up to four numbers (missing ones 0).
void GRPCOLOR::SetFromNameOrNumbers(const char16_t* text)
{
  // Lowered in a copy, so the name stored by SetFromText keeps its original case.
  GRPSTRING lower(text);
  lower.ToLowerCase();
  for (const SHORTNAME& s : SHORTNAMES)
    if (lower == s.name)
    {
      Set(s.color->red, s.color->green, s.color->blue, s.color->alpha);
      return;
    }
  // "0.2 0.4" gives (0.2, 0.4, 0, 0), alpha included; an unknown word without numbers gives four
  // zeros.
  float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  lower.Scan(u"%f %f %f %f", &v[0], &v[1], &v[2], &v[3]);
  Set(v[0], v[1], v[2], v[3]);
}
