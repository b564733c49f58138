#ifndef MOPRA_FOUNDATION_KDATETIME_H
#define MOPRA_FOUNDATION_KDATETIME_H

#include <cstdint>
#include <ctime>
#include <string>

#include "foundation/grpstring.h"

// A calendar date and time of day: seconds since 1970-01-01 00:00:00 UTC
// with their broken-down fields, and a format for reading and writing it as
// text. Field setters recompute the time from the fields (in local time, so
// out-of-range values roll over); time setters and arithmetic recompute the
// fields from the time.
class KDATETIME
{
public:
  static constexpr int DEFAULT_FLAGS = 2207; // "%d/%m/%Y %H:%M:%S", local time

  KDATETIME();
  explicit KDATETIME(int flags);
  virtual ~KDATETIME() = default;

  //--- format and text
  // Stores the flags and their format text ("%d/%m/%Y %H:%M:%S" for a value
  // without a text of its own).
  void SetFormat(int flags);
  // A custom format text; flags 0. GetText still writes the default format.
  void SetFormat(const char16_t* text);
  int GetFlags() const { return flags; }
  const GRPSTRING& GetFormat() const { return format; }
  // Reads the fields the format names; a text that ends early leaves the
  // rest 0. Without a day in the format the date is the first of the month
  // read, in the year read, else in 1970. The time follows in local time.
  // False, with nothing changed, for a text that does not match the format
  // or holds a value out of range.
  bool Parse(const std::string& text);
  bool Parse(const char16_t* text);
  GRPSTRING& GetText(GRPSTRING& out);

  //--- time
  int64_t GetTime() const { return time; }
  // Fields in local time when local is set and the flags' low three bits
  // allow it, else in UTC; unchanged when the time cannot be broken down.
  void SetTime(int64_t seconds, bool local);
  int64_t SetToNow();
  // The time from the fields, in local time; normalises the fields.
  int64_t Update();
  void CopyFields(const KDATETIME& other) { fields = other.fields; }

  //--- fields
  int GetSecond() const { return fields.tm_sec; }
  int GetMinute() const { return fields.tm_min; }
  int GetHour() const { return fields.tm_hour; }
  int GetDay() const { return fields.tm_mday; }
  int GetMonth() const { return fields.tm_mon; } // 0-11
  int GetYear() const;
  int GetWeekDay() const { return fields.tm_wday; } // 0 Sunday
  void SetSecond(int second) { SetField(fields.tm_sec, second); }
  void SetMinute(int minute) { SetField(fields.tm_min, minute); }
  void SetHour(int hour) { SetField(fields.tm_hour, hour); }
  void SetDay(int day) { SetField(fields.tm_mday, day); }
  void SetMonth(int month) { SetField(fields.tm_mon, month); }
  void SetYear(int year);
  std::string GetWeekDayName() const;

  //--- arithmetic in fixed second counts (a month is 2,628,000 s, a year
  // 365 days); the fields follow in local time
  void AddSeconds(int64_t seconds);
  void AddMinutes(int minutes) { AddSeconds((int64_t)minutes * 60); }
  void AddHours(int hours) { AddSeconds((int64_t)hours * 3600); }
  void AddDays(int days) { AddSeconds((int64_t)days * 86400); }
  void AddMonths(int months) { AddSeconds((int64_t)months * 2628000); }
  void AddYears(int years) { AddSeconds((int64_t)years * 31536000); }

  //--- comparisons of the times
  bool operator==(const KDATETIME& other) const { return time == other.time; }
  bool operator!=(const KDATETIME& other) const { return time != other.time; }
  bool operator<(const KDATETIME& other) const { return time < other.time; }
  bool operator<=(const KDATETIME& other) const { return time <= other.time; }
  bool operator>(const KDATETIME& other) const { return time > other.time; }
  bool operator>=(const KDATETIME& other) const { return time >= other.time; }
  // Held at the ends of the 64-bit range.
  int64_t operator-(const KDATETIME& other) const;

  //--- elapsed time
  // Seconds from this date to now; 0 for a date in the future.
  int64_t GetElapsed();
  // The same, with out replaced by "<days> d " (when there are whole days)
  // and "hh:mm:ss"; a date in the future gives 0 and leaves out alone.
  int64_t GetElapsedText(std::string& out);

  //--- clock times of the day (local time)
  // Whether now + offset lies between the clock times ("hh:mm") of today;
  // a window starting at 00:00 starts the day before, one that ends before
  // it starts crosses midnight and holds on both sides of it. False for a
  // clock text with letters.
  static bool IsNowInWindow(const std::string& from, const std::string& to, int64_t offset);
  // True at most once a minute, when the text is the current "hh:mm".
  static bool IsClockTime(const std::string& text);
  static int64_t GetSecondsBetween(const std::string& a, const std::string& b, int flags);
  static int64_t GetSecondsSince(const std::string& text, int flags);
  // Rewrites a date from one format to another; an empty text stays.
  static bool ConvertFormat(std::string& text, int fromFlags, int toFlags);

private:
  int64_t time = 0;
  std::tm fields = {};
  int flags = DEFAULT_FLAGS;
  GRPSTRING format;

  void SetField(int& field, int value);
  int64_t ElapsedToNow();
  static int64_t Now();
};

#endif
