#ifndef MOPRA_PLATFORM_MOPRATIMER_H
#define MOPRA_PLATFORM_MOPRATIMER_H

#include <cstdint>

namespace MOPRA
{
// A microsecond stopwatch. Made by the platform factory (already measuring),
// owned by the caller; not shared between threads.
class TIMER
{
public:
  TIMER() = default;
  virtual ~TIMER() = default;
  // Current time in microseconds from an arbitrary origin; never goes back.
  virtual uint64_t GetTicks() = 0;

  uint64_t Reset();
  uint64_t GetElapsedMicroseconds();
  uint64_t GetElapsedMilliseconds();
  uint64_t GetElapsedSeconds();
  // Every later elapsed reading grows by amount microseconds.
  void AddToElapsed(uint64_t amount);

protected:
  uint64_t start = 0;
};
} // namespace MOPRA

#endif
