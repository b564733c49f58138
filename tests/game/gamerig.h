#ifndef MOPRA_TESTS_GAME_GAMERIG_H
#define MOPRA_TESTS_GAME_GAMERIG_H

#include <chrono>
#include <vector>

#include "game/gameclock.h"
#include "game/gamerandom.h"

// A random source that gives its values in turn, again from the first when
// they run out.
class SCRIPTEDRANDOM : public GAMERANDOM
{
public:
  explicit SCRIPTEDRANDOM(std::vector<int> values) : values(values) {}
  int Next() override { return values.empty() ? 0 : values[draws++ % values.size()]; }
  size_t draws = 0;

private:
  std::vector<int> values;
};

// A random source counting up from 0.
class COUNTINGRANDOM : public GAMERANDOM
{
public:
  int Next() override { return next++; }
  int next = 0;
};

inline GAMECLOCK::TIME AtMs(long long ms)
{
  return GAMECLOCK::TIME(std::chrono::milliseconds(ms));
}

#endif
