#include "platform/windows/kwindowstimer.h"

#include "platform/os/osclock.h"

KWINDOWSTIMER::KWINDOWSTIMER()
{
  Reset();
}

uint64_t KWINDOWSTIMER::GetTicks()
{
  return OSCLOCK::GetMicroseconds();
}
