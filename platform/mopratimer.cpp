/*
 * Measures time as the difference between the derived clock's ticks and a stored start, with
 * milliseconds and seconds rounded down.
 */
#include "platform/mopratimer.h"

namespace MOPRA
{
uint64_t TIMER::Reset()
{
  start = GetTicks();
  return start;
}

uint64_t TIMER::GetElapsedMicroseconds()
{
  return GetTicks() - start;
}

uint64_t TIMER::GetElapsedMilliseconds()
{
  return (GetTicks() - start) / 1000u;
}

uint64_t TIMER::GetElapsedSeconds()
{
  return (GetTicks() - start) / 1000u / 1000u;
}

void TIMER::AddToElapsed(uint64_t amount)
{
  // An earlier start lengthens every reading: at tick 6000, start 5000 reads 1000, and after
  // adding 2000 it reads 3000.
  start -= amount;
}
} // namespace MOPRA
