/*
 * Checks the countdown text, 140 seconds less the elapsed time.
 */
#include <gtest/gtest.h>

#include "game/roundclock.h"

TEST(RoundClock, Texts)
{
  struct ROW
  {
    int elapsed;
    const char* text;
  };
  // 75 leaves 65, "1:05"; 143 stays at zero.
  const ROW rows[] = {{0, "2:20"}, {75, "1:05"}, {80, "1:00"}, {131, "0:09"}, {140, "0:00"}, {143, "0:00"}};
  for (const ROW& row : rows)
    EXPECT_EQ(ROUNDCLOCK::GetText(ROUNDCLOCK::GetSecondsLeft(row.elapsed)), row.text) << row.elapsed;
}
