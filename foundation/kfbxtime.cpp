/*
 * Rescales key times of files with TCDefinition 0 to the standard tick rate, clamped to the 64-bit
 * range; other times pass unchanged.
 */
#include "foundation/kfbxtime.h"

#include <cmath> // llround

int64_t KFBXTIME::Standard(int64_t written, int64_t tcDefinition)
{
  if (tcDefinition != 0)
    return written;
  // One second, 141120000 ticks, becomes 46186158000.
  const double ticks = (double)written * ((double)TICKS_PER_SECOND / (double)TCDEFINITION_0_TICKS_PER_SECOND);
  // The largest double below 2^63, and its negative.
  const double most = 9223372036854774784.0;
  if (ticks >= most)
    return INT64_MAX;
  if (ticks <= -most)
    return INT64_MIN;
  return (int64_t)std::llround(ticks);
}
