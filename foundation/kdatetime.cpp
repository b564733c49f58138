/*
 * Keeps a moment both as UTC seconds and as calendar fields, and reads and writes it through
 * strftime-style formats chosen by a flag number. Parse and the field setters fill the fields and
 * let Update derive the seconds with mktime, while SetTime, SetToNow and AddSeconds go the other
 * way. The static helpers build temporary dates, or compare today's local clock with "hh:mm"
 * texts. Local time comes from the process's time zone.
 */
#include "foundation/kdatetime.h"

#include <chrono>
#include <climits> // INT_MIN, INT_MAX
#include <exception>
#include <iomanip> // get_time
#include <sstream>

#include "foundation/ktextcursor.h"

namespace
{
const char16_t* const DEFAULT_FORMAT = u"%d/%m/%Y %H:%M:%S";

// The flags select a text by exact value, not bit by bit; a number without a case, DEFAULT_FLAGS
// among them, gets the default format.
const char16_t* FormatOf(int flags)
{
  switch (flags)
  {
  case 8: return u"%H";
  case 16: return u"%M";
  case 24: return u"%H:%M";
  case 32: return u"%S";
  case 48: return u"%M:%S";
  case 56: return u"%H:%M:%S";
  case 128: return u"%d-%m-%Y";
  case 152: return u"%d-%m-%Y %H:%M";
  case 184: return u"%d-%m-%Y %H:%M:%S";
  case 256: return u"%Y-%m-%d";
  case 280: return u"%Y-%m-%d %H:%M";
  case 312: return u"%Y-%m-%d %H:%M:%S";
  case 512: return u"%m-%d-%Y";
  case 1280: return u"%H:%M:%S %Y-%m-%d";
  case 2176: return u"%d/%m/%Y";
  case 2200: return u"%d/%m/%Y %H:%M";
  case 2304: return u"%Y/%m/%d";
  case 2560: return u"%m/%d/%Y";
  case 3224: return u"%H:%M %d/%m/%Y";
  case 3231:
  case 3256: return u"%H:%M:%S %d/%m/%Y";
  default: return DEFAULT_FORMAT;
  }
}

bool LocalFields(int64_t seconds, std::tm& out)
{
  time_t t = (time_t)seconds;
  return localtime_r(&t, &out) != nullptr;
}

bool UniversalFields(int64_t seconds, std::tm& out)
{
  time_t t = (time_t)seconds;
  return gmtime_r(&t, &out) != nullptr;
}

// A clock text "hh:mm" into the hour and minute of fields. A part that does
// not start with a letter or digit leaves its field; a part that starts
// with a letter, or whose number is out of range, makes the text unreadable.
bool ReadClockText(const std::string& text, std::tm& fields)
{
  KTEXTCURSOR cursor(text);
  int* targets[2] = {&fields.tm_hour, &fields.tm_min};
  for (int* target : targets)
  {
    size_t colon = cursor.Find(':');
    KTEXTCURSOR part(cursor.GetPosition(), colon == KTEXTCURSOR::NONE ? cursor.GetRemaining() : colon);
    cursor.Advance(part.GetRemaining() + 1);
    char first = part.Peek();
    if (KTEXTCURSOR::IsLetter(first))
      return false;
    // The skipped field keeps what the caller put there, which for IsNowInWindow is the current
    // hour or minute.
    if (!KTEXTCURSOR::IsDigit(first))
      continue;
    int32_t number = 0;
    if (!part.ReadInt32(number))
      return false;
    *target = number;
  }
  return true;
}

// A number as scanf's "%d" reads it: blanks first, then a sign and digits.
bool ReadScannedNumber(KTEXTCURSOR& cursor, int32_t& out)
{
  cursor.SkipWhitespace();
  // The plus is stepped over only before a digit, so "+-5" is not taken as -5.
  if (cursor.IsAt('+') && KTEXTCURSOR::IsDigit(cursor.PeekAt(1)))
    cursor.Advance(1);
  return cursor.ReadInt32(out);
}

// "%d%c%d" without exceptions or undefined overflow.
bool ReadHourMinute(const std::string& text, int& hour, char& separator, int& minute)
{
  KTEXTCURSOR cursor(text);
  int32_t h = 0, m = 0;
  if (!ReadScannedNumber(cursor, h) || cursor.IsEnd())
    return false;
  // Whatever character follows the first number is taken; the caller checks that it is a colon.
  separator = cursor.Next();
  if (!ReadScannedNumber(cursor, m))
    return false;
  hour = h;
  minute = m;
  return true;
}
} // namespace

//----------------------------------------------------------------------------
// Construction and format
//----------------------------------------------------------------------------
KDATETIME::KDATETIME() : format(DEFAULT_FORMAT)
{
  SetTime(0, false);
}

KDATETIME::KDATETIME(int flags)
{
  SetFormat(flags);
  SetTime(0, false);
}

void KDATETIME::SetFormat(int newFlags)
{
  flags = newFlags;
  format.Set(FormatOf(newFlags));
}

