#include "geometry/grpanimationcurve.h"

#include <algorithm> // lower_bound
#include <cstring>   // memcpy
#include <mutex>
#include <new>       // std::nothrow

#include "geometry/grpanimationtangents.h"
#include "geometry/grpbeziercurve.h"

namespace GRPANIMATION
{
namespace
{
// Slope divisor of the tangents (the tick rate in single precision).
const float SLOPE_TICKS = 46186156032.0f;
// Segment curves per block (about 64 KB): small enough to come from the
// allocator's reused memory rather than fresh pages of their own. Playback
// asks for the segments it passes through, so a block serves a run of them.
const uint32_t SEGMENTBLOCK = 200;

// Guards the first build of segment curves, shared by every curve: builds
// are few and short.
std::mutex& BuildLock()
{
  static std::mutex* lock = new std::mutex();
  return *lock;
}

float TicksToFrames30(int64_t ticks)
{
  return (float)((double)ticks * 30.0 / (double)TICKS_PER_SECOND);
}

// The attribute of each key, for keys asked in ascending order: the first
// attribute whose running sum of reference counts passes the key, else the
// last one; -1 without attributes. Counts may be negative, so the cursor
// follows the largest sum so far, which passes a key first where the sum
// does. One walk over the counts for all keys.
class ATTRIBUTECURSOR
{
public:
  ATTRIBUTECURSOR(const KVECTOR<int32_t>& counts, uint32_t flagCount) : counts(counts), flagCount(flagCount)
  {
    if (counts.size)
      covered = largest = counts.data[0];
  }

