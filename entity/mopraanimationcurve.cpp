/*
 * Turns a list of timed keys into one float at a given tick. Keys are added first, then Prepare
 * records their count and both ends; Evaluate relies on that record and leaves its result in
 * value. A time between the keys goes through SetSegment to the constant, linear or Bezier formula
 * of its segment, while a time outside them is mapped back inside, continued along a slope or held
 * at the end key. Bezier records may be owned singly or as parts of blocks, and the one list can
 * point to both kinds.
 */
#include "entity/mopraanimationcurve.h"

#include <algorithm>  // std::sort, std::upper_bound
#include <functional> // std::less
#include <new>        // std::nothrow

#include "entity/mopraanimationbezier.h"
#include "geometry/grpbeziercurve.h"

namespace MOPRA
{
namespace ANIMATION
{
CURVE::CURVE() = default;

CURVE::~CURVE()
{
  DeleteBeziers();
}

// A record inside a block cannot be deleted by itself, only with delete[] on the block's first
// record. Such entries are therefore set to null before DeleteContents runs over the list.
void CURVE::DeleteBeziers()
{
  // Records of a block leave the list first (the blocks by address, a
  // record's block found by halving, the records of the block that follow
  // it in order taken with it); the rest are deleted once each.
  std::less<const BEZIER*> before;
  std::sort(blocks.begin(), blocks.end(), [&](const auto& a, const auto& b) { return before(a.first, b.first); });
  uint32_t taken = 0;
  for (uint32_t i = 0; !blocks.empty() && i < beziers.size;)
  {
    // The first block that starts above the record; the block just before it is the only one that
    // can contain the record.
    auto above = std::upper_bound(blocks.begin(), blocks.end(), beziers[i],
                                  [&](const BEZIER* p, const auto& block) { return before(p, block.first); });
    const BEZIER* end = above != blocks.begin() ? (above - 1)->first + (above - 1)->second : nullptr;
    if (!end || !before(beziers[i], end))
    {
      i++;
      continue;
    }
    for (const BEZIER* next = beziers[i]; i < beziers.size && next != end && beziers[i] == next; next++, taken++)
      beziers[i++] = nullptr;
  }
  if (taken < beziers.size)
    beziers.DeleteContents();
  else
    beziers.Resize(0);
  for (const auto& block : blocks)
    delete[] block.first;
  blocks.clear();
}

BEZIER* CURVE::NewBeziers(uint32_t count)
{
  BEZIER* block = count ? new (std::nothrow) BEZIER[count] : nullptr;
  if (block)
    blocks.emplace_back(block, count);
  return block;
}

void CURVE::AddKey(int64_t time, double keyValue, int32_t mode)
{
  KEY key;
  key.time = time;
  key.value = keyValue;
  key.mode = mode;
  keys.Add(key);
}

void CURVE::AddBezier(BEZIER* bezier)
{
  beziers.Add(bezier);
}

// Has to run again after keys change: until then Evaluate uses the old count and the old end times
// and values.
void CURVE::Prepare()
{
  keyCount = (int32_t)keys.size;
  if (keyCount == 0)
    return;
  firstTime = keys[0].time;
  firstValue = keys[0].value;
  lastTime = keys[keys.size - 1].time;
  lastValue = keys[keys.size - 1].value;
}

// The smaller of the two counts, so keys added since Prepare are ignored and keys removed since
// are not read.
int32_t CURVE::UsableKeys() const
{
  return keyCount < (int32_t)keys.size ? keyCount : (int32_t)keys.size;
}

// Needs at least two usable keys. With three, the last slope comes from segment 1, between keys 1
// and 2. A linear segment from value 2 to 7 over 100 ticks gives 0.05; a stepped one, or a Bezier
// one without a record, gives 0.
double CURVE::EndSlope(bool last) const
{
  const int32_t i = last ? UsableKeys() - 2 : 0;
  const KEY& a = keys[i];
  const KEY& b = keys[i + 1];
  const double ticks = (double)b.time - (double)a.time;
  if (a.mode == KEY::LINEAR && ticks > 0.0)
    return (b.value - a.value) / ticks;
  if (a.mode != KEY::BEZIER || i >= (int32_t)beziers.size || !beziers[i])
    return 0.0;
  const BEZIER::POINT* p = beziers[i]->points;
  const double x[4] = {p[0].x, p[1].x, p[2].x, p[3].x}, y[4] = {p[0].y, p[1].y, p[2].y, p[3].y};
  return GRPANIMATION::EXTRAPOLATION::CubicSlope(x, y, ticks, last);
}

void CURVE::Evaluate(int64_t t)
{
  const int32_t count = UsableKeys();
  if (count <= 0)
    return;
  if (count > 1 && (t > lastTime || t < firstTime))
  {
    const GRPANIMATION::EXTRAPOLATION& beyond = t > lastTime ? postExtrapolation : preExtrapolation;
    int64_t within = 0, cycles = 0;
    if (beyond.Place(t, firstTime, lastTime, &within, &cycles))
    {
      // The inner call must get a time from firstTime to lastTime, or it would end up here again.
      // Each cycle then adds the rise over the keys: values going from 0 to 10 and 2 cycles add
      // 20.
      Evaluate(within);
      value = (float)(value + (double)cycles * (lastValue - firstValue));
      return;
    }
    if (beyond.KeepsSlope())
    {
      const bool after = t > lastTime;
      value = (float)GRPANIMATION::EXTRAPOLATION::Continued(t, after ? lastTime : firstTime,
                                                            after ? lastValue : firstValue, EndSlope(after));
      return;
    }
  }
  // A single key ends here or in the next test for every t, so the search below has at least one
  // segment.
  if (t >= lastTime)
  {
    value = (float)lastValue;
    return;
  }
  if (t <= firstTime)
  {
    value = (float)firstValue;
    return;
  }
  const int32_t segments = count - 1;
  // The cursor is only a hint: out of range it falls back to 0, and the second pass covers the
  // segments before it.
  int32_t start = (cursor >= 0 && cursor < segments) ? cursor : 0;
  // From the cursor to the end, then from the start up to the cursor.
  for (int32_t pass = 0; pass < 2; pass++)
  {
    int32_t from = pass == 0 ? start : 0;
    int32_t to = pass == 0 ? segments : start;
    for (int32_t i = from; i < to; i++)
    {
      // The value a stepped segment ends on is set before moving on, because the next segment may
      // set none, as a Bezier one without a record does.
      if ((keys[i].mode == KEY::CONSTANT || keys[i].mode == KEY::CONSTANT_NEXT) && keys[i + 1].time == t)
        value = (float)keys[i + 1].value;
      // The end is excluded, so a time on a key belongs to the segment that starts there. With
      // keys at 10, 20, 20 and 30, t = 20 picks the last segment and the empty one is never
      // chosen.
      if (keys[i].time <= t && t < keys[i + 1].time)
      {
        SetSegment(i, t);
        return;
      }
    }
  }
  cursor = 0;
}

void CURVE::SetSegment(int32_t segment, int64_t t)
{
  segmentStart = keys[segment].time;
  segmentEnd = keys[segment + 1].time;
  cursor = segment;
  switch (keys[segment].mode)
  {
  case KEY::CONSTANT:
  case KEY::CONSTANT_NEXT:
    EvaluateConstant(t, segment);
    break;
  case KEY::LINEAR:
    EvaluateLinear(t, segment);
    break;
  case KEY::BEZIER:
    EvaluateBezier(t, segment);
    break;
  default:
    break;
  }
}

void CURVE::EvaluateConstant(int64_t t, int32_t segment)
{
  if (segment < 0 || segment >= UsableKeys())
    return;
  // A key marked "next" holds its own value at its time only.
  bool next = keys[segment].mode == KEY::CONSTANT_NEXT && t != keys[segment].time && segment + 1 < UsableKeys();
  // With CONSTANT_NEXT keys 1 at time 0 and 5 at time 10, t = 0 gives 1 and t = 1 already gives 5.
  value = (float)keys[next ? segment + 1 : segment].value;
}

void CURVE::EvaluateLinear(int64_t t, int32_t segment)
{
  if (segment < 0 || segment + 1 >= UsableKeys())
    return;
  const KEY& a = keys[segment];
  const KEY& b = keys[segment + 1];
  if (b.time == a.time)
    return;
  // Differences in double: times at the ends of the tick range do not
  // overflow.
  value = (float)(a.value + (b.value - a.value) / ((double)b.time - (double)a.time) * ((double)t - (double)a.time));
}

void CURVE::EvaluateBezier(int64_t t, int32_t segment)
{
  if (segment < 0 || segment + 1 >= UsableKeys() || segment >= (int32_t)beziers.size || !beziers[segment])
    return;
  const int64_t start = keys[segment].time;
  const int64_t end = keys[segment + 1].time;
  if (end == start)
    return;
  // The Bezier's x is time: its value where that time is t.
  const BEZIER::POINT* p = beziers[segment]->points;
  // The share of the segment that has passed, which needs no conversion between ticks and the
  // record's frames: from 1000 to 3000, t = 1500 gives 0.25.
  double u = ((double)t - (double)start) / ((double)end - (double)start);
  value = beziers[segment]->Value(GRPBEZIERCURVE::ParameterAt(p[0].x, p[1].x, p[2].x, p[3].x, u));
}

// The cursor is not copied, since it affects only where the search begins.
void CURVE::CopyFrom(const CURVE& other)
{
  if (&other == this)
    return;
  keys = other.keys;
  name = other.name;
  value = other.value;
  DeleteBeziers();
  uint32_t records = 0;
  for (uint32_t i = 0; i < other.beziers.size; i++)
    records += other.beziers[i] ? 1 : 0;
  BEZIER* block = NewBeziers(records);
  beziers.Reserve(other.beziers.size);
  // Null entries are copied as well, because a record is found by its segment's index. If the
  // block could not be allocated the list stays empty, and Bezier segments then leave value
  // unchanged.
  for (uint32_t i = 0, k = 0; (block || !records) && i < other.beziers.size; i++)
    beziers.Add(other.beziers[i] ? &(block[k++] = *other.beziers[i]) : nullptr);
  firstTime = other.firstTime;
  lastTime = other.lastTime;
  firstValue = other.firstValue;
  lastValue = other.lastValue;
  keyCount = other.keyCount;
  preExtrapolation = other.preExtrapolation;
  postExtrapolation = other.postExtrapolation;
}
} // namespace ANIMATION
} // namespace MOPRA
