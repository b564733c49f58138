#include "entity/moprafbxcurve.h"

#include <cstring> // memcpy

#include "entity/mopraanimationbezier.h"
#include "entity/mopraanimationcurve.h"

namespace MOPRA
{
namespace FBX
{
namespace
{
const double TICKS_PER_SECOND = 46186158000.0;

float FloatFromBits(int64_t value)
{
  uint32_t bits = (uint32_t)value;
  float out;
  memcpy(&out, &bits, sizeof out);
  return out;
}

struct TANGENT
{
  float slope;
  float weight;
};

// One side of a cubic segment; false when the key has neither an
// automatic nor a user tangent.
bool ReadTangent(int32_t flags, float userSlope, uint32_t packedWeight, TANGENT* out)
{
  if (flags & CURVE::TANGENT_AUTO)
  {
    *out = {0.0f, 0.33f};
    return true;
  }
  if (flags & CURVE::TANGENT_USER)
  {
    *out = {userSlope, (float)(packedWeight & 0xFFFF) / 10000.0f};
    return true;
  }
  return false;
}
} // namespace

int64_t CURVE::DataAt(size_t i) const
{
  return i < attributeData.size() ? (int64_t)attributeData[i] : 0;
}

void CURVE::GetKeyAttribute(size_t i, int32_t* flags, size_t* dataIndex) const
{
  ATTRIBUTEWALK walk;
  WalkKeyAttribute(i, &walk, flags, dataIndex);
}

void CURVE::WalkKeyAttribute(size_t i, ATTRIBUTEWALK* walk, int32_t* flags, size_t* dataIndex) const
{
  *flags = 0;
  *dataIndex = 0;
  if (referenceCounts.empty() || referenceCounts[0] == 0 || attributeFlags.empty())
    return;
  size_t& a = walk->attribute;
  while (a < referenceCounts.size() && referenceCounts[a] > 0 && i - walk->keysBefore >= (size_t)referenceCounts[a])
    walk->keysBefore += (size_t)referenceCounts[a++];
  size_t used = a < attributeFlags.size() ? a : attributeFlags.size() - 1;
  *flags = attributeFlags[used];
  *dataIndex = 4 * used;
}

bool CURVE::BezierOf(size_t i, int32_t f, size_t d, std::array<float, 8>* out) const
{
  uint32_t weights = (f & WEIGHTED_RIGHT) ? (uint32_t)DataAt(d + 2) : 0;
  TANGENT right, left;
  if (!ReadTangent(f, FloatFromBits(DataAt(d)), weights, &right) ||
      !ReadTangent(f, FloatFromBits(DataAt(d + 1)), weights >> 16, &left))
    return false;
  if (!out)
    return true;
  const float k = FRAMES_PER_TICK;
  int64_t dt = times[i + 1] - times[i];
  float t0 = (float)times[i] * k, t1 = (float)times[i + 1] * k, span = (float)dt * k;
  float v0 = (float)values[i], v1 = (float)values[i + 1];
  float ticks = (float)dt / (float)TICKS_PER_SECOND;
  *out = {t0, v0, t0 + span * right.weight, v0 + ticks * right.weight * right.slope,
          t1 - span * left.weight, v1 - ticks * left.weight * left.slope, t1, v1};
  return true;
}

void CURVE::PrepareSegments(bool keepBeziers)
{
  size_t n = GetKeyCount();
  if (n == 1)
    segmentTypes.assign(1, 0);
  segmentTypes.reserve(segmentTypes.size() + (n > 1 ? n - 1 : 0));
  if (keepBeziers)
    beziers.reserve(beziers.size() + (n > 1 ? n - 1 : 0));
  ATTRIBUTEWALK walk;
  for (size_t i = 0; n > 1 && i + 1 < n; i++)
  {
    int32_t f;
    size_t d;
    WalkKeyAttribute(i, &walk, &f, &d);
    int64_t dt = times[i + 1] - times[i];
    segmentTypes.push_back(f & 0xE);
    if (f & CONSTANT)
      continue;
    if (f & LINEAR)
    {
      bool flat = dt == 0 || values[i + 1] == values[i];
      slopes.push_back(flat ? 0.0 : (values[i + 1] - values[i]) / (double)(float)dt);
      continue;
    }
    std::array<float, 8> points;
    if (!BezierOf(i, f, d, keepBeziers ? &points : nullptr))
      return;
    bezierCount++;
    if (keepBeziers)
      beziers.push_back(points);
  }
}

void CURVE::CopyKeys(ANIMATION::CURVE* curve) const
{
  size_t n = GetKeyCount();
  // Taken once at their final size.
  KVECTOR<ANIMATION::KEY>* keys = curve->GetKeys();
  keys->Reserve(keys->size + (uint32_t)n);
  int32_t mode = ANIMATION::KEY::CONSTANT;
  for (size_t i = 0; i < n; i++)
  {
    int32_t type = i < segmentTypes.size() && i + 1 < n ? segmentTypes[i] : -1;
    if (type >= 0 && (type & CUBIC))
      mode = ANIMATION::KEY::BEZIER;
    else if (type >= 0 && (type & LINEAR))
      mode = ANIMATION::KEY::LINEAR;
    else if (type >= 0 && (type & CONSTANT))
      mode = ANIMATION::KEY::CONSTANT;
    curve->AddKey(times[i], values[i], mode);
  }
  // The records in blocks of the curve's, each small enough (40 KB) to come
  // from the allocator's reused memory rather than fresh pages; each
  // written from the next segment that is neither constant nor linear.
  const size_t BLOCK = 1024;
  curve->GetBeziers()->Reserve(curve->GetBeziers()->size + (uint32_t)bezierCount);
  size_t segment = 0;
  ATTRIBUTEWALK walk;
  for (size_t first = 0; first < bezierCount; first += BLOCK)
  {
    size_t n = bezierCount - first < BLOCK ? bezierCount - first : BLOCK;
    ANIMATION::BEZIER* records = curve->AddBeziers((uint32_t)n);
    if (!records)
      break;
    for (size_t b = 0; b < n; b++, segment++)
    {
      while (segment < segmentTypes.size() && (segmentTypes[segment] & (CONSTANT | LINEAR)))
        segment++;
      int32_t f;
      size_t d;
      std::array<float, 8> points;
      if (segment + 1 >= GetKeyCount())
        break;
      WalkKeyAttribute(segment, &walk, &f, &d);
      if (!BezierOf(segment, f, d, &points))
        break;
      for (int p = 0; p < 4; p++)
        records[b].points[p] = {points[2 * p], points[2 * p + 1]};
    }
  }
  if (n > 0)
    curve->Prepare();
}
} // namespace FBX
} // namespace MOPRA
