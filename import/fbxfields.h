#ifndef MOPRA_IMPORT_FBXFIELDS_H
#define MOPRA_IMPORT_FBXFIELDS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/grpstring.h"

// Text helpers the parts of the FBX text reader share: values of a line,
// and the conversions between the file's bytes and GRPSTRING.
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

inline GRPSTRING Text(std::string_view text)
{
  GRPSTRING result;
  result.ConvertFromUTF8((const uint8_t*)text.data(), (int)text.size());
  return result;
}

// ASCII of the text; other characters become '?'.
inline std::string Narrow(const GRPSTRING& text)
{
  std::string result;
  for (const char16_t* c = text.Get(); c && *c; c++)
    result.push_back(*c < 128 ? (char)*c : '?');
  return result;
}

// The comma-separated values after a colon; quotes removed, commas inside
// quotes kept.
std::vector<std::string_view> Split(std::string_view text);

inline std::string_view Field(const std::vector<std::string_view>& fields, size_t index)
{
  return index < fields.size() ? fields[index] : std::string_view();
}

// The text without its '"' characters.
GRPSTRING Unquoted(const GRPSTRING& text);

// One number from at (never past end), at moved past it: sign ('-' or
// '+'), digits, '.', digits, 'e' or 'E', sign, digits (the exponent clamped
// to 308). 0, and at unmoved, when no digit is there.
double ReadNumber(const char*& at, const char* end);
// An optional '-' or '+' and decimal digits; 0 when none.
int64_t ReadInteger(const char*& at, const char* end);
} // namespace FBXFIELDS

#endif
