/*
 * Reads the steady clock, which never goes backwards, and counts whole units between two times:
 * 1999 ms gives 1 second.
 */
#include "game/gameclock.h"

GAMECLOCK::TIME GAMECLOCK::Now()
{
  return std::chrono::steady_clock::now();
}

GAMECLOCK& GAMECLOCK::Get()
{
  static GAMECLOCK clock;
  return clock;
}

long long GAMECLOCK::Milliseconds(TIME start, TIME now)
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
}

long long GAMECLOCK::Seconds(TIME start, TIME now)
{
  return std::chrono::duration_cast<std::chrono::seconds>(now - start).count();
}
