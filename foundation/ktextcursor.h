#ifndef MOPRA_FOUNDATION_KTEXTCURSOR_H
#define MOPRA_FOUNDATION_KTEXTCURSOR_H

#include <cstddef>
#include <cstdint>
#include <cstring> // memchr
#include <string>
#include <string_view>

// A read position over 8-bit text that can never step past its end.
//
// Every text reader walks one of these: the end is part of every search, so
// no reader depends on a terminator being present. Moves are clipped to the
// end; looks past the end read as 0. The cursor never owns the text.
class KTEXTCURSOR
{
public:
  static constexpr size_t NONE = (size_t)-1;

  KTEXTCURSOR() = default;
  KTEXTCURSOR(const char* begin, const char* end) : position(begin), end(begin && end > begin ? end : begin) {}
  KTEXTCURSOR(const char* begin, size_t length) : position(begin), end(begin ? begin + length : begin) {}
  explicit KTEXTCURSOR(std::string_view text) : position(text.data()), end(text.data() + text.size()) {}
  explicit KTEXTCURSOR(const std::string& text) : position(text.data()), end(text.data() + text.size()) {}

  //--- state
  bool IsEnd() const { return position >= end; }
  size_t GetRemaining() const { return (size_t)(end - position); }
  const char* GetPosition() const { return position; }
  const char* GetEnd() const { return end; }
  std::string_view GetRest() const { return std::string_view(position, GetRemaining()); }

  //--- looking without moving
  // The next character, or 0 at the end.
  char Peek() const { return position < end ? *position : 0; }
  // The character offset places ahead, or 0 at or past the end.
  char PeekAt(size_t offset) const { return offset < GetRemaining() ? position[offset] : 0; }
  bool IsAt(char c) const { return position < end && *position == c; }
  bool IsAt(std::string_view text) const { return GetRest().substr(0, text.size()) == text; }

  // Offset of the first c from here, or NONE.
  size_t Find(char c) const
  {
    if (IsEnd())
      return NONE;
    const void* hit = memchr(position, (unsigned char)c, GetRemaining());
    return hit ? (size_t)((const char*)hit - position) : NONE;
  }
  size_t Find(std::string_view text) const
  {
    size_t at = GetRest().find(text);
    return at == std::string_view::npos ? NONE : at;
  }
  // Offset of the last c from here, or NONE.
  size_t FindLast(char c) const
  {
    size_t at = GetRest().rfind(c);
    return at == std::string_view::npos ? NONE : at;
  }

  //--- moving
  void Advance(size_t n) { position = n < GetRemaining() ? position + n : end; }
  // The next character (0 at the end), moving past it.
  char Next() { return position < end ? *position++ : 0; }
  bool Skip(char c)
  {
    if (!IsAt(c))
      return false;
    position++;
    return true;
  }
  bool Skip(std::string_view text)
  {
    if (!IsAt(text))
      return false;
    position += text.size();
    return true;
  }
  // Moves just past the first c; false (and no move) when there is none.
  bool SkipPast(char c)
  {
    size_t at = Find(c);
    if (at == NONE)
      return false;
    position += at + 1;
    return true;
  }
  template <typename PREDICATE>
  size_t SkipWhile(PREDICATE test)
  {
    const char* start = position;
    while (position < end && test(*position))
      position++;
    return (size_t)(position - start);
  }
  size_t SkipSpaces() { return SkipWhile([](char c) { return c == ' ' || c == '\t'; }); }
  size_t SkipWhitespace() { return SkipWhile(IsWhitespace); }
  // Whitespace, and comments from the mark to the end of their line.
  void SkipWhitespaceAndComments(char mark)
  {
    while (SkipWhitespace() || IsAt(mark))
      if (IsAt(mark))
        SkipWhile([](char c) { return c != '\n'; });
  }

  //--- taking text
  // Up to n characters (fewer at the end), moving past them.
  std::string_view Take(size_t n)
  {
    std::string_view taken(position, n < GetRemaining() ? n : GetRemaining());
    position += taken.size();
    return taken;
  }
  template <typename PREDICATE>
  std::string_view TakeWhile(PREDICATE test)
  {
    const char* start = position;
    SkipWhile(test);
    return std::string_view(start, (size_t)(position - start));
  }
  // The text up to the first a or b (or the end), moving to it; found with
  // memchr, for long runs such as the elements of a large array.
  std::string_view TakeUntilEither(char a, char b)
  {
    size_t n = Find(a);
    n = n == NONE ? GetRemaining() : n;
    const void* hit = n ? memchr(position, (unsigned char)b, n) : nullptr;
    return Take(hit ? (size_t)((const char*)hit - position) : n);
  }
  // The text up to the next LF (or the end) without the LF and a CR before
  // it, moving past the LF.
  std::string_view ReadLine();

  //--- numbers ("C" locale, decimal)
  // Each reads the longest number at the current position and moves past
  // it. False (and no move) when no number starts here or it is out of the
  // type's range. No leading blanks or '+' are accepted. The unsigned forms
  // take a leading '-' as negation modulo 2^32 or 2^64, as strtoul does.
  bool ReadInt32(int32_t& out);
  bool ReadInt64(int64_t& out);
  bool ReadUInt32(uint32_t& out);
  bool ReadUInt64(uint64_t& out);
  bool ReadFloat(float& out);
  bool ReadDouble(double& out);

  // Space, or one of \t \n \v \f \r (9 to 13); most characters fail the
  // first test.
  static bool IsWhitespace(char c) { return (unsigned char)c <= ' ' && (c == ' ' || (c >= '\t' && c <= '\r')); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

private:
  const char* position = nullptr;
  const char* end = nullptr;

  template <typename T>
  bool ReadNumber(T& out);
  template <typename T>
  bool ReadUnsigned(T& out);
};

#endif
