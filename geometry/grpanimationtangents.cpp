#include "geometry/grpanimationtangents.h"

#include <cmath>   // fabs, copysign, isfinite, HUGE_VAL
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

// A handle's weight: packed (x 10000 in 16 bits) when weighted, else the
// automatic one.
float WeightOf(bool weighted, uint32_t bits)
{
  return weighted ? (float)(bits & 0xFFFF) / 10000.0f : TANGENTS::AUTO_WEIGHT;
}

// One side: automatic (slope automatic), or user with its slope; either
// weighted by the packed weight when its flag is on. False for a mode that
// is not evaluated, which gets the automatic tangent and its weight.
bool Side(int32_t mode, float userSlope, bool weighted, uint32_t weightBits, double automatic, float* slope,
          float* weight)
{
  const bool user = !(mode & TANGENTS::AUTO) && (mode & TANGENTS::USER);
  const bool evaluated = user || (mode & (TANGENTS::AUTO | TANGENTS::TIMEINDEPENDENT));
  *slope = user ? userSlope : (float)automatic;
  if (weighted && evaluated)
    *weight = WeightOf(true, weightBits);
  else
    *weight = user ? TANGENTS::DEFAULT_WEIGHT : TANGENTS::AUTO_WEIGHT;
  return evaluated;
}

// A move smaller than this (values per second) moves nothing: past 500 the
// bias goes its own way.
const double LEAST_MOVE = 1e-5;

// The automatic slope moved by the key's bias b: towards the right
// segment's slope (b > 0) or the left one's (b < 0) by |b| / 100, and past
// 500 on by (|b| / 100 - 5)^2 x 40 the way it moved it (the bias's way
// where it moved nothing, as at an end key, whose sides are one segment).
double Biased(double slope, double left, double right, double bias)
{
  if (bias == 0.0 || !std::isfinite(bias))
    return slope;
  const double part = std::fabs(bias) / 100.0;
  const double moved = (bias > 0.0 ? right : left) - slope;
  slope += part * moved;
  if (part > 5.0)
    slope += std::copysign((part - 5.0) * (part - 5.0) * 40.0, std::fabs(moved) < LEAST_MOVE ? bias : moved);
  return slope;
}

// The slope no steeper than keeps each handle (its weight of its segment
// long) between the key's value and its neighbour's: 0 where either side
// does not go the slope's way.
double Progressive(double slope, double left, double right, const float weight[2])
{
  if (slope * left <= 0.0 || slope * right <= 0.0)
    return 0.0;
  // A handle of no length stays at its key whatever the slope.
  auto steepest = [](double side, float part) { return part > 0.0f ? std::fabs(side) / part : HUGE_VAL; };
  const double most = std::fmin(steepest(left, weight[0]), steepest(right, weight[1]));
  return std::fabs(slope) > most ? std::copysign(most, slope) : slope;
}


// The bias of an automatic key's side as its key data hold it (0 for
// others): the first value for the key's right side, minus the previous
// key's second value for its left side.
double BiasOf(int32_t mode, float written)
{
  return (mode & TANGENTS::AUTO) && !(mode & TANGENTS::TIMEINDEPENDENT) ? (double)written : 0.0;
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

double TANGENTS::AutomaticSlope(const double time[3], const double value[3], bool previous, bool next, int32_t flags,
                                double bias, const float weight[2])
{
  if (!previous && !next)
    return 0.0;
  if ((flags & CLAMP) && ((previous && value[1] == value[0]) || (next && value[1] == value[2])))
    return 0.0;
  if (!previous || !next)
  {
    if (flags & CLAMP_PROGRESSIVE)
      return 0.0;
    const double line =
        previous ? Slope(time[0], value[0], time[1], value[1]) : Slope(time[1], value[1], time[2], value[2]);
    return (flags & TIMEINDEPENDENT) ? line : Biased(line, line, line, bias);
  }
  const double left = Slope(time[0], value[0], time[1], value[1]);
  const double right = Slope(time[1], value[1], time[2], value[2]);
  double slope = Slope(time[0], value[0], time[2], value[2]);
  if (!(flags & TIMEINDEPENDENT))
  {
    const double d = time[2] > time[0] ? (time[1] - time[0]) / (time[2] - time[0]) : 0.5;
    slope = Biased(0.5 * slope + 0.5 * ((1.0 - d) * left + d * right), left, right, bias);
  }
  return (flags & CLAMP_PROGRESSIVE) ? Progressive(slope, left, right, weight) : slope;
}

void TANGENTS::TakeFarWeights(KEYS* keys, int32_t beforeFlags, uint32_t beforeWeights, int32_t lastFlags,
                              uint32_t lastWeights)
{
  keys->farWeight[0] = WeightOf((beforeFlags & WEIGHTED_NEXT_LEFT) != 0, beforeWeights >> 16);
  keys->farWeight[1] = WeightOf((lastFlags & WEIGHTED_RIGHT) != 0, lastWeights);
}

bool TANGENTS::Read(int32_t flags, int32_t nextFlags, float rightSlopeIn, float nextLeftSlope, uint32_t packedWeights,
                    const KEYS& keys)
{
  int32_t leftMode = (nextFlags & MODES) ? nextFlags : flags;
  // Each key's handles on both sides: a progressive clamp keeps both.
  const float firstWeights[2] = {keys.farWeight[0], WeightOf((flags & WEIGHTED_RIGHT) != 0, packedWeights)};
  const float secondWeights[2] = {WeightOf((flags & WEIGHTED_NEXT_LEFT) != 0, packedWeights >> 16), keys.farWeight[1]};
  double first =
      AutomaticSlope(keys.time, keys.value, keys.before, true, flags, BiasOf(flags, rightSlopeIn), firstWeights);
  double second = AutomaticSlope(keys.time + 1, keys.value + 1, true, keys.after, leftMode,
                                 -BiasOf(leftMode, nextLeftSlope), secondWeights);
  bool right = Side(flags, rightSlopeIn, (flags & WEIGHTED_RIGHT) != 0, packedWeights, first, &rightSlope, &rightWeight);
  bool left = Side(leftMode, nextLeftSlope, (flags & WEIGHTED_NEXT_LEFT) != 0, packedWeights >> 16, second, &leftSlope,
                   &leftWeight);
  return right && left;
}
} // namespace GRPANIMATION
