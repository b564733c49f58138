/*
 * Cuts a line of FBX text into values and turns their characters into numbers. Split returns views
 * into the caller's text, so that text must outlive them. ReadNumber and ReadInteger scan from a
 * cursor and move it only after finding a digit, which lets a caller tell a written 0 from no
 * number. ReadKnown builds on ReadInteger and accepts a text only when it is consumed whole and
 * lies in the range.
 */
#include "import/fbxfields.h"

#include <cmath> // pow

namespace FBXFIELDS
{
std::vector<std::string_view> Split(std::string_view text)
{
  std::vector<std::string_view> fields;
  size_t start = 0;
  bool quoted = false;
  // Runs one step past the last character so that the end closes the last field as a comma would:
  // "a," gives two fields, and an empty text gives one empty field.
  for (size_t i = 0; i <= text.size(); i++)
  {
    if (i < text.size() && text[i] == '"')
      quoted = !quoted;
    if (i < text.size() && (quoted || text[i] != ','))
      continue;
    std::string_view field = Trim(text.substr(start, i - start));
    // The size check keeps a lone quote from serving as both opening and closing one; it falls to
    // the next branch and leaves an empty field.
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
      field = field.substr(1, field.size() - 2);
    else if (!field.empty() && field.front() == '"')
      field.remove_prefix(1);
    fields.push_back(field);
    start = i + 1;
  }
  return fields;
}

GRPSTRING Unquoted(const char16_t* units)
{
  std::u16string kept;
  for (const char16_t* c = units; c && *c; c++)
    if (*c != u'"')
      kept.push_back(*c);
  return GRPSTRING(kept.c_str());
}

double ReadNumber(const char*& at, const char* end)
{
  const char* i = at;
  bool negative = i < end && *i == '-';
  if (i < end && (*i == '-' || *i == '+'))
    i++;
  const char* digits = i;
  double mantissa = 0;
  for (; i < end && (unsigned)(*i - '0') < 10; i++)
    mantissa = mantissa * 10 + (*i - '0');
  bool whole = i > digits;
  if (i < end && *i == '.')
  {
    const char* fraction = ++i;
    double scale = 0.1;
    for (; i < end && (unsigned)(*i - '0') < 10; i++, scale /= 10)
      mantissa += (*i - '0') * scale;
    whole = whole || i > fraction;
  }
  if (!whole)
    return 0.0;
  if (i < end && (*i == 'e' || *i == 'E'))
  {
    i++;
    bool down = i < end && *i == '-';
    if (i < end && (*i == '-' || *i == '+'))
      i++;
    int exponent = 0;
    // The clamp acts before a digit is added, so "999" still leaves the loop as 999 and needs the
    // check after it to become 308.
    for (; i < end && (unsigned)(*i - '0') < 10; i++)
      exponent = exponent < 308 ? exponent * 10 + (*i - '0') : 308;
    if (exponent > 308)
      exponent = 308;
    if (exponent)
    {
      // With the exponent at most 308, the power stays finite in a double.
      double power = std::pow(10.0, exponent);
      mantissa = down ? mantissa / power : mantissa * power;
    }
  }
  at = i;
  return negative ? -mantissa : mantissa;
}

int64_t ReadInteger(const char*& at, const char* end)
{
  const char* i = at;
  bool negative = i < end && *i == '-';
  if (i < end && (*i == '-' || *i == '+'))
    i++;
  const char* digits = i;
  uint64_t value = 0;
  for (; i < end && (unsigned)(*i - '0') < 10; i++)
    value = value * 10 + (uint64_t)(*i - '0');
  if (i == digits)
    return 0;
  at = i;
  // Negating while unsigned lets the lowest 64-bit value through, whose magnitude no int64_t
  // holds.
  return negative ? (int64_t)(0 - value) : (int64_t)value;
}

bool ReadKnown(std::string_view text, RANGE range, int64_t& out)
{
  text = Trim(text);
  const char* at = text.data();
  const char* end = at + text.size();
  const char* digits = at + (at < end && (*at == '-' || *at == '+'));
  // More digits than any range holds would wrap round.
  if (end - digits > 18)
    return false;
  int64_t value = ReadInteger(at, end);
  // Text left over, as the ".5" of "1.5" or a sign without digits, keeps at from reaching end; at
  // == digits catches the empty text.
  if (at != end || at == digits || value < range.low || value > range.high)
    return false;
  out = value;
  return true;
}
} // namespace FBXFIELDS
