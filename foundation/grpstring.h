#ifndef MOPRA_FOUNDATION_GRPSTRING_H
#define MOPRA_FOUNDATION_GRPSTRING_H

#include <cstdarg>
#include <cstdint>
#include <string>

#include "foundation/kvector.h"

// The engine's text: owned UTF-16 units with value semantics.
//
// Invariant: with a buffer, text[size] == 0 and size < capacity; without one,
// size and capacity are 0 and the string reads as empty. Narrow text is widened
// byte by byte by sign extension (Set(bytes, n) by zero extension); UTF-8 is
// converted only on request.
//
// Index of sections in grpstring.cpp: construction, assignment, buffer,
// appending, insertion and deletion, search, comparison, case and whitespace,
// numbers, formatting, UTF-8, splitting.
class GRPSTRING
{
public:
  static const uint32_t DEFAULT_CAPACITY = 25;
  static const uint32_t FORMAT_LIMIT = 400; // characters Format produces at most

  //--- construction
  GRPSTRING();
  explicit GRPSTRING(uint32_t count);
  GRPSTRING(const char16_t* text);
  GRPSTRING(const char* text);
  GRPSTRING(const std::string& text);
  GRPSTRING(const GRPSTRING& other);
  GRPSTRING(GRPSTRING&& other) noexcept;
  virtual ~GRPSTRING();

  // Units the string may use without owning them (a document's arena):
  // capacity units with a terminator at size. The string writes into them
  // as into its own buffer but never frees them; a string that needs a
  // bigger buffer, or is moved from, continues in an owned copy. The units
  // must outlive the string and belong to it alone.
  struct BORROWED
  {
    char16_t* units;
    uint32_t size;
    uint32_t capacity;
  };
  explicit GRPSTRING(const BORROWED& buffer);
  bool IsBorrowed() const { return borrowed; }

protected:
  // Called at the end of every call that may change the text of a string
  // that asked for it (WatchChanges); the string is whole again then. Must
  // not throw.
  virtual void Changed() {}
  void WatchChanges(bool on) { watched = on; }

public:

  //--- assignment
  GRPSTRING& operator=(const GRPSTRING& other);
  GRPSTRING& operator=(GRPSTRING&& other) noexcept;
  GRPSTRING& operator=(const char16_t* text);
  GRPSTRING& operator=(const char* text);
  const char16_t* Set(const GRPSTRING& other);
  const char16_t* Set(const GRPSTRING* other);
  const char16_t* Set(const char16_t* text);
  const char16_t* Set(const char* text);
  const char16_t* Set(const std::string& text);
  const char16_t* Set(const std::u16string& text);
  const char16_t* SetFromNarrow(const char* text);
  // n bytes widened by zero extension (Latin-1); n = 0 empties the text.
  const char16_t* Set(const char* bytes, uint32_t n);
  // Writes n units at the start of the buffer; size and terminator untouched.
  uint32_t CopyUnits(const char16_t* units, uint32_t n);

  //--- buffer management
  bool AllocBuffer(uint32_t n);
  bool AdjustSize(uint32_t n);
  bool Grow(uint32_t n);
  bool SetSize(uint32_t n);
  void FreeBuffer();

  //--- appending (each returns the new size unless stated)
  uint32_t Add(const GRPSTRING& other);
  uint32_t Add(const GRPSTRING* other);
  uint32_t Add(const char16_t* text);
  uint32_t Add(const char* text);
  uint32_t Add(char16_t c);
  uint32_t AddCharacter(char16_t c);
  uint32_t AddCharacter(char c);
  uint32_t Add(int value);
  uint32_t Add(long value);
  uint32_t Add(long long value);
  uint32_t Add(float value);
  uint32_t Add(double value);
  GRPSTRING& operator<<(const GRPSTRING& other);
  GRPSTRING& operator<<(const char16_t* text);
  GRPSTRING& operator<<(const char* text);
  GRPSTRING& operator<<(int value);
  GRPSTRING& operator<<(unsigned value);
  GRPSTRING& operator<<(long value);
  GRPSTRING& operator<<(unsigned long value);
  GRPSTRING& operator<<(long long value);
  GRPSTRING& operator<<(unsigned long long value);
  GRPSTRING& operator<<(float value);
  GRPSTRING& operator<<(double value);
  bool AddFormat(const char16_t* format, ...);

  //--- insertion and deletion
  bool Insert(const char16_t* text, uint32_t position);
  bool Insert(GRPSTRING text, uint32_t position);
  const char16_t* DeleteCharacters(uint32_t count);
  const char16_t* DeleteCharacters(uint32_t from, uint32_t to);
  const char16_t* DeleteCharacter(char16_t c);
  void DeleteLast(uint32_t n);
  void ReplaceCharacter(char16_t a, char16_t b);
  int Replace(const char16_t* find, const char16_t* replacement);
  int Replace(const GRPSTRING& find, const GRPSTRING& replacement);

  //--- access and search
  const char16_t* Get() const { return text; }
  char16_t* Get() { return text; }
  char16_t* Get(uint32_t index) { return text + index; }
  uint32_t GetSize() const { return size; }
  uint32_t GetCapacity() const { return capacity; }
  bool IsEmpty() const { return size == 0; }
  static uint32_t GetSizeOf(const char16_t* text);
  int Find(const char16_t* text, uint32_t start = 0) const;
  int Find(const char* text, uint32_t start = 0) const;
  int FindCharacter(char16_t c, uint32_t start = 0) const;
  int FindCharacterFromEnd(char16_t c, uint32_t offset = 0) const;
  uint32_t CountCharacter(char16_t c) const;
  int Copy(uint32_t start, GRPSTRING& out) const;
  int Copy(uint32_t start, uint32_t end, GRPSTRING& out) const;
  bool CopyToBuffer(char16_t** out, bool swap) const;
  bool HasNoLetters() const;
  static bool IsLetter(char16_t c);

