#ifndef MOPRA_ENTITY_MOPRAFRAMETIME_H
#define MOPRA_ENTITY_MOPRAFRAMETIME_H

#include <cstdint>

namespace MOPRA
{
// Milliseconds of the last frame: written by each scene update, read by the
// animation player.
extern int32_t FRAMETIME;

// Milliseconds of the monotonic clock (wall time, not processor time);
// arbitrary origin, wraps like the 32-bit value it is.
int32_t GetClockMilliseconds();

// The clock scene updates read, in milliseconds; null restores the
// monotonic clock.
using FRAMECLOCK = int32_t (*)();
void SetFrameClock(FRAMECLOCK clock);
int32_t GetFrameClock();
} // namespace MOPRA

#endif
