#ifndef MOPRA_IMPORT_FBXFIELDS_H
#define MOPRA_IMPORT_FBXFIELDS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/grpstring.h"
#include "foundation/kfbxname.h"
#include "import/fbxtext.h"

// Text helpers the parts of the FBX text reader share: values of a line,
// and the conversions between the file's bytes and the texts.
namespace FBXFIELDS
{
inline bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\r';
}

inline std::string_view Trim(std::string_view text)
{
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// The text with an "&quot;" as the '"' it stands for (kept in spare when
// one is there); its count of UTF-16 units.
inline uint32_t Unescape(std::string_view& text, std::string& spare)
{
  if (KFBXNAME::IsEscaped(text))
    text = spare = KFBXNAME::Unescaped(text);
  return text.empty() ? 0 : GRPSTRING::CountUTF8Units((const uint8_t*)text.data(), (int)text.size());
}

// The file's bytes as text, an "&quot;" as the '"' it stands for.
inline GRPSTRING Text(std::string_view text)
{
  std::string unescaped;
  const uint32_t units = Unescape(text, unescaped);
  if (!units)
    return GRPSTRING(u"");
  const uint8_t* bytes = (const uint8_t*)text.data();
  // Room for the units and the terminator alone.
  GRPSTRING result((const char16_t*)nullptr);
  result.AdjustSize(units + 1);
  result.ConvertFromUTF8(bytes, (int)text.size());
  return result;
}

// ASCII of the terminated units; other characters become '?'.
inline std::string Narrow(const char16_t* units)
{
  std::string result;
  for (const char16_t* c = units; c && *c; c++)
    result.push_back(*c < 128 ? (char)*c : '?');
  return result;
}
inline std::string Narrow(const GRPSTRING& text)
{
  return Narrow(text.Get());
}
inline std::string Narrow(const FBXTEXT& text)
{
  return Narrow(text.Get());
}

// Whether Narrow(units) == ascii, without making the narrow copy.
inline bool NarrowEquals(const char16_t* units, std::string_view ascii)
{
  size_t at = 0;
  for (const char16_t* c = units; c && *c; c++, at++)
    if (at == ascii.size() || (*c < 128 ? (char)*c : '?') != ascii[at])
      return false;
  return at == ascii.size();
}

// The comma-separated values after a colon; quotes removed, commas inside
// quotes kept.
std::vector<std::string_view> Split(std::string_view text);

inline std::string_view Field(const std::vector<std::string_view>& fields, size_t index)
{
  return index < fields.size() ? fields[index] : std::string_view();
}

// The terminated units without their '"' characters.
GRPSTRING Unquoted(const char16_t* units);

// One number from at (never past end), at moved past it: sign ('-' or
// '+'), digits, '.', digits, 'e' or 'E', sign, digits (the exponent clamped
// to 308). 0, and at unmoved, when no digit is there.
double ReadNumber(const char*& at, const char* end);
// An optional '-' or '+' and decimal digits; 0 when none.
int64_t ReadInteger(const char*& at, const char* end);

// The values the format knows for a whole-number setting.
struct RANGE
{
  int64_t low, high;
};
const RANGE UP_AXIS = {0, 2};           // x, y, z
const RANGE ORIGINAL_UP_AXIS = {-1, 2}; // -1: not known
const RANGE TIME_MODE = {0, 18};        // default mode to 119.88 frames
const RANGE TIME_PROTOCOL = {0, 2};     // SMPTE, frame count, default
const RANGE DECAY_TYPE = {0, 3};        // none, linear, quadratic, cubic
const RANGE LIGHT_TYPE = {0, 2};        // point, directional, spot

// The text as one whole number of the range, blanks around it allowed;
// false for anything else (a fraction, an exponent, another value, other
// text), out untouched.
bool ReadKnown(std::string_view text, RANGE range, int64_t& out);
// Whether a node of this "Visibility" is shown: above 0.
inline bool IsShown(double visibility)
{
  return visibility > 0.0;
}
} // namespace FBXFIELDS

#endif
