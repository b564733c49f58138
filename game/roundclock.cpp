/*
 * Turns a count of seconds into clock text, such as "1:09" for 69.
 */
#include "game/roundclock.h"

std::string ROUNDCLOCK::GetText(int secondsLeft)
{
  if (secondsLeft < 0)
    secondsLeft = 0;
  int minutes = secondsLeft / 60;
  int seconds = secondsLeft % 60;
  // to_string writes no leading zero, so seconds below 10 get one here.
  return std::to_string(minutes) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds);
}
