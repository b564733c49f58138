// Index: construction; assignment; buffer management; appending; insertion
// and deletion; access and search; comparison; case and whitespace; numbers;
// formatting and scanning; UTF-8; splitting and fields.
#include "foundation/grpstring.h"

#include <cerrno>
#include <cstdlib> // strtol, strtod
#include <cstring> // memcpy, memmove
#include <cwctype> // iswalpha, towlower, towupper
#include <memory>
#include <new>     // std::nothrow

#include "foundation/kcnumber.h"
#include "foundation/kformatter.h"

namespace
{
// Stands in for a missing text, so that code reading up to a terminator needs no null test at each
// step.
const char16_t EMPTY[1] = {0};

// Counts the units before the first zero, for char and char16_t alike. A null pointer counts as 0,
// so callers can measure an optional argument directly.
template <typename C>
uint32_t Length(const C* s)
{
  uint32_t n = 0;
  if (s)
    while (s[n])
      n++;
  return n;
}

// Byte widening by sign extension (0x80-0xFF become 0xFF80-0xFFFF).
char16_t Widen(char c)
{
  // Going through signed char gives the same result where plain char is unsigned: byte 0xE9
  // becomes 0xFFE9 either way.
  return (char16_t)(int16_t)(signed char)c;
}

bool IsWhitespace(char16_t c)
{
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// Walks the zero-terminated set, so a zero unit is not found in it and an empty set matches
// nothing.
bool InSet(const char16_t* set, char16_t c)
{
  for (; *set; set++)
    if (*set == c)
      return true;
  return false;
}
} // namespace

//----------------------------------------------------------------------------
// Construction
//----------------------------------------------------------------------------
GRPSTRING::GRPSTRING() : text(new char16_t[DEFAULT_CAPACITY]()), size(0), capacity(DEFAULT_CAPACITY), borrowed(false), watched(false) {}

// Reserves room only: the size stays 0 and the units are zeroed. A count of 10 allocates 22 units.
GRPSTRING::GRPSTRING(uint32_t count)
    : text(new char16_t[2 * count + 2]()), size(0), capacity(2 * count + 2), borrowed(false), watched(false)
{
}

GRPSTRING::GRPSTRING(const char16_t* source) : capacity(0), borrowed(false), watched(false)
{
  if (!source)
    return;
  uint32_t n = Length(source);
  // Twice the length with its terminator leaves room to append without a new buffer: "abc" gets 8
  // units.
  capacity = 2 * (n + 1);
  text = new char16_t[capacity];
  memcpy(text, source, n * sizeof(char16_t));
  text[n] = 0;
  size = n;
}

GRPSTRING::GRPSTRING(const char* source) : capacity(0), borrowed(false), watched(false)
{
  if (source)
    SetFromNarrow(source);
}

GRPSTRING::GRPSTRING(const std::string& source) : capacity(0), borrowed(false), watched(false)
{
  // Read as a C string, so the text ends at the first zero byte even when the std::string goes on
  // behind it.
  SetFromNarrow(source.c_str());
}

GRPSTRING::GRPSTRING(const GRPSTRING& other) : capacity(0), borrowed(false), watched(false)
{
  // Measured to the first zero rather than taken from other.size, so units behind an embedded zero
  // are not copied. A string without text is copied as an empty text with capacity 2.
  uint32_t n = Length(other.text);
  capacity = 2 * (n + 1);
  text = new char16_t[capacity];
  if (n)
    memcpy(text, other.text, n * sizeof(char16_t));
  text[n] = 0;
  size = n;
}

GRPSTRING::GRPSTRING(GRPSTRING&& other) noexcept : capacity(0), borrowed(false), watched(false)
{
  TakeFrom(other);
}

// Works directly in a buffer the caller lends, which must stay alive while it is used here. The
// flag keeps ReleaseText from deleting it; once the text outgrows it, a buffer of our own takes
// its place and the flag is cleared.
GRPSTRING::GRPSTRING(const BORROWED& buffer)
    : text(buffer.units), size(buffer.size), capacity(buffer.capacity), borrowed(true), watched(false)
{
}

GRPSTRING::~GRPSTRING()
{
  watched = false;
  FreeBuffer();
}

//----------------------------------------------------------------------------
// Assignment
//----------------------------------------------------------------------------
void GRPSTRING::AssignUnits(const char16_t* units, uint32_t n)
{
  // The test is strict because the terminator needs a unit of its own: capacity 8 takes at most 7
  // units.
  if (text && n < capacity)
  {
    // Fits: reuse the buffer; memmove also takes a source inside it.
  }
  else if (text && units >= text && units < text + capacity)
  {
    // A source in the buffer about to be replaced is copied first.
    GRPSTRING copy;
    copy.AssignUnits(units, n);
    // The copy lies outside our buffer, so this second call goes on to AllocBuffer and the
    // recursion ends there.
    AssignUnits(copy.text, n);
    return;
  }
  else if (!AllocBuffer(n + 1))
    return;
  if (n)
    memmove(text, units, n * sizeof(char16_t));
  text[n] = 0;
  size = n;
}

GRPSTRING& GRPSTRING::operator=(const GRPSTRING& other)
{
  if (this != &other)
  {
    // A missing text is carried over as missing, not as empty; operator== with a null pointer
    // tells the two apart.
    if (!other.text)
      FreeBuffer();
    else
      Set(other);
  }
  return *this;
}

GRPSTRING& GRPSTRING::operator=(GRPSTRING&& other) noexcept
{
  NOTICE notice(this);
  if (this != &other)
  {
    // Must come before TakeFrom, which overwrites the pointer without freeing it and leaves our
    // borrowed flag as it finds it.
    ReleaseText();
    TakeFrom(other);
  }
  return *this;
}

GRPSTRING& GRPSTRING::operator=(const char16_t* source)
{
  NOTICE notice(this);
  // Null drops the buffer altogether, while Set with a null pointer leaves an empty text.
  if (!source)
  {
    FreeBuffer();
    return *this;
  }
  uint32_t n = Length(source);
  if (!text || n + 1 >= capacity)
  {
    // Copy first: the source may lie in our own buffer.
    char16_t* grown = new char16_t[2 * (n + 1)];
    memcpy(grown, source, n * sizeof(char16_t));
    ReleaseText();
    text = grown;
    capacity = 2 * (n + 1);
  }
  else
    memmove(text, source, n * sizeof(char16_t));
  text[n] = 0;
  size = n;
  return *this;
}

GRPSTRING& GRPSTRING::operator=(const char* source)
{
  if (!source)
    FreeBuffer();
  else
    SetFromNarrow(source);
  return *this;
}

const char16_t* GRPSTRING::Set(const GRPSTRING& other)
{
  NOTICE notice(this);
  if (&other == this)
    return text;
  // The stored size is used, so units behind an embedded zero come along, unlike in the copy
  // constructor.
  uint32_t n = other.size;
  if (!AllocBuffer(n + 1))
    return text;
  if (n)
    memcpy(text, other.text, n * sizeof(char16_t));
  text[n] = 0;
  size = n;
  return text;
}

const char16_t* GRPSTRING::Set(const GRPSTRING* other)
{
  if (!other)
    return Set((const char16_t*)nullptr);
  // Only the bare text is passed on, to be measured up to its first zero. A null other, or one
  // without text, leaves an empty text here.
  return Set(other->text);
}

const char16_t* GRPSTRING::Set(const char16_t* source)
{
  NOTICE notice(this);
  // AllocBuffer may cut the old text or free its buffer, and either would spoil a source lying in
  // it, so such a source is copied out first.
  if (source && text && source >= text && source < text + capacity)
  {
    GRPSTRING copy(source);
    return Set(copy);
  }
  uint32_t n = Length(source);
  if (!AllocBuffer(n + 1))
    return text;
  if (n)
    memcpy(text, source, n * sizeof(char16_t));
  text[n] = 0;
  size = n;
  return text;
}

const char16_t* GRPSTRING::SetFromNarrow(const char* source)
{
  NOTICE notice(this);
  uint32_t n = Length(source);
  if (!AllocBuffer(n + 1))
    return text;
  for (uint32_t i = 0; i < n; i++)
    text[i] = Widen(source[i]);
  text[n] = 0;
  size = n;
  return text;
}

const char16_t* GRPSTRING::Set(const char* source)
{
  return SetFromNarrow(source);
}

const char16_t* GRPSTRING::Set(const std::string& source)
{
  return SetFromNarrow(source.c_str());
}

const char16_t* GRPSTRING::Set(const std::u16string& source)
{
  return Set(source.c_str());
}

// Takes exactly n bytes, zeros included, and widens them without sign: 0xE9 becomes 0x00E9 here
// but 0xFFE9 in SetFromNarrow. With no bytes, a present text is emptied and a missing one stays
// missing.
const char16_t* GRPSTRING::Set(const char* bytes, uint32_t n)
{
  NOTICE notice(this);
  if (n == 0 || !bytes)
  {
    if (text)
    {
      text[0] = 0;
      size = 0;
    }
    return text;
  }
  if (!text || capacity < n + 1)
    AllocBuffer(n + 1);
  for (uint32_t i = 0; i < n; i++)
    text[i] = (char16_t)(unsigned char)bytes[i];
  text[n] = 0;
  size = n;
  return text;
}

// Overwrites units in place, at most capacity of them. Neither the size nor a terminator is set
// here, and n is returned as given even when fewer units were copied.
uint32_t GRPSTRING::CopyUnits(const char16_t* units, uint32_t n)
{
  NOTICE notice(this);
  if (text && units)
    memmove(text, units, (n < capacity ? n : capacity) * sizeof(char16_t));
  return n;
}

//----------------------------------------------------------------------------
// Buffer management
//----------------------------------------------------------------------------
void GRPSTRING::ReleaseText()
{
  // A borrowed buffer belongs to its lender and is not deleted. The pointer itself is left as it
  // was, so a caller that goes on using the string must set text right afterwards.
  if (!borrowed)
    delete[] text;
  borrowed = false;
}

// Moves other's buffer here, or copies it when other only borrows it (the
// units stay with their owner); other is left without buffer either way.
void GRPSTRING::TakeFrom(GRPSTRING& other)
{
  // Nothing held here is freed first, so a string that already has a buffer must go through
  // ReleaseText before, as the move assignment does.
  text = other.text;
  size = other.size;
  capacity = other.capacity;
  if (other.borrowed)
  {
    // A move cannot throw: refused, the copy is left without text.
    text = new (std::nothrow) char16_t[capacity];
    // The copy keeps the lender's capacity, and size + 1 units bring the terminator along.
    if (text)
      memcpy(text, other.text, (size + 1) * sizeof(char16_t));
    else
      size = capacity = 0;
  }
  other.text = nullptr;
  other.size = 0;
  other.capacity = 0;
  other.borrowed = false;
}

// Makes room for n units, terminator included, for callers about to write a new text. A new buffer
// has 2 * n units and starts empty, so the old text is lost. Asked for less than the present size,
// it cuts the text instead: size 10 and n 4 leave 3 units and a zero at index 3.
bool GRPSTRING::AllocBuffer(uint32_t n)
{
  NOTICE notice(this);
  // n - 1 serves as an index below and would wrap for 0.
  if (n == 0)
    n = 1;
  if (text && n < size)
  {
    text[n - 1] = 0;
    size = n - 1;
    return true;
  }
  if (!text || n >= capacity)
  {
    // Refused (the new throws), the string keeps its text.
    char16_t* made = new char16_t[2 * n];
    ReleaseText();
    text = made;
    capacity = 2 * n;
    text[0] = 0;
    size = 0;
  }
  return text != nullptr;
}

void GRPSTRING::ReplaceBuffer(uint32_t newCapacity)
{
  // Allocated before the old buffer is released, so that refused memory, which throws, leaves the
  // string unchanged.
  char16_t* grown = new char16_t[newCapacity];
  // A smaller buffer cuts the text so that the terminator still fits: size 5 into 4 units keeps 3.
  // The new capacity must be at least 1.
  uint32_t keep = size < newCapacity ? size : newCapacity - 1;
  if (text && keep)
    memcpy(grown, text, keep * sizeof(char16_t));
  grown[keep] = 0;
  ReleaseText();
  text = grown;
  size = keep;
  capacity = newCapacity;
}

bool GRPSTRING::AdjustSize(uint32_t n)
{
  // With a text, n is added to the capacity: 8 units and n 4 give 13. Without one, n is the whole
  // length wanted.
  if (text)
    ReplaceBuffer(capacity + n + 1);
  else
  {
    // Room for n characters and the terminator.
    text = new char16_t[n + 1];
    capacity = n + 1;
    text[0] = 0;
    size = 0;
  }
  return text != nullptr;
}

bool GRPSTRING::Grow(uint32_t n)
{
  // Zero asks for as many units again as the text has now.
  return AdjustSize(n ? n : size);
}

bool GRPSTRING::SetSize(uint32_t n)
{
  NOTICE notice(this);
  // Only a smaller n changes the size. Otherwise just the room grows, and the size stays until
  // something is written.
  if (n < size)
  {
    size = n;
    text[n] = 0;
    return true;
  }
  return Grow(n);
}

// Leaves the string without text, as assigning a null pointer does. An empty text is a different
// state: it still has a buffer holding a terminator.
void GRPSTRING::FreeBuffer()
{
  NOTICE notice(this);
  ReleaseText();
  text = nullptr;
  size = 0;
  capacity = 0;
}

//----------------------------------------------------------------------------
// Appending
//----------------------------------------------------------------------------
uint32_t GRPSTRING::Add(const GRPSTRING& other)
{
  NOTICE notice(this);
  if (&other == this)
  {
    GRPSTRING copy(other);
    return Add(copy);
  }
  if (!other.size)
    return size;
  // The room grows by more than is missing, so repeated appends reallocate less often: size 10,
  // capacity 22 and 15 more units give 22 + 27 + 1 = 50.
  if (!text || size + other.size >= capacity)
    AdjustSize(size + other.size + 2);
  memcpy(text + size, other.text, other.size * sizeof(char16_t));
  size += other.size;
  text[size] = 0;
  return size;
}

uint32_t GRPSTRING::Add(const GRPSTRING* other)
{
  return other ? Add(*other) : size;
}

// Appends up to the first zero, widening bytes and copying char16_t units as they are. The source
// must lie outside this text, which Add checks for char16_t sources. A null source changes
// nothing, while an empty one still gives a string without text its buffer.
template <typename C>
uint32_t GRPSTRING::AppendUnits(const C* units)
{
  NOTICE notice(this);
  if (!units)
    return size;
  if (!text)
  {
    text = new char16_t[DEFAULT_CAPACITY];
    capacity = DEFAULT_CAPACITY;
    text[0] = 0;
    size = 0;
  }
  // Grown by 26 units whenever only the terminator's unit would be left,
  // all at once before the copy: refused (std::bad_alloc), the text stays.
  uint32_t n = 0;
  while (units[n])
    n++;
  uint32_t grown = capacity;
  // With size 10 and capacity 22, 30 more units make 41, which is not below 22, so the capacity
  // becomes 48.
  while (size + n + 1 >= grown)
    grown += DEFAULT_CAPACITY + 1;
  if (grown != capacity)
    ReplaceBuffer(grown);
  for (; *units; units++)
  {
    if constexpr (sizeof(C) == 1)
      text[size++] = Widen(*units);
    else
      text[size++] = *units;
  }
  // The loop overwrites the old terminator with the first unit, so the text is unterminated until
  // this line.
  text[size] = 0;
  return size;
}

uint32_t GRPSTRING::Add(const char16_t* units)
{
  // Growing would free a source in our own buffer, and without growing the first unit written
  // would replace the terminator that ends the loop. Such a source is appended from a copy.
  if (units && text && units >= text && units < text + capacity)
  {
    GRPSTRING copy(units);
    return Add(copy);
  }
  return AppendUnits(units);
}

uint32_t GRPSTRING::Add(const char* units)
{
  return AppendUnits(units);
}

uint32_t GRPSTRING::AddCharacter(char16_t c)
{
  NOTICE notice(this);
  // The room grows by the same fixed step each time, which suits short texts; Add(char16_t) grows
  // in proportion to the capacity.
  if (!text || size + 1 >= capacity)
    AdjustSize(DEFAULT_CAPACITY);
  text[size++] = c;
  text[size] = 0;
  return size;
}

uint32_t GRPSTRING::Add(char16_t c)
{
  NOTICE notice(this);
  // AdjustSize adds to the capacity, so passing twice the capacity about triples it: 10 units
  // become 31.
  if (!text)
    AdjustSize(DEFAULT_CAPACITY);
  else if (size + 1 >= capacity)
    AdjustSize(2 * capacity);
  text[size++] = c;
  text[size] = 0;
  return size;
}

uint32_t GRPSTRING::AddCharacter(char c)
{
  NOTICE notice(this);
  // About doubles the room when it runs out: 10 units become 21. The default step covers a string
  // that has no capacity yet.
  if (!text || size + 1 >= capacity)
    AdjustSize(capacity ? capacity : DEFAULT_CAPACITY);
  text[size++] = Widen(c);
  text[size] = 0;
  return size;
}

uint32_t GRPSTRING::Add(int value)
{
  // The conversions overwrite their string from its start, so the number is written to a string of
  // its own and appended from there.
  GRPSTRING n;
  n.ConvertFromInt(value);
  return Add(n);
}

uint32_t GRPSTRING::Add(long value)
{
  GRPSTRING n;
  n.ConvertFromLong(value);
  return Add(n);
}

uint32_t GRPSTRING::Add(long long value)
{
  GRPSTRING n;
  n.ConvertFromSQWord(value);
  return Add(n);
}

uint32_t GRPSTRING::Add(float value)
{
  GRPSTRING n;
  n.ConvertFromFloat(value);
  return Add(n);
}

uint32_t GRPSTRING::Add(double value)
{
  GRPSTRING n;
  n.ConvertFromDouble(value);
  return Add(n);
}

GRPSTRING& GRPSTRING::operator<<(const GRPSTRING& other)
{
  Add(other);
  return *this;
}

GRPSTRING& GRPSTRING::operator<<(const char16_t* units)
{
  Add(units);
  return *this;
}

GRPSTRING& GRPSTRING::operator<<(const char* units)
{
  Add(units);
  return *this;
}

GRPSTRING& GRPSTRING::operator<<(int value)
{
  Add(value);
  return *this;
}

GRPSTRING& GRPSTRING::operator<<(unsigned value)
{
  // Unsigned values need their own conversion: taken as an int, 4294967295 would come out as -1.
  GRPSTRING n;
  n.ConvertFromDWord(value);
  Add(n);
  return *this;
}

GRPSTRING& GRPSTRING::operator<<(long value)
{
  Add(value);
  return *this;
}

GRPSTRING& GRPSTRING::operator<<(unsigned long value)
{
  GRPSTRING n;
  n.ConvertFromULong(value);
  Add(n);
  return *this;
}

GRPSTRING& GRPSTRING::operator<<(long long value)
{
  Add(value);
  return *this;
}

GRPSTRING& GRPSTRING::operator<<(unsigned long long value)
{
  GRPSTRING n;
  n.ConvertFromQWord(value);
  Add(n);
  return *this;
}

GRPSTRING& GRPSTRING::operator<<(float value)
{
  Add(value);
  return *this;
}

GRPSTRING& GRPSTRING::operator<<(double value)
{
  Add(value);
  return *this;
}

//----------------------------------------------------------------------------
// Insertion and deletion
//----------------------------------------------------------------------------
bool GRPSTRING::Insert(const char16_t* units, uint32_t position)
{
  NOTICE notice(this);
  // A position behind the end means append. The result then tells whether the string is non-empty,
  // not whether units were added.
  if (position > size)
    return Add(units) > 0;
  uint32_t n = Length(units);
  // Inserting nothing returns false here, while the overload taking a GRPSTRING returns true for
  // it.
  if (!n)
    return false;
  GRPSTRING copy(units); // the text may lie in our own buffer
  if (!text || size + n + 1 > capacity)
    AdjustSize(size + n);
  // The tail moves first, with memmove because the two ranges may overlap. Inserting "XY" into
  // "abcd" at 1 moves "bcd" to index 3, then fills the gap: "aXYbcd".
  memmove(text + position + n, text + position, (size - position) * sizeof(char16_t));
  memcpy(text + position, copy.text, n * sizeof(char16_t));
  size += n;
  text[size] = 0;
  return true;
}

// The string to insert comes by value, so inserting a string into itself reads from a copy while
// the buffer changes.
bool GRPSTRING::Insert(GRPSTRING other, uint32_t position)
{
  NOTICE notice(this);
  if (position > size)
    return Add(other) > 0;
  uint32_t n = other.size;
  if (!n)
    return true;
  if (!text || size + n >= capacity)
    AdjustSize(n + 1);
  memmove(text + position + n, text + position, (size - position + 1) * sizeof(char16_t));
  memcpy(text + position, other.text, n * sizeof(char16_t));
  size += n;
  text[size] = 0;
  return true;
}

const char16_t* GRPSTRING::DeleteCharacters(uint32_t count)
{
  return DeleteCharacters(0, count);
}

// Removes the units from index from up to, but not including, to: 1 and 3 turn "abcdef" into
// "adef". An end past the text is cut to the size, and an empty range changes nothing.
const char16_t* GRPSTRING::DeleteCharacters(uint32_t from, uint32_t to)
{
  NOTICE notice(this);
  if (to > size)
    to = size;
  if (!text || from >= to)
    return text;
  // One unit more than the tail is moved, so the terminator goes with it.
  memmove(text + from, text + to, (size - to + 1) * sizeof(char16_t));
  size -= to - from;
  return text;
}

// Closes the gaps in one pass: w counts the units kept and cannot overtake r, so no unit is
// overwritten before it is read. An empty string gives null rather than its text.
const char16_t* GRPSTRING::DeleteCharacter(char16_t c)
{
  NOTICE notice(this);
  if (!size)
    return nullptr;
  uint32_t w = 0;
  for (uint32_t r = 0; r < size; r++)
    if (text[r] != c)
      text[w++] = text[r];
  size = w;
  text[size] = 0;
  return text;
}

void GRPSTRING::DeleteLast(uint32_t n)
{
  NOTICE notice(this);
  if (!text)
    return;
  // The test keeps the unsigned difference from wrapping; asking for more than there is leaves an
  // empty text.
  size = n >= size ? 0 : size - n;
  text[size] = 0;
}

void GRPSTRING::ReplaceCharacter(char16_t a, char16_t b)
{
  NOTICE notice(this);
  for (uint32_t i = 0; i < size; i++)
    if (text[i] == a)
      text[i] = b;
}

int GRPSTRING::Replace(const char16_t* find, const char16_t* replacement)
{
  uint32_t findLength = Length(find);
  if (!findLength)
    return -1;
  // Copied because the replacement may point into the text that the loop rewrites.
  GRPSTRING with(replacement ? replacement : u"");
  int at = Find(find, 0);
  while (at >= 0)
  {
    DeleteCharacters((uint32_t)at, (uint32_t)at + findLength);
    if (with.size)
      Insert(with, (uint32_t)at);
    // The search goes on behind the replacement, so a replacement that contains the searched text
    // is not replaced again: "a" by "aa" turns "aba" into "aabaa" and ends.
    at = Find(find, (uint32_t)at + with.size);
  }
  return -1;
}

int GRPSTRING::Replace(const GRPSTRING& find, const GRPSTRING& replacement)
{
  // Either argument may be this very string, whose text changes during the loop, so both are
  // copied first.
  GRPSTRING f(find), r(replacement);
  return Replace(f.text, r.text);
}

//----------------------------------------------------------------------------
// Access and search
//----------------------------------------------------------------------------
uint32_t GRPSTRING::GetSizeOf(const char16_t* units)
{
  return Length(units);
}

int GRPSTRING::Find(const char16_t* needle, uint32_t start) const
{
  uint32_t n = Length(needle);
  // Added in 64 bits, so that a start near the 32-bit limit cannot wrap and pass the test. An
  // empty needle is found at start itself, up to and including the end of the text.
  if (!text || (uint64_t)start + n > size)
    return -1;
  for (uint32_t i = start; i + n <= size; i++)
    if (memcmp(text + i, needle, n * sizeof(char16_t)) == 0)
      return (int)i;
  return -1;
}

int GRPSTRING::Find(const char* needle, uint32_t start) const
{
  // Widened by sign extension like SetFromNarrow, so bytes from 0x80 up match a text that was set
  // from the same narrow bytes.
  GRPSTRING wide(needle ? needle : "");
  return Find(wide.text, start);
}

int GRPSTRING::FindCharacter(char16_t c, uint32_t start) const
{
  for (uint32_t i = start; i < size; i++)
    if (text[i] == c)
      return (int)i;
  return -1;
}

// Skips offset units at the end and searches backwards: with size 5 and offset 1 it starts at
// index 3. The signed 64-bit index can drop below zero, which ends the loop, also at once for an
// offset of size or more.
int GRPSTRING::FindCharacterFromEnd(char16_t c, uint32_t offset) const
{
  for (int64_t i = (int64_t)size - offset - 1; i >= 0; i--)
    if (text[i] == c)
      return (int)i;
  return -1;
}

uint32_t GRPSTRING::CountCharacter(char16_t c) const
{
  uint32_t n = 0;
  for (uint32_t i = 0; i < size; i++)
    n += text[i] == c;
  return n;
}

int GRPSTRING::Copy(uint32_t start, GRPSTRING& out) const
{
  // A start at or past the end returns -1 and leaves out as it was. Otherwise the result is the
  // size of the source, not the number of units copied.
  if (start >= size)
    return -1;
  out.AssignUnits(text + start, size - start);
  return (int)size;
}

int GRPSTRING::Copy(uint32_t start, uint32_t end, GRPSTRING& out) const
{
  if (start >= end)
    return -1;
  if (end > size)
    end = size;
  // Reached with an empty range only when start lies past the text: with size 5, the range 7 to 9
  // empties out and returns 5, whereas 2 to 9 copies units 2 to 4.
  if (start >= end)
    out.AssignUnits(EMPTY, 0);
  else
    out.AssignUnits(text + start, end - start);
  return (int)size;
}

bool GRPSTRING::CopyToBuffer(char16_t** out, bool swap) const
{
  if (!out)
    return false;
  // The caller owns this array and must free it with delete[]. The extra unit is zeroed with the
  // rest and serves as the terminator.
  char16_t* copy = new char16_t[size + 1]();
  // Swapping exchanges the two bytes of each unit, for a reader of the other byte order: 0x0041
  // becomes 0x4100.
  for (uint32_t i = 0; i < size; i++)
    copy[i] = swap ? (char16_t)((text[i] >> 8) | (text[i] << 8)) : text[i];
  *out = copy;
  return true;
}

bool GRPSTRING::IsLetter(char16_t c)
{
  // The answer depends on the current C locale, and each unit is judged alone, so the halves of a
  // surrogate pair are not joined first.
  return iswalpha((wint_t)c) != 0;
}

bool GRPSTRING::HasNoLetters() const
{
  for (uint32_t i = 0; i < size; i++)
    if (IsLetter(text[i]))
      return false;
  return true;
}

//----------------------------------------------------------------------------
// Comparison
//----------------------------------------------------------------------------
namespace
{
// Length decides first, and equal lengths are compared from the last unit backwards, so this is
// not dictionary order: "b" comes before "aa", and "ab" against "ba" gives 1 because of the last
// unit.
template <typename A, typename B>
int CompareFromLast(const A* a, uint32_t na, const B* b, uint32_t nb)
{
  if (na > nb)
    return 1;
  if (na < nb)
    return -1;
  for (int64_t i = (int64_t)na - 1; i >= 0; i--)
  {
    char16_t x = (char16_t)a[i];
    char16_t y = (char16_t)b[i];
    if (x != y)
      return x > y ? 1 : -1;
  }
  return 0;
}

// Length decides first here too, but then the first difference from the front counts, and the
// smaller unit in a gives 1: "ab" against "ac" returns 1. The sign is thus the reverse of
// CompareFromLast for units, though not for lengths.
template <typename C>
int CompareFromFirst(const C* a, const C* b)
{
  uint32_t na = Length(a), nb = Length(b);
  if (na > nb)
    return 1;
  if (na < nb)
    return -1;
  for (uint32_t i = 0; i < na; i++)
    if (a[i] != b[i])
      return a[i] < b[i] ? 1 : -1;
  return 0;
}

// True when the shorter text begins the longer one, whichever side it is on: "abc" and "ab" match
// both ways. Null counts as empty, and an empty text matches only another empty one.
template <typename C>
bool PrefixEqual(const char16_t* a, const C* b)
{
  if (!a && !b)
    return true;
  if (!a)
    a = EMPTY;
  if (!b)
    return a[0] == 0;
  uint32_t i = 0;
  for (; a[i] && b[i]; i++)
  {
    char16_t y = sizeof(C) == 1 ? Widen((char)b[i]) : (char16_t)b[i];
    if (a[i] != y)
      return false;
  }
  // The loop also ends at once when one side is empty. Comparing the first units then rejects ""
  // against "ab", since 0 differs from 'a'.
  char16_t b0 = sizeof(C) == 1 ? Widen((char)b[0]) : (char16_t)b[0];
  return a[0] == b0;
}
} // namespace

int GRPSTRING::Compare(const char16_t* other) const
{
  return CompareFromLast(text ? text : EMPTY, size, other ? other : EMPTY, Length(other));
}

int GRPSTRING::Compare(const char16_t* other, uint32_t n) const
{
  // A null pointer is compared as an empty text whatever n says; otherwise n units are read
  // without looking for a terminator.
  if (!other)
    return Compare(EMPTY);
  return CompareFromLast(text ? text : EMPTY, size, other, n);
}

int GRPSTRING::Compare(const char* other, uint32_t n) const
{
  if (!other)
    return Compare(EMPTY);
  // Built unit by unit because n gives the length: a zero byte among the n is kept and compared
  // like the others.
  GRPSTRING wide;
  for (uint32_t i = 0; i < n; i++)
    wide.AddCharacter(other[i]);
  return CompareFromLast(text ? text : EMPTY, size, wide.text, wide.size);
}

int GRPSTRING::Compare(GRPSTRING other) const
{
  return CompareFromLast(text ? text : EMPTY, size, other.text ? other.text : EMPTY, other.size);
}

int GRPSTRING::Compare(const char16_t* a, const char16_t* b)
{
  return CompareFromFirst(a ? a : EMPTY, b ? b : EMPTY);
}

int GRPSTRING::Compare(const char* a, const char* b)
{
  return CompareFromFirst(a ? a : "", b ? b : "");
}

bool GRPSTRING::operator==(const GRPSTRING& other) const
{
  if (size != other.size)
    return false;
  // The size test spares memcmp a missing text, and makes a missing and an empty text equal here.
  return size == 0 || memcmp(text, other.text, size * sizeof(char16_t)) == 0;
}

bool GRPSTRING::operator==(const char16_t* other) const
{
  // Against a pointer a missing text equals only null, so it differs from u"", and an empty text
  // differs from null.
  if (!text)
    return other == nullptr;
  if (!other)
    return false;
  uint32_t i = 0;
  for (; i < size && other[i]; i++)
    if (text[i] != other[i])
      return false;
  // Both must end together. A pointer text that stops early, or goes on past our size, is not
  // equal.
  return i == size && other[i] == 0;
}

bool GRPSTRING::operator==(const char* other) const
{
  if (!other)
    return text == nullptr;
  // Unlike the char16_t overload, this one takes a missing text as equal to "" as well as to null.
  const char16_t* t = text ? text : EMPTY;
  uint32_t i = 0;
  for (; i < size && other[i]; i++)
    if (t[i] != Widen(other[i]))
      return false;
  return i == size && other[i] == 0;
}

bool GRPSTRING::IsPrefixEqual(const char16_t* other) const
{
  return PrefixEqual(text, other);
}

bool GRPSTRING::IsPrefixEqual(const char* other) const
{
  return PrefixEqual(text, other);
}

namespace
{
// Every common character of a dominates b's (sign > 0: above, < 0: below).
bool Dominates(const char16_t* a, uint32_t na, const char16_t* b, uint32_t nb, int sign)
{
  // This is only a partial order: "ab" and "ba" are neither below nor above each other. Below also
  // needs a to be shorter, so "ab" is below "bcd" but not below "bc"; above needs a to be at least
  // as long.
  uint32_t common = na < nb ? na : nb;
  for (uint32_t i = 0; i < common; i++)
  {
    if (sign < 0 && !(a[i] < b[i]))
      return false;
    if (sign > 0 && !(a[i] > b[i]))
      return false;
  }
  return sign < 0 ? na < nb : na >= nb;
}
} // namespace

bool GRPSTRING::operator<(const GRPSTRING& other) const
{
  return Dominates(text ? text : EMPTY, size, other.text ? other.text : EMPTY, other.size, -1);
}

bool GRPSTRING::operator<(const char16_t* other) const
{
  return Dominates(text ? text : EMPTY, size, other ? other : EMPTY, Length(other), -1);
}

bool GRPSTRING::operator>(const GRPSTRING& other) const
{
  return Dominates(text ? text : EMPTY, size, other.text ? other.text : EMPTY, other.size, 1);
}

bool GRPSTRING::operator>(const char16_t* other) const
{
  return Dominates(text ? text : EMPTY, size, other ? other : EMPTY, Length(other), 1);
}

//----------------------------------------------------------------------------
// Case and whitespace
//----------------------------------------------------------------------------
bool GRPSTRING::ToLowerCase()
{
  NOTICE notice(this);
  // Units are mapped one to one under the current C locale, so the size cannot change and
  // surrogate halves are handled separately.
  for (uint32_t i = 0; i < size; i++)
    text[i] = (char16_t)towlower((wint_t)text[i]);
  return true;
}

bool GRPSTRING::ToUpperCase()
{
  NOTICE notice(this);
  for (uint32_t i = 0; i < size; i++)
    text[i] = (char16_t)towupper((wint_t)text[i]);
  return true;
}

bool GRPSTRING::CapitalizeWords()
{
  NOTICE notice(this);
  // Only a space starts a new word, not a tab or a line end, and the other letters keep their
  // case.
  for (uint32_t i = 0; i < size; i++)
    if (i == 0 || text[i - 1] == ' ')
      text[i] = (char16_t)towupper((wint_t)text[i]);
  return true;
}

bool GRPSTRING::CapitalizeFirst()
{
  NOTICE notice(this);
  if (size)
    text[0] = (char16_t)towupper((wint_t)text[0]);
  return true;
}

// Mode 0 trims the front, 1 the end, and 2 removes whitespace everywhere: " a b " becomes "a b ",
// " a b" or "ab". Other modes change nothing.
bool GRPSTRING::TrimWhitespace(int mode)
{
  NOTICE notice(this);
  if (!text)
    return true;
  if (mode == 0)
  {
    uint32_t skip = 0;
    // The leading run is counted first, so the rest of the text is moved only once.
    while (skip < size && IsWhitespace(text[skip]))
      skip++;
    DeleteCharacters(0, skip);
  }
  else if (mode == 1)
  {
    while (size && IsWhitespace(text[size - 1]))
      size--;
    text[size] = 0;
  }
  else if (mode == 2)
  {
    uint32_t w = 0;
    for (uint32_t r = 0; r < size; r++)
      if (!IsWhitespace(text[r]))
        text[w++] = text[r];
    size = w;
    text[size] = 0;
  }
  return true;
}

// Modes are those of TrimWhitespace, with a set of characters instead of whitespace. Units skipped
// by start are dropped too: for "abxxc" and set "x", mode 0 with start 2 leaves "c", and mode 1
// with start 1, counted from the end, leaves "ab".
const char16_t* GRPSTRING::Strip(const char16_t* setText, uint32_t start, int mode)
{
  NOTICE notice(this);
  if (!size)
    return EMPTY;
  // Copied first, so that a set pointing into this text stays whole while the text changes.
  GRPSTRING set(setText ? setText : u"");
  if (mode == 0)
  {
    uint32_t i = start < size ? start : size;
    while (i < size && InSet(set.text, text[i]))
      i++;
    DeleteCharacters(0, i);
  }
  else if (mode == 1)
  {
    // Signed and wider than the size, so that it can pass below zero when start or the run of
    // matches reaches the front.
    int64_t i = (int64_t)size - start - 1;
    while (i >= 0 && InSet(set.text, text[i]))
      i--;
    // start at or past the size drops everything
    size = i < 0 ? 0 : (uint32_t)(i + 1);
    text[size] = 0;
  }
  else if (mode == 2)
  {
    uint32_t w = 0;
    // The scan begins at start but writing begins at 0, so units before start are lost as in the
    // other modes.
    for (uint32_t r = start; r < size; r++)
      if (!InSet(set.text, text[r]))
        text[w++] = text[r];
    size = w;
    text[size] = 0;
  }
  return text;
}

//----------------------------------------------------------------------------
// Numbers: scanned from UTF-8 in the "C" locale
//----------------------------------------------------------------------------
namespace
{
std::string Ascii(const char16_t* t, uint32_t n)
{
  std::string s;
  // At most 512 units are taken. Anything outside ASCII becomes '?', which no number contains, so
  // the scan stops there: "12" followed by an accented letter still reads as 12.
  for (uint32_t i = 0; i < n && i < 512; i++)
    s += t[i] < 128 ? (char)t[i] : '?';
  return s;
}
} // namespace

int GRPSTRING::ConvertToInt(const char16_t* t)
{
  std::string s = Ascii(t ? t : EMPTY, Length(t));
  long v = strtol(s.c_str(), nullptr, 10);
  // Where long has 64 bits, strtol can return more than an int holds, so the value is clamped:
  // "3000000000" gives INT32_MAX. Text without a leading number gives 0.
  if (v > INT32_MAX)
    return INT32_MAX;
  if (v < INT32_MIN)
    return INT32_MIN;
  return (int)v;
}

uint32_t GRPSTRING::ConvertToDWord(const char16_t* t)
{
  std::string s = Ascii(t ? t : EMPTY, Length(t));
  // strtoul accepts a minus sign and wraps the value, so "-1" comes out as the largest unsigned
  // long and ends up as UINT32_MAX.
  unsigned long v = strtoul(s.c_str(), nullptr, 10);
  return v > UINT32_MAX ? UINT32_MAX : (uint32_t)v;
}

int GRPSTRING::ConvertToInt() const
{
  return ConvertToInt(text);
}

uint32_t GRPSTRING::ConvertToDWord() const
{
  return ConvertToDWord(text);
}

int64_t GRPSTRING::ConvertToSQWord() const
{
  // No clamping is needed here: strtoll itself stops at the limits of long long.
  return strtoll(Ascii(text, size).c_str(), nullptr, 10);
}

uint64_t GRPSTRING::ConvertToQWord() const
{
  return strtoull(Ascii(text, size).c_str(), nullptr, 10);
}

float GRPSTRING::ConvertToFloat() const
{
  return KCNUMBER::Read(strtof, Ascii(text, size).c_str());
}

double GRPSTRING::ConvertToDouble() const
{
  return KCNUMBER::Read(strtod, Ascii(text, size).c_str());
}

bool GRPSTRING::ConvertToBoolean() const
{
  // These words match exactly, case included. Any other text counts by its leading integer, so "2"
  // is true, while "True" and "0.5" read as 0 and are false.
  if (Compare(u"true") == 0 || Compare(u"yes") == 0 || Compare(u"si") == 0)
    return true;
  return ConvertToInt() != 0;
}

// Formats into a local narrow buffer and then replaces the text from its start. When formatting
// fails, the old text is kept.
bool GRPSTRING::WriteNumber(const char* format, ...)
{
  NOTICE notice(this);
  if (!text)
    AllocBuffer(DEFAULT_CAPACITY);
  char buffer[64];
  va_list args;
  va_start(args, format);
  int n = KFORMATTER::FormatNarrow(buffer, sizeof(buffer), format, args);
  va_end(args);
  if (n < 0)
    return false;
  // A present buffer is not grown for the number: what does not fit before the terminator is cut,
  // so capacity 4 holds "123" of 12345.
  uint32_t count = (uint32_t)n < capacity ? (uint32_t)n : capacity - 1;
  for (uint32_t i = 0; i < count; i++)
    text[i] = (char16_t)buffer[i];
  text[count] = 0;
  size = count;
  return true;
}

bool GRPSTRING::ConvertFromInt(int value) { return WriteNumber("%d", value); }
bool GRPSTRING::ConvertFromDWord(uint32_t value) { return WriteNumber("%u", value); }
bool GRPSTRING::ConvertFromLong(long value) { return WriteNumber("%ld", value); }
bool GRPSTRING::ConvertFromULong(unsigned long value) { return WriteNumber("%lu", value); }
bool GRPSTRING::ConvertFromFloat(float value) { return WriteNumber("%g", (double)value); }
bool GRPSTRING::ConvertFromDouble(double value) { return WriteNumber("%g", value); }
// Variadic arguments are not converted to the type the format names, and int64_t is plain long on
// some platforms, hence the cast.
bool GRPSTRING::ConvertFromSQWord(int64_t value) { return WriteNumber("%lld", (long long)value); }
bool GRPSTRING::ConvertFromQWord(uint64_t value) { return WriteNumber("%llu", (unsigned long long)value); }

//----------------------------------------------------------------------------
// Formatting and scanning
//----------------------------------------------------------------------------
bool GRPSTRING::FormatV(const char16_t* format, va_list args)
{
  NOTICE notice(this);
  // Formatting goes to a local buffer and the text is replaced only afterwards, so an argument may
  // point into this string's own text.
  char16_t buffer[FORMAT_LIMIT + 2];
  int n = KFORMATTER::FormatWide(buffer, FORMAT_LIMIT + 1, format, args);
  if (n <= 0 || (uint32_t)n > FORMAT_LIMIT)
  {
    // Too long or empty: the text is emptied.
    AssignUnits(EMPTY, 0);
    return false;
  }
  AssignUnits(buffer, (uint32_t)n);
  return true;
}

bool GRPSTRING::Format(const char16_t* format, ...)
{
  va_list args;
  va_start(args, format);
  bool ok = FormatV(format, args);
  va_end(args);
  return ok;
}

bool GRPSTRING::AddFormatV(const char16_t* format, va_list args)
{
  NOTICE notice(this);
  char16_t buffer[FORMAT_LIMIT + 2];
  int n = KFORMATTER::FormatWide(buffer, FORMAT_LIMIT + 1, format, args);
  // Unlike FormatV, an empty or failed result leaves the text as it was, and a long one is cut
  // rather than refused.
  if (n <= 0)
    return false;
  if ((uint32_t)n > FORMAT_LIMIT)
    n = FORMAT_LIMIT; // cut at the limit
  buffer[n] = 0;
  GRPSTRING piece(buffer);
  Add(piece);
  return true;
}

bool GRPSTRING::AddFormat(const char16_t* format, ...)
{
  va_list args;
  va_start(args, format);
  bool ok = AddFormatV(format, args);
  va_end(args);
  return ok;
}

int GRPSTRING::FormatInPlaceV(const char16_t* format, va_list args)
{
  NOTICE notice(this);
  if (!text)
    AllocBuffer(DEFAULT_CAPACITY);
  // Written straight into the buffer, with no growth, so arguments must not point into this text.
  // The count returned is limited to capacity - 1, and the stored size is left alone.
  int n = KFORMATTER::FormatWide(text, capacity, format, args);
  return n < 0 ? n : (n < (int)capacity ? n : (int)capacity - 1);
}

int GRPSTRING::FormatInPlace(const char16_t* format, ...)
{
  va_list args;
  va_start(args, format);
  int n = FormatInPlaceV(format, args);
  va_end(args);
  return n;
}

int GRPSTRING::Scan(const char16_t* format, ...) const
{
  va_list args;
  va_start(args, format);
  int n = KFORMATTER::ScanWide(text ? text : EMPTY, format, args);
  va_end(args);
  return n;
}

//----------------------------------------------------------------------------
// UTF-8
//----------------------------------------------------------------------------
// One unit per lead byte, two for a four-byte lead (a surrogate pair at
// most): continuation bytes (10xxxxxx) are not counted.
uint32_t GRPSTRING::CountUTF8Units(const uint8_t* bytes, int count)
{
  // The bytes 61, C3 A9 and F0 9F 98 80 give 1 + 1 + 2 = 4 units. A malformed lead byte counts at
  // least one, so DecodeUTF8 cannot need more units than this.
  uint32_t n = 0;
  for (int i = 0; i < count; i++)
    n += ((bytes[i] & 0xC0) != 0x80) + ((bytes[i] & 0xF8) == 0xF0);
  return n;
}

// Writes at most n units plus a terminator, so units must have room for n + 1, and count must not
// be negative. A malformed sequence gives one U+FFFD for its lead byte, and stray continuation
// bytes give nothing.
uint32_t GRPSTRING::DecodeUTF8(const uint8_t* bytes, int count, char16_t* units, uint32_t n)
{
  // Yields the six payload bits of a continuation byte, or -1 when the byte is of another kind or
  // lies past the end, so cut-off sequences are caught without reading further.
  auto continuation = [&](int at) -> int {
    return (at < count && (bytes[at] & 0xC0) == 0x80) ? (bytes[at] & 0x3F) : -1;
  };
  // The common case first: an ASCII prefix, one unit a byte.
  uint32_t out = 0;
  uint32_t prefix = (uint32_t)count < n ? (uint32_t)count : n;
  while (out < prefix && bytes[out] < 0x80)
  {
    units[out] = bytes[out];
    out++;
  }
  int i = (int)out;
  while (i < count && out < n)
  {
    // Runs of ASCII, eight bytes at a time.
    while (i + 8 <= count && out + 8 <= n)
    {
      uint64_t block;
      memcpy(&block, bytes + i, 8);
      // The mask tests the top bit of all eight bytes at once; one byte that is not ASCII sends
      // the block to the byte-wise code below.
      if (block & 0x8080808080808080ull)
        break;
      for (int k = 0; k < 8; k++)
        units[out + k] = bytes[i + k];
      i += 8;
      out += 8;
    }
    if (i >= count || out >= n)
      break;
    uint8_t b = bytes[i];
    if ((b & 0xC0) == 0x80)
    {
      i++;
      continue; // stray continuation byte
    }
    // Stays in place unless one of the branches below finds a complete sequence.
    char32_t unit = 0xFFFD;
    if (b < 0x80)
      unit = b;
    else if ((b & 0xE0) == 0xC0)
    {
      int c1 = continuation(i + 1);
      if (c1 >= 0)
        unit = (char16_t)(((b & 0x1F) << 6) | c1);
    }
    else if ((b & 0xF0) == 0xE0)
    {
      int c1 = continuation(i + 1), c2 = continuation(i + 2);
      if (c1 >= 0 && c2 >= 0)
        unit = (char16_t)(((b & 0x0F) << 12) | (c1 << 6) | c2);
    }
    else if ((b & 0xF8) == 0xF0)
    {
      int c1 = continuation(i + 1), c2 = continuation(i + 2), c3 = continuation(i + 3);
      // A missing byte (-1) makes this value meaningless, so the test below checks the three parts
      // before using it. The range test also refuses four-byte forms of values that need fewer
      // bytes. F0 9F 98 80 gives 0x1F600.
      char32_t code = ((char32_t)(b & 0x07) << 18) | ((char32_t)c1 << 12) | ((char32_t)c2 << 6) | (char32_t)c3;
      if (c1 >= 0 && c2 >= 0 && c3 >= 0 && code >= 0x10000 && code <= 0x10FFFF)
        unit = code;
    }
    if (unit >= 0x10000)
    {
      // With a single unit of room left, decoding stops rather than writing half a pair.
      if (out + 2 > n)
        break;
      // For 0x1F600 the offset is 0xF600: its upper bits give 0xD83D, and its lower ten bits give
      // 0xDE00.
      units[out++] = (char16_t)(0xD800 + ((unit - 0x10000) >> 10));
      unit = 0xDC00 + ((unit - 0x10000) & 0x3FF);
    }
    units[out++] = (char16_t)unit;
    // Only the lead byte is stepped over, even after a complete sequence; its continuation bytes
    // are then passed by the stray-byte test above.
    i++;
  }
  units[out] = 0;
  return out;
}

bool GRPSTRING::ConvertFromUTF8(const uint8_t* bytes, int count)
{
  NOTICE notice(this);
  if (!bytes || count <= 0)
    return false;
  uint32_t n = CountUTF8Units(bytes, count);
  // Happens when the input holds nothing but continuation bytes. Like the other refused inputs, it
  // leaves the present text untouched.
  if (!n)
    return false;
  if (!AllocBuffer(n + 1))
    return false;
  // The real count may be below n, as a malformed four-byte lead reserves two units and yields
  // one.
  size = DecodeUTF8(bytes, count, text, n);
  return true;
}

bool GRPSTRING::ConvertFromUTF8(const std::string& utf8)
{
  return ConvertFromUTF8((const uint8_t*)utf8.data(), (int)utf8.size());
}

std::string GRPSTRING::ConvertToStdString() const
{
  return KFORMATTER::ToUTF8(text ? text : EMPTY, size);
}

// With a null buffer only the length is reported, so a caller can ask first and then provide
// length + 1 bytes; the length does not count the closing zero.
bool GRPSTRING::ConvertToUTF8(uint8_t* buffer, uint32_t& length) const
{
  std::string utf8 = ConvertToStdString();
  if (buffer)
  {
    memcpy(buffer, utf8.data(), utf8.size());
    buffer[utf8.size()] = 0;
  }
  length = (uint32_t)utf8.size();
  return true;
}

std::string GRPSTRING::CharacterToUTF8(char16_t unit)
{
  std::string out;
  KFORMATTER::AppendUTF8(out, unit);
  return out;
}

//----------------------------------------------------------------------------
// Splitting and fields
//----------------------------------------------------------------------------
bool GRPSTRING::Split(char16_t separator, KVECTOR<GRPSTRING*>& receiver) const
{
  uint32_t start = 0;
  // Runs one step past the last unit, so the end of the text closes the last piece like a
  // separator. Empty pieces are left out: "a,,b" gives "a" and "b".
  for (uint32_t i = 0; i <= size; i++)
  {
    if (i < size && text[i] != separator)
      continue;
    if (i > start)
    {
      // Held here until the receiver lists it (memory refused included).
      std::unique_ptr<GRPSTRING> piece(new GRPSTRING());
      piece->AssignUnits(text + start, i - start);
      // A refusal ends the split, but pieces already listed stay with the receiver.
      if (!receiver.Add(piece.get()))
        return false;
      // From here on the piece belongs to whoever owns the receiver's entries.
      piece.release();
    }
    start = i + 1;
  }
  return true;
}

bool GRPSTRING::SplitAt(char16_t separator, GRPSTRING& left, GRPSTRING& right) const
{
  left.Set(*this);
  int at = FindCharacter(separator);
  if (at < 0)
  {
    // Without a separator, left holds the whole text and right has none at all, rather than an
    // empty one.
    right.FreeBuffer();
    return false;
  }
  // Filled before left is cut, so left may be this very string. "key=value" split at '=' finds
  // index 3: right takes 9 - 3 - 1 = 5 units, and left keeps 3.
  right.AssignUnits(text + at + 1, size - (uint32_t)at - 1);
  left.size = (uint32_t)at;
  left.text[at] = 0;
  return true;
}

// Reads one field at the start of the given text and returns how many units it took up there, so a
// caller can step on. For a quoted field that includes both quotes: "ab" in quotes stores ab and
// returns 4.
int GRPSTRING::ReadField(const char16_t* field)
{
  NOTICE notice(this);
  if (!field)
  {
    AssignUnits(EMPTY, 0);
    return 0;
  }
  if (field[0] == '"')
  {
    uint32_t n = 0;
    while (field[1 + n] && field[1 + n] != '"')
      n++;
    if (!text || n + 2 > capacity)
      AllocBuffer(n + 2);
    memmove(text, field + 1, n * sizeof(char16_t));
    // The size counts the opening quote, so an empty quoted field is present.
    text[n] = 0;
    // The size is one more than the text's length here, and this second zero keeps the unit at
    // that index a terminator too.
    text[n + 1] = 0;
    size = n + 1;
    return (int)n + 2;
  }
  uint32_t n = 0;
  // An unquoted field ends before a comma, whitespace or the end. The separator is neither stored
  // nor counted: for 12,7 the result is 2.
  while (field[n] && field[n] != ',' && !IsWhitespace(field[n]))
    n++;
  AssignUnits(field, n);
  return (int)n;
}