void KDATETIME::SetFormat(const char16_t* text)
{
  // Flags 0 mark a custom text, which serves Parse until GetText is called.
  format.Set(text ? text : u"");
  flags = 0;
}

//----------------------------------------------------------------------------
// Text
//----------------------------------------------------------------------------
bool KDATETIME::Parse(const std::string& text)
{
  // A year no text gives marks one that was not read.
  const int NO_YEAR = INT_MIN;
  // Reading goes into a separate structure so that a failure leaves the fields as they were. With
  // tm_isdst at -1, mktime works out itself whether daylight saving applies.
  std::tm read = std::tm();
  read.tm_isdst = -1;
  read.tm_year = NO_YEAR;
  try
  {
    std::istringstream in(text);
    in >> std::get_time(&read, format.ConvertToStdString().c_str());
    if (in.fail())
      return false;
  }
  catch (const std::exception&)
  {
    return false;
  }
  // The day starts at 0, which no valid date has, so 0 here means it was not read. "10:30" under
  // "%H:%M" becomes 1 January 1970, 10:30 local standard time.
  if (read.tm_mday == 0)
  {
    // No day in the format: the first of the month, in 1970 unless a year
    // was read.
    read.tm_mday = 1;
    if (read.tm_year == NO_YEAR)
      read.tm_year = 70;
    read.tm_isdst = 0;
  }
  else if (read.tm_year == NO_YEAR)
    read.tm_year = 0;
  fields = read;
  Update();
  return true;
}

bool KDATETIME::Parse(const char16_t* text)
{
  return Parse(GRPSTRING(text ? text : u"").ConvertToStdString());
}

GRPSTRING& KDATETIME::GetText(GRPSTRING& out)
{
  // This replaces a custom format for good: later calls to Parse use the default one as well.
  if (flags == 0)
    SetFormat(DEFAULT_FLAGS);
  char buffer[200];
  size_t n = strftime(buffer, sizeof(buffer), format.ConvertToStdString().c_str(), &fields);
  out.Set(buffer, (uint32_t)n);
  return out;
}

