#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>  // snprintf
#include <cstdlib> // setenv, unsetenv
#include <ctime>   // tzset

#include "foundation/kdatetime.h"

namespace
{
// Local time is a fixed two hours east of UTC, without daylight saving.
class KDATETIMETEST : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const char* zone = getenv("TZ");
    hadZone = zone != nullptr;
    previousZone = zone ? zone : "";
    setenv("TZ", "MOP-2", 1);
    tzset();
  }
  // The process keeps the time zone it had.
  void TearDown() override
  {
    if (hadZone)
      setenv("TZ", previousZone.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  bool hadZone = false;
  std::string previousZone;
  // "hh:mm:ss" of a count of seconds under a day.
  static std::string Clock(int64_t seconds)
  {
    char text[16];
    snprintf(text, sizeof(text), "%02d:%02d:%02d", (int)(seconds / 3600), (int)(seconds / 60 % 60), (int)(seconds % 60));
    return text;
  }
  static std::string Text(KDATETIME& date)
  {
    GRPSTRING out;
    return date.GetText(out).ConvertToStdString();
  }
  // Today at the given local clock time, in seconds since 1970.
  static int64_t Today(int hour, int minute)
  {
    time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = 30;
    return (int64_t)mktime(&local);
  }
  // The window test as if the clock showed hour:minute today.
  static bool InWindowAt(const char* from, const char* to, int hour, int minute)
  {
    return KDATETIME::IsNowInWindow(from, to, Today(hour, minute) - (int64_t)std::time(nullptr));
  }
};
} // namespace

TEST_F(KDATETIMETEST, FormatTable)
{
  struct CASE
  {
    int flags;
    const char* format;
  } cases[] = {
      {8, "%H"},
      {16, "%M"},
      {24, "%H:%M"},
      {32, "%S"},
      {48, "%M:%S"},
      {56, "%H:%M:%S"},
      {128, "%d-%m-%Y"},
      {152, "%d-%m-%Y %H:%M"},
      {184, "%d-%m-%Y %H:%M:%S"},
      {256, "%Y-%m-%d"},
      {280, "%Y-%m-%d %H:%M"},
      {312, "%Y-%m-%d %H:%M:%S"},
      {512, "%m-%d-%Y"},
      {1280, "%H:%M:%S %Y-%m-%d"},
      {2176, "%d/%m/%Y"},
      {2200, "%d/%m/%Y %H:%M"},
      {2304, "%Y/%m/%d"},
      {2560, "%m/%d/%Y"},
      {3224, "%H:%M %d/%m/%Y"},
      {3231, "%H:%M:%S %d/%m/%Y"},
      {3256, "%H:%M:%S %d/%m/%Y"},
      {2207, "%d/%m/%Y %H:%M:%S"},
      {7, "%d/%m/%Y %H:%M:%S"},
  };
  for (const CASE& c : cases)
  {
    KDATETIME date(c.flags);
    EXPECT_EQ(date.GetFormat().ConvertToStdString(), c.format) << c.flags;
    EXPECT_EQ(date.GetFlags(), c.flags);
  }
}

TEST_F(KDATETIMETEST, WriteAndRead)
{
  KDATETIME epoch;
  EXPECT_EQ(Text(epoch), "01/01/1970 00:00:00");

  KDATETIME christmas;
  christmas.Parse("25/12/2024 18:30:00");
  EXPECT_EQ(christmas.GetDay(), 25);
  EXPECT_EQ(christmas.GetMonth(), 11);
  EXPECT_EQ(christmas.GetYear(), 2024);
  EXPECT_EQ(christmas.GetHour(), 18);
  EXPECT_EQ(christmas.GetMinute(), 30);
  EXPECT_EQ(christmas.GetWeekDayName(), "Miercoles");
  EXPECT_EQ(christmas.GetTime(), 1735151400 - 2 * 3600); // 18:30 local is 16:30 UTC
  EXPECT_EQ(Text(christmas), "25/12/2024 18:30:00");

  // No day in the format: 1 January 1970, local time.
  KDATETIME clock(24);
  clock.Parse(u"07:45");
  EXPECT_EQ(clock.GetTime(), 7 * 3600 + 45 * 60 - 2 * 3600);
  EXPECT_EQ(clock.GetYear(), 1970);

  // A custom format reads, but writing uses the default one.
  KDATETIME custom;
  custom.SetFormat(u"%Y.%m.%d");
  custom.Parse("2024.03.05");
  EXPECT_EQ(custom.GetDay(), 5);
  EXPECT_EQ(Text(custom), "05/03/2024 00:00:00");
  EXPECT_EQ(custom.GetFlags(), KDATETIME::DEFAULT_FLAGS);

  // A text ending before the format does is read as far as it goes.
  KDATETIME shorter;
  EXPECT_TRUE(shorter.Parse("25/12/2024"));
  EXPECT_EQ(Text(shorter), "25/12/2024 00:00:00");
}