  int32_t At(int64_t key)
  {
    if (!counts.size)
      return flagCount ? 0 : -1;
    while (key >= largest && index + 1 < counts.size)
    {
      covered += counts.data[++index];
      if (covered > largest)
        largest = covered;
    }
    return (int32_t)index;
  }

private:
  const KVECTOR<int32_t>& counts;
  uint32_t flagCount;
  uint32_t index = 0;
  int64_t covered = 0;
  int64_t largest = 0;
};
} // namespace

CURVE::CURVE() = default;

CURVE::~CURVE()
{
  DeleteSegmentCurves();
}

void CURVE::DeleteSegmentCurves()
{
  for (uint32_t i = 0; i < segmentBlocks.size; i++)
    delete[] segmentBlocks.data[i];
  segmentBlocks.Resize(0);
  blockNext = nullptr;
  blockRoom = 0;
  cubicToCome = 0;
  segmentCurves.keys.Resize(0);
  segmentCurves.values.Resize(0);
  segmentAttributes.Resize(0);
}

int32_t CURVE::CubicPlace(int32_t segment) const
{
  // The segment numbers ascend.
  const int32_t* keys = segmentCurves.keys.data;
  uint32_t low = (uint32_t)(std::lower_bound(keys, keys + segmentCurves.keys.size, segment) - keys);
  if (low >= segmentCurves.keys.size || keys[low] != segment || low >= segmentCurves.values.size ||
      3 * (size_t)low + 3 > segmentAttributes.size || (uint32_t)segment + 1 >= keyTimes.size ||
      (uint32_t)segment + 1 >= keyValues.size)
    return -1;
  return (int32_t)low;
}

void CURVE::FillSegmentCurve(int32_t place, int32_t segment, GRPBEZIERCURVE* curve) const
{
  float p[8];
  ControlPoints(segment, segmentAttributes.data + 3 * place, p);
  curve->P0 = GRPPOINT(p[0], p[1], 0.0f);
  curve->P1 = GRPPOINT(p[2], p[3], 0.0f);
  curve->P2 = GRPPOINT(p[4], p[5], 0.0f);
  curve->P3 = GRPPOINT(p[6], p[7], 0.0f);
}

GRPBEZIERCURVE* CURVE::GetSegmentCurve(int32_t segment) const
{
  int32_t place = CubicPlace(segment);
  if (place < 0)
    return nullptr;
  // Readers on several threads: a curve is published whole (release) and
  // seen whole (acquire); the first build of each runs under the lock.
  GRPBEZIERCURVE** slot = &segmentCurves.values.data[place];
  GRPBEZIERCURVE* curve = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
  if (curve)
    return curve;
  std::lock_guard<std::mutex> hold(BuildLock());
  curve = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
  if (curve)
    return curve;
  curve = NextSegmentCurve();
  if (!curve)
    return nullptr;
  FillSegmentCurve(place, segment, curve);
  __atomic_store_n(slot, curve, __ATOMIC_RELEASE);
  return curve;
}

GRPBEZIERCURVE* CURVE::NextSegmentCurve() const
{
  if (!blockRoom)
  {
    uint32_t n = cubicToCome < SEGMENTBLOCK ? cubicToCome : SEGMENTBLOCK;
    GRPBEZIERCURVE* block = n ? new (std::nothrow) GRPBEZIERCURVE[n] : nullptr;
    if (!block)
      return nullptr;
    if (!segmentBlocks.Add(block))
    {
      delete[] block;
      return nullptr;
    }
    blockNext = block;
    blockRoom = n;
  }
  cubicToCome--;
  blockRoom--;
  return blockNext++;
}

int32_t CURVE::GetSegmentFlag(int32_t segment) const
{
  return segment >= 0 && (uint32_t)segment < segmentFlags.size ? segmentFlags.data[segment] & KEYFLAG_INTERPOLATION
                                                                : 0;
}

bool CURVE::ShowsNext(int32_t segment) const
{
  return segment >= 0 && (uint32_t)segment < segmentFlags.size &&
         (segmentFlags.data[segment] & KEYFLAG_CONSTANT_NEXT) != 0;
}

bool CURVE::BuildCubic(int32_t i, const int32_t attributes[3])
{
  TANGENTS tangents;
  if (!Tangents(i, attributes, &tangents))
    automaticInstead++;
  return segmentAttributes.Add(attributes[0]) && segmentAttributes.Add(attributes[1]) &&
         segmentAttributes.Add(attributes[2]) && segmentCurves.Add(i, nullptr);
}

bool CURVE::Tangents(int32_t segment, const int32_t attributes[3], TANGENTS* tangents) const
{
  auto flags = [this](int32_t attribute) {
    return attribute >= 0 && (uint32_t)attribute < keyAttributeFlags.size ? keyAttributeFlags.data[attribute] : 0;
  };
  auto data = [this](int32_t attribute, int entry) {
    uint32_t at = (uint32_t)attribute * 4 + (uint32_t)entry;
    return attribute >= 0 && at < keyAttributeData.size ? keyAttributeData.data[at] : 0.0f;
  };
  // The packed weights are stored in the float slot as raw bits.
  auto weights = [&data](int32_t attribute) {
    float packed = data(attribute, 2);
    uint32_t bits;
    static_assert(sizeof(bits) == sizeof(packed), "float is 32 bits");
    memcpy(&bits, &packed, sizeof(bits));
    return bits;
  };
  const int32_t before = attributes[0], a = attributes[1], b = attributes[2];
  TANGENTS::KEYS keys = TANGENTS::Around(keyTimes.data, keyValues.data, (size_t)keyCount, (size_t)segment);
  TANGENTS::TakeFarWeights(&keys, flags(before), weights(before), flags(b), weights(b));
  return tangents->Read(flags(a), flags(b), data(a, 0), data(a, 1), weights(a), keys);
}

void CURVE::ControlPoints(int32_t i, const int32_t attributes[3], float points[8]) const
{
  TANGENTS tangents;
  Tangents(i, attributes, &tangents);
  const float rightSlope = tangents.rightSlope, rightWeight = tangents.rightWeight;
  const float leftSlope = tangents.leftSlope, leftWeight = tangents.leftWeight;
  float t0 = TicksToFrames30(keyTimes.data[i]), t1 = TicksToFrames30(keyTimes.data[i + 1]);
  // In double: key times at the ends of the tick range do not overflow.
  float dt = (float)((double)keyTimes.data[i + 1] - (double)keyTimes.data[i]);
  float dtFrames = t1 - t0;
  float y0 = (float)keyValues.data[i], y1 = (float)keyValues.data[i + 1];
  points[0] = t0;
  points[1] = y0;
  points[2] = t0 + dtFrames * rightWeight;
  points[3] = y0 + dt * rightWeight * rightSlope / SLOPE_TICKS;
  points[4] = t1 - dtFrames * leftWeight;
  points[5] = y1 - dt * leftWeight * leftSlope / SLOPE_TICKS;
  points[6] = t1;
  points[7] = y1;
}

int32_t CURVE::InterpolationOf(int32_t attribute) const
{
  if (attribute < 0 || (uint32_t)attribute >= keyAttributeFlags.size)
    return 0;
  int32_t flags = keyAttributeFlags.data[attribute];
  bool stepped = (flags & KEYFLAG_INTERPOLATION) == KEYFLAG_CONSTANT;
  return (flags & KEYFLAG_INTERPOLATION) | (stepped ? flags & KEYFLAG_CONSTANT_NEXT : 0);
}

bool CURVE::BuildSegments()
{
  segmentFlags.Resize(0);
  DeleteSegmentCurves();
  keyCount = (int32_t)(keyTimes.size < keyValues.size ? keyTimes.size : keyValues.size);
  attributeCount = (int32_t)keyAttributeFlags.size;
  segmentCount = 0;
  automaticInstead = 0;
  if (!keyCount)
    return false;
  firstKeyTime = keyTimes.data[0];
  lastKeyTime = keyTimes.data[keyCount - 1];
  firstValue = (float)keyValues.data[0];
  lastValue = (float)keyValues.data[keyCount - 1];

  if (keyCount == 1)
  {
    if (keyAttributeFlags.size)
      keyAttributeFlags.data[0] = KEYFLAG_CONSTANT;
    segmentFlags.Add(KEYFLAG_CONSTANT);
    return true;
  }

  ATTRIBUTECURSOR attributes(keyAttributeReferenceCounts, keyAttributeFlags.size);
  int32_t before = -1;
  for (int32_t i = 0; i + 1 < keyCount; i++)
  {
    const int32_t around[3] = {before, attributes.At(i), attributes.At(i + 1)};
    int32_t flags = InterpolationOf(around[1]);
    // Without memory for a cubic segment's listing the building ends.
    if ((flags & KEYFLAG_CUBIC) && !BuildCubic(i, around))
      break;
    segmentFlags.Add(flags);
    before = around[1];
  }
  segmentCount = (int32_t)segmentCurves.GetSize();
  // The curves are made when first asked for, in blocks sized from this.
  cubicToCome = (uint32_t)segmentCount;
  return true;
}

bool CURVE::EvaluateSegment(int32_t i, int64_t t)
{
  double start = (double)keyTimes.data[i], end = (double)keyTimes.data[i + 1];
  segmentStart = start;
  segmentEnd = end;
  int32_t flags = GetSegmentFlag(i);
  if (flags & KEYFLAG_CUBIC)
  {
    GRPBEZIERCURVE* curve = GetSegmentCurve(i);
    // Without memory for the kept curve, one on the stack for this value.
    GRPBEZIERCURVE own;
    int32_t place = curve ? -1 : CubicPlace(i);
    if (place >= 0)
    {
      FillSegmentCurve(place, i, &own);
      curve = &own;
    }
    if (curve && start != end)
    {
      // The Bezier's x is time: its value where that time is t.
      double s = GRPBEZIERCURVE::ParameterAt(curve->P0.x, curve->P1.x, curve->P2.x, curve->P3.x,
                                             ((double)t - start) / (end - start));
      GRPPOINT at;
      curve->Evaluate(&at, (float)s);
      value = at.y;
    }
  }
  else if (flags & KEYFLAG_LINEAR)
  {
    double y0 = keyValues.data[i], y1 = keyValues.data[i + 1];
    value = (float)(y0 + (y1 - y0) * ((double)t - start) / (end - start));
  }
  else if (flags & KEYFLAG_CONSTANT)
    // A key marked "next" holds its own value at its time only.
    value = (float)keyValues.data[ShowsNext(i) && t != keyTimes.data[i] ? i + 1 : i];
  cachedSegment = i;
  return true;
}

double CURVE::EndSlope(bool last) const
{
  const int32_t i = last ? keyCount - 2 : 0;
  const int32_t flags = GetSegmentFlag(i);
  const double ticks = (double)keyTimes.data[i + 1] - (double)keyTimes.data[i];
  if ((flags & KEYFLAG_LINEAR) && ticks > 0.0)
    return (keyValues.data[i + 1] - keyValues.data[i]) / ticks;
  const GRPBEZIERCURVE* curve = (flags & KEYFLAG_CUBIC) ? GetSegmentCurve(i) : nullptr;
  if (!curve)
    return 0.0;
  const double x[4] = {curve->P0.x, curve->P1.x, curve->P2.x, curve->P3.x};
  const double y[4] = {curve->P0.y, curve->P1.y, curve->P2.y, curve->P3.y};
  return EXTRAPOLATION::CubicSlope(x, y, ticks, last);
}

void CURVE::Evaluate(int64_t t)
{
  if (!active)
    return;
  if (!keyCount)
  {
    value = 0.0f;
    return;
  }
  if (keyCount > 1 && (t > lastKeyTime || t < firstKeyTime))
  {
    const EXTRAPOLATION& beyond = t > lastKeyTime ? postExtrapolation : preExtrapolation;
    int64_t within = 0, cycles = 0;
    if (beyond.Place(t, firstKeyTime, lastKeyTime, &within, &cycles))
    {
      Evaluate(within);
      value = (float)(value + (double)cycles * (keyValues.data[keyCount - 1] - keyValues.data[0]));
      return;
    }
    if (beyond.KeepsSlope())
    {
      const bool after = t > lastKeyTime;
      value = (float)EXTRAPOLATION::Continued(t, after ? lastKeyTime : firstKeyTime, after ? lastValue : firstValue,
                                             EndSlope(after));
      return;
    }
  }
  // A one-key curve is its key's value at every time.
  if (t >= lastKeyTime || t <= firstKeyTime)
  {
    value = t >= lastKeyTime ? lastValue : firstValue;
    return;
  }
  int32_t segments = keyCount - 1;
  int32_t from = cachedSegment >= 0 && cachedSegment < segments ? cachedSegment : 0;
  // From the cached segment to the last, then from the first to the cached.
  for (int32_t pass = 0; pass < 2; pass++)
  {
    int32_t begin = pass ? 0 : from, stop = pass ? from : segments;
    for (int32_t i = begin; i < stop; i++)
    {
      if ((GetSegmentFlag(i) & KEYFLAG_CONSTANT) && keyTimes.data[i + 1] == t)
      {
        value = (float)keyValues.data[i + 1];
        cachedSegment = i;
        return;
      }
      if (keyTimes.data[i] <= t && t < keyTimes.data[i + 1])
      {
        EvaluateSegment(i, t);
        return;
      }
    }
  }
  cachedSegment = 0;
}
} // namespace GRPANIMATION
