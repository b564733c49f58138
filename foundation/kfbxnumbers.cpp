#include "foundation/kfbxnumbers.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "foundation/kcnumber.h"
#include "foundation/kfbxtypes.h"

namespace
{
bool IsNumberCharacter(char c)
{
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

// Whether the text starts with the word, whatever its case.
bool StartsWithWord(std::string_view text, std::string_view word)
{
  if (text.size() < word.size())
    return false;
  for (size_t i = 0; i < word.size(); i++)
    if ((text[i] | 0x20) != word[i])
      return false;
  return true;
}

// Whether the text starts as a number does: a sign, then a digit, a point
// and a digit, or a word for a value no float holds ("nan", "inf").
bool LooksLikeNumber(std::string_view text)
{
  if (!text.empty() && (text[0] == '-' || text[0] == '+'))
    text.remove_prefix(1);
  if (text.empty())
    return false;
  if (IsDigit(text[0]) || (text[0] == '.' && text.size() > 1 && IsDigit(text[1])))
    return true;
  return StartsWithWord(text, "nan") || StartsWithWord(text, "inf");
}

// Whether the text, blanks around it aside, is an optional sign and
// decimal digits whose magnitude is at most most (one more when negative);
// negative tells the sign written, whatever the answer.
bool ReadWhole(std::string_view text, uint64_t most, bool& negative, uint64_t& magnitude)
{
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+'))
    text.remove_prefix(1);
  // The least integer's magnitude is one past the greatest.
  if (negative)
    most++;
  magnitude = 0;
  for (char c : text)
  {
    if (!IsDigit(c) || magnitude > (most - (uint64_t)(c - '0')) / 10)
      return false;
    magnitude = magnitude * 10 + (uint64_t)(c - '0');
  }
  return !text.empty();
}

// Whether every value of an array's body ("a: 1,2.5,-3e2", with ';'
// comments) passes the test.
bool EveryValue(std::string_view body, bool (*test)(std::string_view))
{
  // The values follow the colon of "a:"; comments run to the end of their
  // line.
  size_t colon = body.find(':');
  size_t at = colon == std::string_view::npos ? 0 : colon + 1;
  while (at < body.size())
  {
    const char c = body[at];
    if (c == ';')
    {
      size_t end = body.find('\n', at);
      at = end == std::string_view::npos ? body.size() : end;
      continue;
    }
    if (c == ',' || IsBlank(c))
    {
      at++;
      continue;
    }
    size_t end = at;
    while (end < body.size() && body[end] != ',' && body[end] != ';' && !IsBlank(body[end]))
      end++;
    if (!test(body.substr(at, end - at)))
      return false;
    at = end;
  }
  return true;
}
} // namespace

bool KFBXNUMBERS::IsWritten(std::string_view value)
{
  bool digit = false;
  for (char c : value)
  {
    if (!IsNumberCharacter(c))
      return false;
    digit = digit || IsDigit(c);
  }
  return digit;
}

bool KFBXNUMBERS::AreWritten(std::string_view body)
{
  return EveryValue(body, IsWritten);
}

bool KFBXNUMBERS::IsWhole(std::string_view text)
{
  bool negative = false;
  uint64_t magnitude = 0;
  return ReadWhole(text, INT64_MAX, negative, magnitude);
}

int32_t KFBXNUMBERS::Index(std::string_view text)
{
  bool negative = false;
  uint64_t magnitude = 0;
  if (!ReadWhole(text, INT32_MAX, negative, magnitude))
    return negative ? NO_INDEX_CLOSING : NO_INDEX;
  return negative ? (int32_t)-(int64_t)magnitude : (int32_t)magnitude;
}

bool KFBXNUMBERS::AreWhole(std::string_view body)
{
  return EveryValue(body, IsWhole);
}

bool KFBXNUMBERS::IsHeld(double value)
{
  return std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

bool KFBXNUMBERS::AreHeld(const double* values, size_t count)
{
  for (size_t i = 0; i < count; i++)
    if (!IsHeld(values[i]))
      return false;
  return true;
}

bool KFBXNUMBERS::Holds(std::string_view text)
{
  if (IsWritten(text))
    return IsHeld(KCNUMBER::Read<double>(std::strtod, std::string(text).c_str()));
  return !LooksLikeNumber(text);
}

bool KFBXNUMBERS::TextHolds(std::string_view text)
{
  return !IsWritten(text) || Holds(text);
}

bool KFBXNUMBERS::ValueHolds(std::string_view type, size_t index, std::string_view text)
{
  // A line without a type (a plain "DeformPercent: 50") has the number
  // the format gives it.
  return type.empty() || index - 4 < KFBXTYPES::NumberValues(type) ? Holds(text) : TextHolds(text);
}

bool KFBXNUMBERS::ArrayHolds(std::string_view body, const double* values, size_t count)
{
  return AreWritten(body) && AreHeld(values, count);
}

std::string_view KFBXNUMBERS::Named(std::string_view name, std::string_view keyword)
{
  if (!name.empty())
    return name;
  if (!keyword.empty() && keyword.back() == ':')
    keyword.remove_suffix(1);
  return keyword;
}

std::string KFBXNUMBERS::LeftOut(std::string_view file, std::string_view object, std::string_view property)
{
  if (!property.empty() && property.back() == ':')
    property.remove_suffix(1);
  return "\"" + std::string(file) + "\": \"" + std::string(object) + "\" has a number no float holds in \"" +
         std::string(property) + "\": it is left out";
}

std::string KFBXNUMBERS::RangeLeftOut(std::string_view file, std::string_view take, std::string_view property)
{
  return "\"" + std::string(file) + "\": take \"" + std::string(take) + "\" has a \"" + std::string(property) +
         "\" that is not a whole number a 64-bit integer holds: its range is left out, the take plays over its keys";
}

std::string KFBXNUMBERS::IdLeftOut(std::string_view file, std::string_view object)
{
  return "\"" + std::string(file) + "\": \"" + std::string(object) +
         "\" has an id that is not a whole number a 64-bit integer holds: it is left out";
}

std::string KFBXNUMBERS::LinksLeftOut(std::string_view file, size_t count)
{
  return LinksLine(file, count, "that is not a whole number a 64-bit integer holds");
}

std::string KFBXNUMBERS::LinksToNoObject(std::string_view file, size_t count)
{
  return LinksLine(file, count, "no object of the file has");
}

std::string KFBXNUMBERS::LinksLine(std::string_view file, size_t count, std::string_view why)
{
  return "\"" + std::string(file) + "\": " + std::to_string(count) + " links naming an id " + std::string(why) +
         " are left out";
}
