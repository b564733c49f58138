/*
 * Keeps one number or text in an owned heap block and converts it on the way out. Numbers enter
 * through the raw Set and texts through SetString; both free the old block before making the new
 * one. The type code alone is not enough to read a block, since SetType changes it without
 * touching the block, so GetString and HasBytes test what is really there. GetText, and what is
 * built on it, rewrites a number as wide text in place.
 */
#include "foundation/kvar.h"

#include <cmath>   // isnan
#include <cstdio>  // snprintf
#include <cstring> // memcpy, strlen
#include <limits>
#include <new> // nothrow
#include <type_traits>

#include "foundation/kcnumber.h"

namespace
{
// Bytes of the number kinds; 0 for the others.
int NumberSize(int code)
{
  switch (code)
  {
  case KVAR::INT32:
  case KVAR::UINT32:
  case KVAR::FLOAT: return 4;
  case KVAR::INT64:
  case KVAR::UINT64:
  case KVAR::DOUBLE: return 8;
  default: return 0;
  }
}

// Floating point to integer, truncated toward zero. Out of range (or NaN)
// gives what x86's truncating conversion gives: the "integer indefinite",
// the minimum of a signed type; 0 for an unsigned one.
template <typename T, typename F>
T Truncate(F number)
{
  // The bounds lie one outside the range and are exclusive, so a fraction past the last integer
  // still truncates into it: 2147483647.5 gives the int32 2147483647, while 2147483648.0 gives the
  // minimum. The test must come before the cast, which is undefined for a value that does not fit.
  typedef std::numeric_limits<T> LIMITS;
  long double wide = number;
  if (!std::isnan(number) && wide > (long double)LIMITS::min() - 1 && wide < (long double)LIMITS::max() + 1)
    return (T)number;
  return LIMITS::is_signed ? LIMITS::min() : 0;
}

template <typename T, typename S>
T Cast(S number)
{
  // Integers take the plain cast and wrap: int32 -1 read as uint32 gives 4294967295.
  if constexpr (std::is_floating_point<S>::value && std::is_integral<T>::value)
    return Truncate<T>(number);
  else
    return (T)number;
}
} // namespace

//----------------------------------------------------------------------------
// Construction and the raw block
//----------------------------------------------------------------------------
KVAR::KVAR(const KVAR& other) : KVAR()
{
  *this = other;
}

KVAR::~KVAR()
{
  Clear();
}

KVAR& KVAR::operator=(const KVAR& other)
{
  if (this == &other || value == other.value)
    return *this;
  // Self-assignment has to return above, as this frees the block the getters below would read. A
  // raw block under a code not listed here is not copied: the variant stays empty.
  Clear();
  const GRPSTRING* text = other.GetString();
  switch (other.type)
  {
  case INT32: return Set(other.GetInt());
  case UINT32: return Set(other.GetUInt());
  case INT64: return Set(other.GetInt64());
  case UINT64: return Set(other.GetUInt64());
  case FLOAT: return Set(other.GetFloat());
  case DOUBLE: return Set(other.GetDouble());
  case TEXT8:
  case TEXTWIDE:
    if (text)
      SetString(other.type, *text);
    return *this;
  default: return *this;
  }
}

bool KVAR::Clear()
{
  // isText, not type, picks the delete, since SetType may have changed the code; freeing a
  // GRPSTRING as bytes would skip its destructor.
  if (isText)
    delete (GRPSTRING*)value;
  else
    delete[](uint8_t*) value;
  value = nullptr;
  isText = false;
  type = EMPTY;
  size = 0;
  return true;
}

bool KVAR::Set(int code, const void* data, int bytes)
{
  // NumberSize is 0 for raw codes past 8, so those are refused only for a negative count; INT64
  // with 4 bytes is refused while the old value is still whole.
  if (code == TEXT8 || code == TEXTWIDE || bytes < NumberSize(code) || bytes < 0)
    return false;
  // From here on a failed allocation leaves the variant empty. data must not point into the old
  // block, which is gone before the copy.
  Clear();
  if (code == EMPTY)
    return true;
  // The block starts zeroed, so null data gives a zero value. With bytes 0 no block is made: the
  // code is kept while IsNull stays true.
  if (bytes > 0)
  {
    uint8_t* block = new (std::nothrow) uint8_t[(size_t)bytes]();
    if (!block)
      return false;
    if (data)
      memcpy(block, data, (size_t)bytes);
    value = block;
  }
  type = code;
  size = bytes;
  return true;
}

