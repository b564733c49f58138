/*
 * Supplies the frame time and a replaceable millisecond clock, called through a function pointer
 * that is never null.
 */
#include "entity/mopraframetime.h"

#include "platform/os/osclock.h"

namespace MOPRA
{
int32_t FRAMETIME = 0;

namespace
{
FRAMECLOCK frameClock = GetClockMilliseconds;
} // namespace

int32_t GetClockMilliseconds()
{
  // Going through uint32_t keeps the low 32 bits, so the value wraps after about 49.7 days.
  return (int32_t)(uint32_t)(OSCLOCK::GetMicroseconds() / 1000);
}

void SetFrameClock(FRAMECLOCK clock)
{
  frameClock = clock ? clock : GetClockMilliseconds;
}

int32_t GetFrameClock()
{
  return frameClock();
}
} // namespace MOPRA
