#ifndef MOPRA_GAME_GAMECLOCK_H
#define MOPRA_GAME_GAMECLOCK_H

#include <chrono>

// The game's clock: the steady clock, behind a virtual so that tests can set
// the time the rules see.
class GAMECLOCK
{
public:
  using TIME = std::chrono::steady_clock::time_point;

  virtual ~GAMECLOCK() = default;
  virtual TIME Now();
  // The process-wide clock the game uses.
  static GAMECLOCK& Get();
  // Whole units from start to now, truncated.
  static long long Milliseconds(TIME start, TIME now);
  static long long Seconds(TIME start, TIME now);
};

#endif
