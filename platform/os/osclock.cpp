/*
 * Wraps the POSIX clocks: the monotonic one for measuring, the calendar one for display, and
 * nanosleep for waiting.
 */
#include "platform/os/osclock.h"

#include <cerrno>
#include <ctime>
#include <sched.h>

uint64_t OSCLOCK::GetMicroseconds()
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Widened before multiplying; 2 s and 5000700 ns give 2005000.
  return (uint64_t)now.tv_sec * 1000000u + (uint64_t)now.tv_nsec / 1000u;
}

OSCLOCK::LOCALTIME OSCLOCK::GetLocalTime()
{
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local = {};
  time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  LOCALTIME result;
  // struct tm counts years from 1900 and months from 0.
  result.year = local.tm_year + 1900;
  result.month = local.tm_mon + 1;
  result.day = local.tm_mday;
  result.hour = local.tm_hour;
  result.minute = local.tm_min;
  result.second = local.tm_sec;
  result.millisecond = now.tv_nsec / 1000000;
  return result;
}

void OSCLOCK::Sleep(uint32_t milliseconds)
{
  if (milliseconds == 0)
  {
    sched_yield();
    return;
  }
  timespec rest;
  rest.tv_sec = milliseconds / 1000;
  // nanosleep needs this part below one second: 1500 ms becomes 1 s and 500000000 ns.
  rest.tv_nsec = (long)(milliseconds % 1000) * 1000000L;
  // A signal ends nanosleep early and leaves the remaining time in rest, so the loop sleeps only
  // that.
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR)
  {
  }
}