TEST_F(KDATETIMETEST, UnreadableTextChangesNothing)
{
  const char* unreadable[] = {"garbage", "17/0x", "01/13/2024 10:00:00", "32/01/2024 10:00:00", ""};
  for (const char* text : unreadable)
  {
    KDATETIME date;
    ASSERT_TRUE(date.Parse("05/03/2024 10:20:30"));
    int64_t before = date.GetTime();
    EXPECT_FALSE(date.Parse(text)) << text;
    EXPECT_EQ(date.GetTime(), before) << text;
    EXPECT_EQ(Text(date), "05/03/2024 10:20:30") << text;
  }
  KDATETIME wide;
  EXPECT_FALSE(wide.Parse(u"13:xx"));
  EXPECT_EQ(wide.GetTime(), 0);
}

TEST_F(KDATETIMETEST, FormatWithoutDayKeepsTheYearAndMonthRead)
{
  // Day 1 of the month read; 1970 only when no year was read either.
  struct CASE
  {
    const char16_t* format;
    const char* text;
    const char* written;
  } cases[] = {
      {u"%m/%Y", "03/2024", "01/03/2024 00:00:00"},
      {u"%Y", "1999", "01/01/1999 00:00:00"},
      {u"%H:%M", "07:45", "01/01/1970 07:45:00"},
      {u"%m", "11", "01/11/1970 00:00:00"},
  };
  for (const CASE& c : cases)
  {
    KDATETIME date;
    date.SetFormat(c.format);
    EXPECT_TRUE(date.Parse(c.text)) << c.text;
    EXPECT_EQ(Text(date), c.written) << c.text;
  }
}

TEST_F(KDATETIMETEST, FieldsAndTime)
{
  KDATETIME date;
  date.Parse("31/01/2023 10:00:00");
  date.SetDay(32);
  EXPECT_EQ(date.GetDay(), 1);
  EXPECT_EQ(date.GetMonth(), 1);
  date.SetMonth(12);
  EXPECT_EQ(date.GetYear(), 2024);
  EXPECT_EQ(date.GetMonth(), 0);
  date.SetYear(2000);
  date.SetHour(25);
  EXPECT_EQ(date.GetDay(), 2);
  EXPECT_EQ(date.GetHour(), 1);

  // Local fields only with local flags.
  KDATETIME local;
  local.SetTime(0, true);
  EXPECT_EQ(local.GetHour(), 2);
  KDATETIME universal(24);
  universal.SetTime(0, true);
  EXPECT_EQ(universal.GetHour(), 0);

  KDATETIME copy;
  copy.CopyFields(date);
  EXPECT_EQ(copy.GetDay(), 2);
  EXPECT_NE(copy.GetTime(), date.GetTime());
  EXPECT_EQ(copy.Update(), date.GetTime());
}

TEST_F(KDATETIMETEST, Arithmetic)
{
  KDATETIME leap;
  leap.Parse("01/01/2024 12:00:00");
  KDATETIME later = leap;
  later.AddMonths(12);
  EXPECT_EQ(later - leap, 31536000);
  EXPECT_EQ(later.GetDay(), 31);
  EXPECT_EQ(later.GetMonth(), 11);
  EXPECT_EQ(later.GetYear(), 2024);
  later.AddYears(-1);
  later.AddDays(1);
  later.AddHours(-24);
  later.AddMinutes(60);
  later.AddSeconds(-3600);
  EXPECT_EQ(later, leap);
  EXPECT_TRUE(later <= leap && later >= leap && !(later < leap) && !(later > leap));
  later.AddYears(100); // more seconds than 32 bits hold
  EXPECT_EQ(later - leap, 3153600000LL);
  EXPECT_TRUE(later != leap && later > leap);

  // the ends of the ranges hold instead of overflowing
  later.AddSeconds(INT64_MAX);
  later.AddSeconds(INT64_MAX);
  EXPECT_EQ(later.GetDay(), 0); // no broken-down form
  EXPECT_TRUE(later > leap);
  later.AddSeconds(INT64_MIN);
  later.AddSeconds(INT64_MIN);
  EXPECT_TRUE(later < leap);
  KDATETIME first, last;
  first.SetTime(INT64_MIN, false);
  last.SetTime(INT64_MAX, false);
  EXPECT_EQ(last - first, INT64_MAX);
  EXPECT_EQ(first - last, INT64_MIN);
  EXPECT_FALSE(KDATETIME::IsNowInWindow("00:00", "23:59", INT64_MAX));
  EXPECT_FALSE(KDATETIME::IsNowInWindow("00:00", "23:59", INT64_MIN));
  for (int year : {INT_MIN, INT_MIN + 1899, INT_MAX})
  {
    KDATETIME date;
    date.SetYear(year);
    EXPECT_NE(date.GetYear(), 0) << year;
  }
}