  //--- comparison
  // Ordering: the length first, then the characters from the last to the first.
  int Compare(const char16_t* other) const;
  int Compare(const char16_t* other, uint32_t n) const;
  int Compare(const char* other, uint32_t n) const;
  int Compare(GRPSTRING other) const;
  // Static forms: length first, then from the first character; callers test 0.
  static int Compare(const char16_t* a, const char16_t* b);
  static int Compare(const char* a, const char* b);
  bool operator==(const GRPSTRING& other) const;
  bool operator==(const char16_t* other) const; // exact
  bool operator==(const char* other) const;     // exact
  bool operator!=(const GRPSTRING& other) const { return !(*this == other); }
  bool operator!=(const char16_t* other) const { return !(*this == other); }
  bool operator!=(const char* other) const { return !(*this == other); }
  // Prefix equality used to recognise headers and keywords: equal while both
  // texts go on; one text being a prefix of the other counts as equal, an
  // empty text equals only an empty text.
  bool IsPrefixEqual(const char16_t* other) const;
  bool IsPrefixEqual(const char* other) const;
  // Position-wise dominance tests, not orderings.
  bool operator<(const GRPSTRING& other) const;
  bool operator<(const char16_t* other) const;
  bool operator>(const GRPSTRING& other) const;
  bool operator>(const char16_t* other) const;

  //--- case and whitespace
  bool ToLowerCase();
  bool ToUpperCase();
  bool CapitalizeWords();
  bool CapitalizeFirst();
  // Mode 0 leading, 1 trailing, 2 every whitespace character.
  bool TrimWhitespace(int mode = 0);
  // Mode 0 left, 1 right, 2 everywhere; see the source for the exact rules.
  const char16_t* Strip(const char16_t* set, uint32_t start, int mode);

  //--- numbers
  int ConvertToInt() const;
  uint32_t ConvertToDWord() const;
  int64_t ConvertToSQWord() const;
  uint64_t ConvertToQWord() const;
  float ConvertToFloat() const;
  double ConvertToDouble() const;
  bool ConvertToBoolean() const;
  static int ConvertToInt(const char16_t* text);
  static uint32_t ConvertToDWord(const char16_t* text);
  bool ConvertFromInt(int value);
  bool ConvertFromDWord(uint32_t value);
  bool ConvertFromLong(long value);
  bool ConvertFromULong(unsigned long value);
  bool ConvertFromFloat(float value);
  bool ConvertFromDouble(double value);
  bool ConvertFromSQWord(int64_t value);
  bool ConvertFromQWord(uint64_t value);

  //--- formatting and scanning ("%s" and "%ls" take char16_t*)
  bool Format(const char16_t* format, ...);
  bool FormatV(const char16_t* format, va_list args);
  bool AddFormatV(const char16_t* format, va_list args);
  int FormatInPlace(const char16_t* format, ...);
  int FormatInPlaceV(const char16_t* format, va_list args);
  int Scan(const char16_t* format, ...) const;

  //--- UTF-8
  bool ConvertFromUTF8(const uint8_t* bytes, int count);
  bool ConvertFromUTF8(const std::string& utf8);
  // The two steps of ConvertFromUTF8: the units count bytes make, and their
  // decoding into n units and a terminator (the count written).
  static uint32_t CountUTF8Units(const uint8_t* bytes, int count);
  static uint32_t DecodeUTF8(const uint8_t* bytes, int count, char16_t* units, uint32_t n);
  std::string ConvertToStdString() const;
  bool ConvertToUTF8(uint8_t* buffer, uint32_t& length) const;
  static std::string CharacterToUTF8(char16_t unit);

  //--- splitting and fields
  // Non-empty pieces become heap strings owned by the receiver.
  bool Split(char16_t separator, KVECTOR<GRPSTRING*>& receiver) const;
  bool SplitAt(char16_t separator, GRPSTRING& left, GRPSTRING& right) const;
  int ReadField(const char16_t* field);

private:
  char16_t* text = nullptr;
  uint32_t size = 0;
  // One word for the three (set by every constructor): the string stays as
  // small as one without borrowed units or watching.
  uint32_t capacity : 30;
  uint32_t borrowed : 1;
  uint32_t watched : 1;

  // Tells a watched string's Changed when the outermost call that made it
  // ends: the calls it makes on its way tell nothing.
  struct NOTICE
  {
    GRPSTRING* string;
    bool watched;
    explicit NOTICE(GRPSTRING* changing) : string(changing), watched(changing->watched)
    {
      string->watched = false;
    }
    ~NOTICE()
    {
      string->watched = watched;
      if (watched)
        string->Changed();
    }
  };

  void ReleaseText();
  void TakeFrom(GRPSTRING& other);
  void ReplaceBuffer(uint32_t newCapacity);
  void AssignUnits(const char16_t* units, uint32_t n);
  template <typename C>
  uint32_t AppendUnits(const C* units);
  bool WriteNumber(const char* format, ...);
  uint32_t AddNumberText(const GRPSTRING& number) { return Add(number); }
};

#endif
