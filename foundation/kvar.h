#ifndef MOPRA_FOUNDATION_KVAR_H
#define MOPRA_FOUNDATION_KVAR_H

#include <cstdint>
#include <string>

#include "foundation/grpstring.h"
#include "foundation/kdatetime.h"

// One value of one of eight kinds, converted to any other kind on request.
// The value lives in a heap block the variant owns: plain bytes for numbers,
// a GRPSTRING object for texts.
//
// Codes: 0 empty, 1 int32, 2 uint32, 3 int64, 4 uint64, 5 float, 6 double,
// 7 text given as 8 bits, 8 text given as wide characters. A block stored
// raw under another code counts as empty for every conversion, and so does
// a block too small for its code or a code that names a text where the
// block is not one: conversions look at what the block really holds.
class KVAR
{
public:
  enum
  {
    EMPTY = 0,
    INT32 = 1,
    UINT32 = 2,
    INT64 = 3,
    UINT64 = 4,
    FLOAT = 5,
    DOUBLE = 6,
    TEXT8 = 7,
    TEXTWIDE = 8
  };

  KVAR() = default;
  KVAR(const KVAR& other);
  KVAR& operator=(const KVAR& other);
  virtual ~KVAR();

  virtual int GetSize() const { return size; }
  virtual void* GetData() const { return value; }
  // Raw bytes under a number code (or any code past 8). Refused (false, the
  // variant unchanged) for the text codes 7 and 8, whose block must be a
  // string object, and for a block smaller than its number type.
  virtual bool Set(int code, const void* data, int bytes);
  // "NULL", an int32, a float ("%f") or an 8-bit text as UTF-8; false (out
  // unchanged) for the other codes.
  virtual bool ToString(std::string& out) const;
  virtual bool Clear();

  //--- setters
  KVAR& Set(int32_t number);
  KVAR& Set(uint32_t number);
  KVAR& Set(int64_t number);
  KVAR& Set(uint64_t number);
  KVAR& Set(float number);
  KVAR& Set(double number);
  KVAR& Set(const char* text); // each byte one unit
  KVAR& Set(const std::string& text);
  // False (the variant empty) when the string cannot be made.
  bool Set(const char16_t* text);
  bool Set(const std::u16string& text);
  bool Set(const GRPSTRING& text);
  KVAR& Set(const KDATETIME& date); // its text, in its format

  //--- getters (0, false or the empty text for an empty variant)
  int32_t GetInt() const;
  uint32_t GetUInt() const;
  int64_t GetInt64() const;
  uint64_t GetUInt64() const;
  float GetFloat() const;
  double GetDouble() const;
  // Numbers: not 0 as an int32. Texts: exactly "true".
  bool GetBoolean() const;
  // The value as wide text; a variant that is not a text becomes one (code 8).
  const char16_t* GetText();
  std::string GetUTF8Text() const;
  GRPSTRING GetWideText() const;
  KDATETIME GetDateTime();

  //--- comparisons
  bool operator==(int32_t number) const { return GetInt() == number; }
  bool operator==(uint32_t number) const { return GetInt() == (int32_t)number; }
  bool operator==(uint64_t number) const { return GetUInt64() == number; }
  bool operator==(float number) const { return GetFloat() == number; }
  // The text forms make the variant a text.
  bool operator==(const GRPSTRING& text);
  bool operator==(const char16_t* text);        // exact
  bool operator==(char16_t* text);              // prefix equality (GRPSTRING::IsPrefixEqual)
  bool operator==(const char* text);            // exact, bytes widened
  bool operator==(char* text);                  // the UTF-8 text, byte for byte

  int GetType() const { return type; }
  void SetType(int code) { type = code; }
  bool IsNull() const { return value == nullptr; }

private:
  int type = EMPTY;
  int size = 0;
  void* value = nullptr;
  bool isText = false; // the block is a GRPSTRING object

  const GRPSTRING* GetString() const;
  bool HasBytes(size_t count) const;
  template <typename T>
  T Read() const;
  template <typename T>
  KVAR& SetNumber(int code, T number);
  bool SetString(int code, const GRPSTRING& text);
  bool WriteNumber(GRPSTRING& out) const;
  template <typename T>
  T Convert(T (GRPSTRING::*fromText)() const) const;
};

#endif
