#include "entity/mopraframetime.h"

#include "platform/os/osclock.h"

namespace MOPRA
{
int32_t FRAMETIME = 0;

int32_t GetClockMilliseconds()
{
  return (int32_t)(uint32_t)(OSCLOCK::GetMicroseconds() / 1000);
}
} // namespace MOPRA
