/*
 * Keeps animation sets in one map by name and does the tick and curve arithmetic. RegisterSet
 * passes ownership to the map. A pointer from GetSet dangles once its set is replaced or DeleteAll
 * runs.
 */
#include "entity/mopraanimation.h"

#include <map>

#include "entity/mopraanimationset.h"

namespace MOPRA
{
namespace ANIMATION
{
namespace
{
std::map<std::string, SET*>& Registry()
{
  static std::map<std::string, SET*> registry;
  return registry;
}
} // namespace

SET* GetSet(const std::string& name)
{
  return Registry()[name];
}

void RegisterSet(SET* set)
{
  if (!set)
    return;
  SET*& slot = Registry()[set->GetName()];
  // Registering the same set again must not delete it.
  if (slot != set)
    delete slot;
  slot = set;
}

void DeleteAll()
{
  for (auto& entry : Registry())
    delete entry.second;
  Registry().clear();
}

size_t GetRegisteredCount()
{
  return Registry().size();
}

int64_t FrameTicks(int32_t milliseconds)
{
  return (int64_t)milliseconds * TICKS_PER_MILLISECOND;
}

int64_t AddTicks(int64_t a, int64_t b)
{
  int64_t sum;
  // Overflow needs operands of one sign, so b's sign picks the limit.
  if (__builtin_add_overflow(a, b, &sum))
    return b > 0 ? INT64_MAX : INT64_MIN;
  return sum;
}

int64_t SubtractTicks(int64_t a, int64_t b)
{
  int64_t difference;
  if (__builtin_sub_overflow(a, b, &difference))
    return b < 0 ? INT64_MAX : INT64_MIN;
  return difference;
}

int64_t WholeTicks(double ticks)
{
  // The negated test also catches NaN; 9.2e18 lies just below 2^63, so the cast stays in range.
  if (!(ticks > -9.2e18))
    return ticks != ticks ? 0 : INT64_MIN;
  return ticks < 9.2e18 ? (int64_t)ticks : INT64_MAX;
}

float Factorial(float n)
{
  float result = 1.0f;
  // For n = 4 the factors 2, 3 and 4 give 24.
  for (float factor = 2.0f; factor <= n; factor += 1.0f)
    result *= factor;
  return result;
}

float Binomial(float n, float k)
{
  float lower = Factorial(k) * Factorial(n - k);
  return lower == 0.0f ? 0.0f : Factorial(n) / lower;
}

float Lerp(float a, float b, float t)
{
  return (1.0f - t) * a + t * b;
}

BEZIER::POINT LerpPoint(const BEZIER::POINT& a, const BEZIER::POINT& b, float t)
{
  BEZIER::POINT p;
  p.x = Lerp(a.x, b.x, t);
  p.y = Lerp(a.y, b.y, t);
  return p;
}
} // namespace ANIMATION
} // namespace MOPRA
