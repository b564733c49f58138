#ifndef MOPRA_PLATFORM_WINDOWS_KWINDOWSTIMER_H
#define MOPRA_PLATFORM_WINDOWS_KWINDOWSTIMER_H

#include "platform/mopratimer.h"

// The stopwatch over the monotonic clock; measures from its creation.
class KWINDOWSTIMER : public MOPRA::TIMER
{
public:
  KWINDOWSTIMER();
  uint64_t GetTicks() override;
};

#endif