const GRPSTRING* KVAR::GetString() const
{
  return isText && (type == TEXT8 || type == TEXTWIDE) ? (const GRPSTRING*)value : nullptr;
}

bool KVAR::HasBytes(size_t count) const
{
  return value && !isText && (size_t)size >= count;
}

template <typename T>
T KVAR::Read() const
{
  // Callers check HasBytes first; nothing here tests the block.
  T number;
  memcpy(&number, value, sizeof(T));
  return number;
}

//----------------------------------------------------------------------------
// Setters
//----------------------------------------------------------------------------
template <typename T>
KVAR& KVAR::SetNumber(int code, T number)
{
  Set(code, &number, (int)sizeof(T));
  return *this;
}

KVAR& KVAR::Set(int32_t number) { return SetNumber(INT32, number); }
KVAR& KVAR::Set(uint32_t number) { return SetNumber(UINT32, number); }
KVAR& KVAR::Set(int64_t number) { return SetNumber(INT64, number); }
KVAR& KVAR::Set(uint64_t number) { return SetNumber(UINT64, number); }
KVAR& KVAR::Set(float number) { return SetNumber(FLOAT, number); }
KVAR& KVAR::Set(double number) { return SetNumber(DOUBLE, number); }

bool KVAR::SetString(int code, const GRPSTRING& text)
{
  Clear();
  GRPSTRING* copy = new (std::nothrow) GRPSTRING(text);
  if (!copy)
    return false;
  value = copy;
  isText = true;
  type = code;
  // The size of the object, whatever the length of its text.
  size = (int)sizeof(GRPSTRING);
  return true;
}

KVAR& KVAR::Set(const char* text)
{
  SetString(TEXT8, GRPSTRING(text ? text : ""));
  return *this;
}

KVAR& KVAR::Set(const std::string& text)
{
  SetString(TEXT8, GRPSTRING(text));
  return *this;
}

bool KVAR::Set(const char16_t* text)
{
  return SetString(TEXTWIDE, GRPSTRING(text ? text : u""));
}

bool KVAR::Set(const std::u16string& text)
{
  return SetString(TEXTWIDE, GRPSTRING(text.c_str()));
}

bool KVAR::Set(const GRPSTRING& text)
{
  return SetString(TEXTWIDE, text);
}

KVAR& KVAR::Set(const KDATETIME& date)
{
  KDATETIME copy(date);
  GRPSTRING text;
  SetString(TEXTWIDE, copy.GetText(text));
  return *this;
}

//----------------------------------------------------------------------------
// Getters
//----------------------------------------------------------------------------
template <typename T>
T KVAR::Convert(T (GRPSTRING::*fromText)() const) const
{
  if (const GRPSTRING* text = GetString())
    return (text->*fromText)();
  // HasBytes(0) holds for a raw block under a code such as 9, so the second test is needed:
  // without it that block would reach default and be read as a double.
  if (!HasBytes((size_t)NumberSize(type)) || !NumberSize(type))
    return T();
  switch (type)
  {
  case INT32: return Cast<T>(Read<int32_t>());
  case UINT32: return Cast<T>(Read<uint32_t>());
  case INT64: return Cast<T>(Read<int64_t>());
  case UINT64: return Cast<T>(Read<uint64_t>());
  case FLOAT: return Cast<T>(Read<float>());
  default: return Cast<T>(Read<double>());
  }
}

int32_t KVAR::GetInt() const { return Convert<int>(&GRPSTRING::ConvertToInt); }
uint32_t KVAR::GetUInt() const { return Convert<uint32_t>(&GRPSTRING::ConvertToDWord); }
int64_t KVAR::GetInt64() const { return Convert<int64_t>(&GRPSTRING::ConvertToSQWord); }
uint64_t KVAR::GetUInt64() const { return Convert<uint64_t>(&GRPSTRING::ConvertToQWord); }
float KVAR::GetFloat() const { return Convert<float>(&GRPSTRING::ConvertToFloat); }
double KVAR::GetDouble() const { return Convert<double>(&GRPSTRING::ConvertToDouble); }

