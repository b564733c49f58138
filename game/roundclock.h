#ifndef MOPRA_GAME_ROUNDCLOCK_H
#define MOPRA_GAME_ROUNDCLOCK_H

#include <string>

// The round clock: 140 seconds, shown as minutes and two-digit seconds.
class ROUNDCLOCK
{
public:
  static constexpr int ROUND_SECONDS = 140;

  static int GetSecondsLeft(int elapsedSeconds) { return ROUND_SECONDS - elapsedSeconds; }
  // "2:20" for 140, "0:09" for 9. Negative values are shown as "0:00".
  static std::string GetText(int secondsLeft);
};

#endif
