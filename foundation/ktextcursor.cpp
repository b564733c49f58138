/*
 * Takes lines and numbers off the front of the cursor's text; a number is parsed into a local
 * first, so a failed read changes neither out nor the position.
 */
#include "foundation/ktextcursor.h"

#include <charconv> // from_chars: bounded, locale-free number reading
#include <limits>

std::string_view KTEXTCURSOR::ReadLine()
{
  size_t at = Find('\n');
  size_t length = at == NONE ? GetRemaining() : at;
  std::string_view line(position, length);
  Advance(at == NONE ? length : length + 1);
  // At most one CR goes, also from a last line that has no LF.
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  return line;
}

template <typename T>
bool KTEXTCURSOR::ReadNumber(T& out)
{
  if (IsEnd())
    return false;
  T value{};
  std::from_chars_result r = std::from_chars(position, end, value);
  if (r.ec != std::errc())
    return false;
  out = value;
  position = r.ptr;
  return true;
}

template <typename T>
bool KTEXTCURSOR::ReadUnsigned(T& out)
{
  // from_chars takes no minus sign for an unsigned type, so parsing starts after it and the range
  // test sees the magnitude alone: "-1" as uint32 reads 1 and becomes 4294967295.
  bool negative = IsAt('-');
  const char* start = position + (negative ? 1 : 0);
  if (start >= end)
    return false;
  T value = 0;
  std::from_chars_result r = std::from_chars(start, end, value);
  if (r.ec != std::errc())
    return false;
  out = negative ? (T)(T(0) - value) : value;
  position = r.ptr;
  return true;
}

bool KTEXTCURSOR::ReadInt32(int32_t& out) { return ReadNumber(out); }
bool KTEXTCURSOR::ReadInt64(int64_t& out) { return ReadNumber(out); }
bool KTEXTCURSOR::ReadUInt32(uint32_t& out) { return ReadUnsigned(out); }
bool KTEXTCURSOR::ReadUInt64(uint64_t& out) { return ReadUnsigned(out); }
bool KTEXTCURSOR::ReadFloat(float& out) { return ReadNumber(out); }
bool KTEXTCURSOR::ReadDouble(double& out) { return ReadNumber(out); }
