#include "geometry/grpanimationtangents.h"

#include <cmath>   // fabs
#include <cstring> // memcpy

namespace GRPANIMATION
{
namespace
{
const int32_t MODES = TANGENTS::AUTO | TANGENTS::TCB | TANGENTS::USER | TANGENTS::TIMEINDEPENDENT;
const double TICKS_PER_SECOND = 46186158000.0;

// The slope from (t0, v0) to (t1, v1) in values per second; 0 over no time.
double Slope(double t0, double v0, double t1, double v1)
{
  return t1 > t0 ? (v1 - v0) * TICKS_PER_SECOND / (t1 - t0) : 0.0;
}

// One side: automatic (slope automatic), or user with its slope and weight;
// false for a mode that is not evaluated, which gets the automatic tangent.
bool Side(int32_t mode, float userSlope, bool weighted, uint32_t weightBits, double automatic, float* slope,
          float* weight)
{
  if (!(mode & TANGENTS::AUTO) && (mode & TANGENTS::USER))
  {
    *slope = userSlope;
    *weight = weighted ? (float)(weightBits & 0xFFFF) / 10000.0f : TANGENTS::DEFAULT_WEIGHT;
    return true;
  }
  *slope = (float)automatic;
  *weight = TANGENTS::AUTO_WEIGHT;
  return (mode & (TANGENTS::AUTO | TANGENTS::TIMEINDEPENDENT)) != 0;
}

bool Clamped(int32_t flags)
{
  return (flags & (TANGENTS::CLAMP | TANGENTS::CLAMP_PROGRESSIVE)) != 0;
}
} // namespace

uint32_t TANGENTS::DataBits(double written, int64_t fileVersion)
{
  if (fileVersion >= BITS_VERSION)
    return written >= -2147483648.0 && written < 4294967296.0 ? (uint32_t)(int64_t)written : 0;
  float value = (float)written;
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

float TANGENTS::DataValue(double written, int64_t fileVersion)
{
  uint32_t bits = DataBits(written, fileVersion);
  float value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

TANGENTS::KEYS TANGENTS::Around(const int64_t* times, const double* values, size_t count, size_t i)
{
  KEYS keys;
  keys.before = i > 0;
  keys.after = i + 2 < count;
  for (int k = 0; k < 4; k++)
  {
    size_t at = i + (size_t)k;
    if (at == 0 || at > count)
      continue;
    keys.time[k] = (double)times[at - 1];
    keys.value[k] = values[at - 1];
  }
  return keys;
}

double TANGENTS::AutomaticSlope(const double time[3], const double value[3], bool previous, bool next, bool clamped)
{
  if (!previous && !next)
    return 0.0;
  if (!previous || !next)
    return clamped ? 0.0 : previous ? Slope(time[0], value[0], time[1], value[1])
                                    : Slope(time[1], value[1], time[2], value[2]);
  double rise = value[1] - value[0], onward = value[2] - value[1];
  if (rise * onward <= 0.0)
    return 0.0;
  double slope = Slope(time[0], value[0], time[2], value[2]);
  if (!clamped)
    return slope;
  // The handles a third of each segment long stay within the neighbours.
  double most = std::fmin(std::fabs(3.0 * Slope(time[0], value[0], time[1], value[1])),
                          std::fabs(3.0 * Slope(time[1], value[1], time[2], value[2])));
  return std::fabs(slope) > most ? std::copysign(most, slope) : slope;
}

bool TANGENTS::Read(int32_t flags, int32_t nextFlags, float rightSlopeIn, float nextLeftSlope, uint32_t packedWeights,
                    const KEYS& keys)
{
  int32_t leftMode = (nextFlags & MODES) ? nextFlags : flags;
  double first = AutomaticSlope(keys.time, keys.value, keys.before, true, Clamped(flags));
  double second = AutomaticSlope(keys.time + 1, keys.value + 1, true, keys.after, Clamped(leftMode));
  bool right = Side(flags, rightSlopeIn, (flags & WEIGHTED_RIGHT) != 0, packedWeights, first, &rightSlope, &rightWeight);
  bool left = Side(leftMode, nextLeftSlope, (flags & WEIGHTED_NEXT_LEFT) != 0, packedWeights >> 16, second, &leftSlope,
                   &leftWeight);
  return right && left;
}
} // namespace GRPANIMATION