TEST_F(KDATETIMETEST, Elapsed)
{
  // The clock may move on between the calls: the elapsed time lies within
  // the seconds the test took, and the text spells the elapsed time given.
  KDATETIME past;
  int64_t start = past.SetToNow();
  past.AddSeconds(-90061);
  std::string text = "kept";
  int64_t elapsed = past.GetElapsedText(text);
  KDATETIME end;
  int64_t taken = end.SetToNow() - start;
  EXPECT_GE(elapsed, 90061);
  EXPECT_LE(elapsed, 90061 + taken);
  EXPECT_EQ(text, "1 d " + Clock(elapsed - 86400));

  KDATETIME hour;
  start = hour.SetToNow();
  hour.AddSeconds(-3600);
  text = "up ";
  elapsed = hour.GetElapsedText(text);
  taken = end.SetToNow() - start;
  EXPECT_GE(elapsed, 3600);
  EXPECT_LE(elapsed, 3600 + taken);
  EXPECT_EQ(text, Clock(elapsed)); // replaced, as with whole days

  KDATETIME future;
  future.SetToNow();
  future.AddDays(2);
  text = "kept";
  EXPECT_EQ(future.GetElapsedText(text), 0);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(future.GetElapsed(), 0);
}

TEST_F(KDATETIMETEST, ClockWindows)
{
  struct CASE
  {
    const char* from;
    const char* to;
    int hour, minute;
    bool inside;
  } cases[] = {
      {"22:00", "02:00", 23, 30, true},  {"22:00", "02:00", 12, 0, false}, {"00:00", "06:00", 5, 0, true},
      {"00:00", "06:00", 7, 0, false},   {"08:15", "09:45", 9, 0, true},   {"08:15", "09:45", 9, 50, false},
      {"22:00", "02:00", 1, 0, true},    {"22:00", "02:00", 0, 0, true},   {"22:00", "02:00", 2, 30, false},
      {"22:00", "02:00", 21, 59, false}, {"23:30", "00:15", 0, 10, true},  {"23:30", "00:15", 23, 20, false},
  };
  for (const CASE& c : cases)
    EXPECT_EQ(InWindowAt(c.from, c.to, c.hour, c.minute), c.inside) << c.from << "-" << c.to << " at " << c.hour;

  // Unreadable clock texts answer false instead of throwing.
  const char* unreadable[] = {"ab:cd", "07:xx", "x7:00", "99999999999:00"};
  for (const char* text : unreadable)
  {
    EXPECT_FALSE(InWindowAt(text, "23:59", 12, 0)) << text;
    EXPECT_FALSE(InWindowAt("00:01", text, 12, 0)) << text;
  }
  // A part that starts with another character keeps the current field.
  EXPECT_TRUE(KDATETIME::IsNowInWindow(" 1:00", "", 0));
}

TEST_F(KDATETIMETEST, IsClockTimeNeverThrows)
{
  // Within the first minute after the first call the answer is false.
  EXPECT_FALSE(KDATETIME::IsClockTime("07:30"));
  EXPECT_FALSE(KDATETIME::IsClockTime("ab:cd"));
  EXPECT_FALSE(KDATETIME::IsClockTime("99999999999:1"));
}

TEST_F(KDATETIMETEST, StaticConversions)
{
  EXPECT_EQ(KDATETIME::GetSecondsBetween("07:00", "08:30", 24), 5400);
  EXPECT_EQ(KDATETIME::GetSecondsBetween("01/03/2024", "01/02/2024", 2176), -29 * 86400);

  std::tm local;
  time_t before = std::time(nullptr);
  int64_t since = KDATETIME::GetSecondsSince("00:00", 24);
  time_t after = std::time(nullptr);
  localtime_r(&before, &local);
  int64_t atBefore = local.tm_hour * 3600 + local.tm_min * 60;
  localtime_r(&after, &local);
  int64_t atAfter = local.tm_hour * 3600 + local.tm_min * 60;
  EXPECT_TRUE(since == atBefore || since == atAfter) << since;

  std::string text = "2024-03-05";
  EXPECT_TRUE(KDATETIME::ConvertFormat(text, 256, 2176));
  EXPECT_EQ(text, "05/03/2024");
  text.clear();
  EXPECT_TRUE(KDATETIME::ConvertFormat(text, 256, 2176));
  EXPECT_EQ(text, "");
}