//----------------------------------------------------------------------------
// Time and fields
//----------------------------------------------------------------------------
int64_t KDATETIME::Now()
{
  using namespace std::chrono;
  return (int64_t)duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void KDATETIME::SetTime(int64_t seconds, bool local)
{
  time = seconds;
  std::tm broken;
  // Both conditions are needed for local time: 2207 & 7 is 7 and allows it, while 24 & 7 is 0 and
  // gives UTC even when local is set.
  bool made = (flags & 7) && local ? LocalFields(seconds, broken) : UniversalFields(seconds, broken);
  if (made)
    fields = broken;
}

int64_t KDATETIME::SetToNow()
{
  time = Now();
  LocalFields(time, fields);
  return time;
}

int64_t KDATETIME::Update()
{
  // mktime also rewrites the fields into their normal ranges, so 32 January becomes 1 February,
  // and it fills in the weekday.
  time = (int64_t)mktime(&fields);
  return time;
}

// The field passed in is a member of fields, so Update sees the new value. The daylight-saving
// flag is reset because the new date may fall on the other side of a clock change, where the old
// flag would shift the hour.
void KDATETIME::SetField(int& field, int value)
{
  field = value;
  fields.tm_isdst = -1;
  Update();
}

// The year field counts from 1900; years at the ends of the int range are
// held at them instead of overflowing.
int KDATETIME::GetYear() const
{
  int64_t year = (int64_t)fields.tm_year + 1900;
  return year > INT_MAX ? INT_MAX : (int)year;
}

void KDATETIME::SetYear(int year)
{
  int64_t field = (int64_t)year - 1900;
  SetField(fields.tm_year, field < INT_MIN ? INT_MIN : (int)field);
}

std::string KDATETIME::GetWeekDayName() const
{
  static const char* const NAMES[7] = {"Domingo", "Lunes", "Martes", "Miercoles", "Jueves", "Viernes", "Sabado"};
  return fields.tm_wday >= 0 && fields.tm_wday < 7 ? NAMES[fields.tm_wday] : "";
}

namespace
{
// a + b held at the ends of the 64-bit range.
int64_t Sum(int64_t a, int64_t b)
{
  int64_t sum;
  // A sum can overflow only when both terms have the same sign, so the sign of b tells which end
  // was passed.
  if (__builtin_add_overflow(a, b, &sum))
    return b > 0 ? INT64_MAX : INT64_MIN;
  return sum;
}
} // namespace

int64_t KDATETIME::operator-(const KDATETIME& other) const
{
  int64_t difference;
  // Subtracting a negative time can only overflow upwards, and a positive one only downwards.
  if (__builtin_sub_overflow(time, other.time, &difference))
    return other.time < 0 ? INT64_MAX : INT64_MIN;
  return difference;
}

void KDATETIME::AddSeconds(int64_t seconds)
{
  // A time at the ends of the range has no broken-down form and leaves the
  // fields 0.
  time = Sum(time, seconds);
  if (!LocalFields(time, fields))
    fields = std::tm();
}

//----------------------------------------------------------------------------
// Elapsed time
//----------------------------------------------------------------------------
int64_t KDATETIME::ElapsedToNow()
{
  // The time is rebuilt from the fields, read as local time, so that fields taken over by
  // CopyFields count.
  Update();
  std::tm now;
  if (!LocalFields(Now(), now))
    return 0;
  return (int64_t)mktime(&now) - time;
}

int64_t KDATETIME::GetElapsed()
{
  int64_t elapsed = ElapsedToNow();
  return elapsed > 0 ? elapsed : 0;
}

int64_t KDATETIME::GetElapsedText(std::string& out)
{
  int64_t elapsed = ElapsedToNow();
  if (elapsed < 0)
    return 0;
  // 90061 seconds are 1 day and 3661 seconds, written as "1 d 01:01:01".
  int64_t days = elapsed / 86400;
  out = days ? std::to_string(days) + " d " : std::string();
  std::tm rest;
  char clock[16] = "";
  // The remainder is a duration below one day; breaking it down as UTC keeps the time zone's
  // offset out of it.
  if (UniversalFields(elapsed % 86400, rest))
    strftime(clock, sizeof(clock), "%H:%M:%S", &rest);
  out += clock;
  return elapsed;
}

//----------------------------------------------------------------------------
// Clock times of the day
//----------------------------------------------------------------------------
bool KDATETIME::IsNowInWindow(const std::string& from, const std::string& to, int64_t offset)
{
  std::tm now;
  if (!LocalFields(Now(), now))
    return false;
  // Both ends start as copies of now and so share its date and seconds. With offset 0 the
  // comparison therefore works by whole minutes: a window ending at 12:00 still holds at 12:00:45.
  std::tm start = now, end = now;
  if (!ReadClockText(from, start) || !ReadClockText(to, end))
    return false;
  int64_t tStart = mktime(&start), tEnd = mktime(&end), tNow = mktime(&now);
  if (start.tm_hour == 0 && start.tm_min == 0)
  {
    start.tm_mday--;
    tStart = mktime(&start);
  }
  int64_t shifted = Sum(tNow, offset);
  // Both ends belong to the window. The end can precede the start only when the window crosses
  // midnight.
  if (tEnd >= tStart)
    return tStart <= shifted && shifted <= tEnd;
  // Across midnight: the window that began yesterday, or the one that ends
  // tomorrow.
  std::tm yesterday = start, tomorrow = end;
  yesterday.tm_mday--;
  tomorrow.tm_mday++;
  int64_t tYesterday = mktime(&yesterday), tTomorrow = mktime(&tomorrow);
  // For 22:00 to 06:00, 05:00 falls in the first range and 23:00 in the second.
  return (tYesterday <= shifted && shifted <= tEnd) || (tStart <= shifted && shifted <= tTomorrow);
}

bool KDATETIME::IsClockTime(const std::string& text)
{
  // These are shared by every caller and text: one call per second gets past the first check, and
  // a success blocks all others for 60 seconds. As lastSuccess starts at the first call, nothing
  // matches during the first minute after it.
  static int64_t lastSuccess = Now();
  static int64_t lastSecond = lastSuccess;
  int64_t now = Now();
  if (now == lastSecond)
    return false;
  lastSecond = now;
  if (now - lastSuccess < 60)
    return false;
  int hour = 0, minute = 0;
  char separator = 0;
  std::tm local;
  if (!ReadHourMinute(text, hour, separator, minute) || separator != ':' || !LocalFields(now, local) ||
      hour != local.tm_hour || minute != local.tm_min)
    return false;
  lastSuccess = now;
  return true;
}

// Positive when b is the later date. A text that cannot be read leaves its date at time 0.
int64_t KDATETIME::GetSecondsBetween(const std::string& a, const std::string& b, int flags)
{
  KDATETIME first, second;
  first.SetFormat(flags);
  second.SetFormat(flags);
  first.Parse(a);
  second.Parse(b);
  return second - first;
}

int64_t KDATETIME::GetSecondsSince(const std::string& text, int flags)
{
  KDATETIME now, then;
  now.SetFormat(flags);
  then.SetFormat(flags);
  now.SetToNow();
  GRPSTRING written;
  // Writing now and reading it back drops whatever the format does not hold, as it is missing from
  // the other date too. With "%H:%M", 14:30:45 against "14:00" gives 1800 seconds.
  now.Parse(now.GetText(written).ConvertToStdString());
  then.Parse(text);
  return now - then;
}

bool KDATETIME::ConvertFormat(std::string& text, int fromFlags, int toFlags)
{
  if (text.empty())
    return true;
  KDATETIME date(fromFlags);
  date.Parse(text);
  // Only the format changes; the parsed fields are written as they stand, with no time zone
  // conversion in between.
  date.SetFormat(toFlags);
  GRPSTRING written;
  text = date.GetText(written).ConvertToStdString();
  return true;
}