bool KVAR::GetBoolean() const
{
  if (const GRPSTRING* text = GetString())
    return *text == u"true";
  // The value is truncated first, so 0.5 is false, while NaN becomes the int32 minimum and is
  // true.
  return GetInt() != 0;
}

//----------------------------------------------------------------------------
// Texts
//----------------------------------------------------------------------------
// The number as GRPSTRING's number writers write it; false when the
// variant holds no number.
bool KVAR::WriteNumber(GRPSTRING& out) const
{
  if (!HasBytes((size_t)NumberSize(type)) || !NumberSize(type))
    return false;
  switch (type)
  {
  case INT32: return out.ConvertFromInt(Read<int32_t>());
  case UINT32: return out.ConvertFromDWord(Read<uint32_t>());
  case INT64: return out.ConvertFromSQWord(Read<int64_t>());
  case UINT64: return out.ConvertFromQWord(Read<uint64_t>());
  case FLOAT: return out.ConvertFromFloat(Read<float>());
  default: return out.ConvertFromDouble(Read<double>());
  }
}

const char16_t* KVAR::GetText()
{
  // The result points into the variant's own block and holds until the next Set or Clear. Even an
  // EMPTY variant becomes a text here, an empty one, and IsNull is then false.
  if (!GetString())
  {
    GRPSTRING text; // the number writers need the default 25 units
    WriteNumber(text);
    SetString(TEXTWIDE, text);
  }
  const GRPSTRING* text = GetString();
  return text && text->Get() ? text->Get() : u"";
}

std::string KVAR::GetUTF8Text() const
{
  if (const GRPSTRING* text = GetString())
    return text->ConvertToStdString();
  // Written to a local string, so that unlike in GetText the variant keeps its kind.
  GRPSTRING number;
  return WriteNumber(number) ? number.ConvertToStdString() : std::string();
}

GRPSTRING KVAR::GetWideText() const
{
  if (const GRPSTRING* text = GetString())
    return *text;
  GRPSTRING number;
  WriteNumber(number);
  return number;
}

KDATETIME KVAR::GetDateTime()
{
  KDATETIME date;
  date.Parse(GetText());
  return date;
}

bool KVAR::ToString(std::string& out) const
{
  switch (type)
  {
  case EMPTY: out = "NULL"; return true;
  case INT32:
    if (!HasBytes(4))
      return false;
    out = std::to_string(Read<int32_t>());
    return true;
  case FLOAT:
  {
    if (!HasBytes(4))
      return false;
    // The sign, 39 digits, the point, six decimals and the terminator come to 48 characters at
    // most.
    char text[64]; // "%f" of the largest float has 39 digits before the point
    snprintf(text, sizeof(text), "%f", (double)Read<float>());
    KCNUMBER::ToC(text);
    out = text;
    return true;
  }
  case TEXT8:
    if (!GetString())
      return false;
    out = GetString()->ConvertToStdString();
    return true;
  default: return false;
  }
}

//----------------------------------------------------------------------------
// Comparisons
//----------------------------------------------------------------------------
bool KVAR::operator==(const GRPSTRING& text)
{
  GRPSTRING mine(GetText());
  return mine == text;
}

bool KVAR::operator==(const char16_t* text)
{
  // GetText runs before the null test, so a number becomes a text even when a null pointer makes
  // the answer false.
  GRPSTRING mine(GetText());
  return text && mine == text;
}

bool KVAR::operator==(char16_t* text)
{
  GRPSTRING mine(GetText());
  return text && mine == (const char16_t*)text;
}

bool KVAR::operator==(const char* text)
{
  GRPSTRING mine(GetText());
  return text && mine == text;
}

bool KVAR::operator==(char* text)
{
  // GetUTF8Text leaves the variant's kind alone. Comparing the sizes first keeps memcmp inside
  // both buffers and makes "12" differ from "123".
  std::string mine = GetUTF8Text();
  return text && mine.size() == strlen(text) && memcmp(mine.data(), text, mine.size()) == 0;
}
