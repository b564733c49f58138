#ifndef MOPRA_PLATFORM_OS_OSCLOCK_H
#define MOPRA_PLATFORM_OS_OSCLOCK_H

#include <cstdint>

// Clocks and sleeping.
class OSCLOCK
{
public:
  // Local calendar time with milliseconds.
  struct LOCALTIME
  {
    int year;   // e.g. 2024
    int month;  // 1-12
    int day;    // 1-31
    int hour;   // 0-23
    int minute; // 0-59
    int second; // 0-60
    int64_t millisecond; // 0-999
  };

  // Microseconds of the monotonic clock: never goes backwards, arbitrary origin.
  static uint64_t GetMicroseconds();
  // The calendar clock, converted to local time.
  static LOCALTIME GetLocalTime();
  // Suspends the calling thread; 0 gives up the rest of its time slice.
  static void Sleep(uint32_t milliseconds);
};

#endif
