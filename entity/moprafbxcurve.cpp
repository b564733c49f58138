/*
 * Turns the keys of an FBX animation curve into segments and copies them into the engine's curve.
 * Key attributes are stored as runs, and small walk records remember the current run so that a
 * pass over the keys need not search from the start each time. PrepareSegments has to run before
 * CopyKeys, which relies on its segment types and its count of cubic segments.
 */
#include "entity/moprafbxcurve.h"

#include "entity/mopraanimationbezier.h"
#include "entity/mopraanimationcurve.h"
#include "geometry/grpanimationtangents.h"

namespace MOPRA
{
namespace FBX
{
namespace
{
const double TICKS_PER_SECOND = 46186158000.0;
} // namespace

// Reads past the end give 0, so callers may add offsets to a data index without checking the
// array's length.
double CURVE::DataAt(size_t i) const
{
  return i < attributeData.size() ? attributeData[i] : 0.0;
}

void CURVE::GetKeyAttribute(size_t i, int32_t* flags, size_t* dataIndex) const
{
  ATTRIBUTEWALK walk;
  WalkKeyAttribute(i, &walk, flags, dataIndex);
}

// A walk only moves forward: with a smaller i than before, i - keysBefore would wrap to a huge
// number and skip runs. With counts {3, 2}, key 3 steps to run 1 and gets data index 4.
void CURVE::WalkKeyAttribute(size_t i, ATTRIBUTEWALK* walk, int32_t* flags, size_t* dataIndex) const
{
  *flags = 0;
  *dataIndex = 0;
  if (referenceCounts.empty() || referenceCounts[0] == 0 || attributeFlags.empty())
    return;
  size_t& a = walk->attribute;
  while (a < referenceCounts.size() && referenceCounts[a] > 0 && i - walk->keysBefore >= (size_t)referenceCounts[a])
    walk->keysBefore += (size_t)referenceCounts[a++];
  // Keys beyond the described runs take the last flags there are.
  size_t used = a < attributeFlags.size() ? a : attributeFlags.size() - 1;
  *flags = attributeFlags[used];
  *dataIndex = 4 * used;
}

// Entries 0, 1 and 2 of flags and data belong to the keys before, at and after the segment's
// start; key i + 1 must exist. The points are filled in even when the result is false.
bool CURVE::BezierOf(size_t i, const int32_t flags[3], const size_t data[3], std::array<float, 8>* out) const
{
  using GRPANIMATION::TANGENTS;
  auto weights = [this](size_t d) { return TANGENTS::DataBits(DataAt(d + 2), fileVersion); };
  TANGENTS::KEYS keys = TANGENTS::Around(times.data(), values.data(), GetKeyCount(), i);
  TANGENTS::TakeFarWeights(&keys, flags[0], weights(data[0]), flags[2], weights(data[2]));
  TANGENTS tangents;
  bool asWritten = tangents.Read(flags[1], flags[2], TANGENTS::DataValue(DataAt(data[1]), fileVersion),
                                 TANGENTS::DataValue(DataAt(data[1] + 1), fileVersion), weights(data[1]), keys);
  const float k = FRAMES_PER_TICK;
  // In double: key times at the ends of the tick range do not overflow.
  double dt = (double)times[i + 1] - (double)times[i];
  float t0 = (float)times[i] * k, t1 = (float)times[i + 1] * k, span = (float)dt * k;
  float v0 = (float)values[i], v1 = (float)values[i + 1];
  // This holds seconds, as the slopes are per second: over one second, weight 1/3 and slope 3
  // raise the first handle by 1.
  float ticks = (float)dt / (float)TICKS_PER_SECOND;
  *out = {t0, v0, t0 + span * tangents.rightWeight, v0 + ticks * tangents.rightWeight * tangents.rightSlope,
          t1 - span * tangents.leftWeight, v1 - ticks * tangents.leftWeight * tangents.leftSlope, t1, v1};
  return asWritten;
}

// The previous key has its own walk because it lags behind the other two, and a shared one would
// have to step back.
bool CURVE::BezierAt(size_t i, SEGMENTWALK* walk, std::array<float, 8>* out) const
{
  int32_t flags[3] = {0, 0, 0};
  size_t data[3] = {0, 0, 0};
  if (i > 0)
    WalkKeyAttribute(i - 1, &walk->before, &flags[0], &data[0]);
  WalkKeyAttribute(i, &walk->keys, &flags[1], &data[1]);
  WalkKeyAttribute(i + 1, &walk->keys, &flags[2], &data[2]);
  return BezierOf(i, flags, data, out);
}

// Results are appended, so a second call would add the segments again. Slopes and beziers have
// entries only for their own kind of segment and are not indexed by segment number.
void CURVE::PrepareSegments(bool keepBeziers)
{
  size_t n = GetKeyCount();
  if (n == 1)
    segmentTypes.assign(1, 0);
  segmentTypes.reserve(segmentTypes.size() + (n > 1 ? n - 1 : 0));
  if (keepBeziers)
    beziers.reserve(beziers.size() + (n > 1 ? n - 1 : 0));
  SEGMENTWALK walk;
  for (size_t i = 0; n > 1 && i + 1 < n; i++)
  {
    int32_t f;
    size_t d;
    WalkKeyAttribute(i, &walk.keys, &f, &d);
    // 0x100 of a stepped key: it shows the next key's value.
    segmentTypes.push_back((f & 0xE) | ((f & CONSTANT) && !(f & (LINEAR | CUBIC)) ? f & CONSTANT_NEXT : 0));
    if (f & CUBIC)
    {
      // Every cubic segment gets its points; a tangent mode not evaluated
      // gets automatic tangents and is counted.
      std::array<float, 8> points;
      if (!BezierAt(i, &walk, &points))
        automaticInstead++;
      bezierCount++;
      if (keepBeziers)
        beziers.push_back(points);
      continue;
    }
    if (f & CONSTANT)
      continue;
    if (f & LINEAR)
    {
      double dt = (double)times[i + 1] - (double)times[i];
      bool flat = dt == 0 || values[i + 1] == values[i];
      // This slope is per tick, unlike the tangents' slopes. Keys at equal times get 0, which
      // avoids dividing by zero.
      slopes.push_back(flat ? 0.0 : (values[i + 1] - values[i]) / (double)(float)dt);
    }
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
    // The last key starts no segment; its -1 leaves mode as the key before set it.
    int32_t type = i < segmentTypes.size() && i + 1 < n ? segmentTypes[i] : -1;
    if (type >= 0 && (type & CUBIC))
      mode = ANIMATION::KEY::BEZIER;
    else if (type >= 0 && (type & LINEAR))
      mode = ANIMATION::KEY::LINEAR;
    else if (type >= 0 && (type & CONSTANT))
      mode = (type & CONSTANT_NEXT) ? ANIMATION::KEY::CONSTANT_NEXT : ANIMATION::KEY::CONSTANT;
    curve->AddKey(times[i], values[i], mode);
  }
  // The records listed by segment number (none for a segment that is not
  // cubic), taken in blocks of the curve's, each small enough (40 KB) to
  // come from the allocator's reused memory rather than fresh pages.
  const size_t BLOCK = 1024;
  // For cubic, linear, cubic, constant this is 3, and the list becomes record, null, record.
  size_t listed = 0; // segments up to the last cubic one
  for (size_t i = 0; i + 1 < n && i < segmentTypes.size(); i++)
    if (segmentTypes[i] & CUBIC)
      listed = i + 1;
  KVECTOR<ANIMATION::BEZIER*>* list = curve->GetBeziers();
  list->Reserve(list->size + (uint32_t)listed);
  ANIMATION::BEZIER* block = nullptr;
  size_t room = 0, toCome = bezierCount;
  SEGMENTWALK walk;
  for (size_t i = 0; i < listed; i++)
  {
    if (!(segmentTypes[i] & CUBIC))
    {
      list->Add(nullptr);
      continue;
    }
    if (!room)
    {
      // 2500 cubic segments come in blocks of 1024, 1024 and 452.
      room = toCome < BLOCK ? toCome : BLOCK;
      block = room ? curve->NewBeziers((uint32_t)room) : nullptr;
      if (!block)
        break;
      toCome -= room;
    }
    std::array<float, 8> points;
    // The points are computed again because PrepareSegments may have been told not to keep them.
    BezierAt(i, &walk, &points);
    for (int p = 0; p < 4; p++)
      block->points[p] = {points[2 * p], points[2 * p + 1]};
    list->Add(block++);
    room--;
  }
  curve->SetExtrapolation(preExtrapolation, postExtrapolation);
  // Runs last, once keys, records and extrapolation are set.
  if (n > 0)
    curve->Prepare();
}
} // namespace FBX
} // namespace MOPRA
