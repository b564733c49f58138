#ifndef MOPRA_ENTITY_MOPRAANIMATIONCURVE_H
#define MOPRA_ENTITY_MOPRAANIMATIONCURVE_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "entity/mopraanimationkey.h"
#include "foundation/kvector.h"
#include "geometry/grpanimationextrapolation.h"

namespace MOPRA
{
namespace ANIMATION
{
class BEZIER;

// A curve of timed keys (ascending) that feeds one component of a channel.
// Evaluation keeps a cursor on the last segment found, so playback moving
// forward finds its segment at once. Owns its Bezier records.
class CURVE
{
public:
  CURVE();
  CURVE(const CURVE&) = delete;
  CURVE& operator=(const CURVE&) = delete;
  virtual ~CURVE();

  void AddKey(int64_t time, double value, int32_t mode);
  KVECTOR<KEY>* GetKeys() { return &keys; }
  // One record per segment, in segment order (null for a segment that is
  // not Bezier); the curve owns it.
  void AddBezier(BEZIER* bezier);
  // A block of count records the curve owns, not listed: the first of
  // them, or null when count is 0 or there is no memory.
  BEZIER* NewBeziers(uint32_t count);
  KVECTOR<BEZIER*>* GetBeziers() { return &beziers; }

  // Before the first and after the last key.
  void SetExtrapolation(const GRPANIMATION::EXTRAPOLATION& before, const GRPANIMATION::EXTRAPOLATION& after)
  {
    preExtrapolation = before;
    postExtrapolation = after;
  }
  // Whether the curve goes on past its keys other than by holding them.
  bool Extrapolates() const { return !preExtrapolation.IsConstant() || !postExtrapolation.IsConstant(); }

  // Count, first and last time and value from the keys. A curve without
  // keys is never evaluated.
  void Prepare();
  // Sets the value at time t (ticks).
  void Evaluate(int64_t t);
  void EvaluateConstant(int64_t t, int32_t segment);
  void EvaluateLinear(int64_t t, int32_t segment);
  void EvaluateBezier(int64_t t, int32_t segment);
  // The slope (values per tick) at the first or the last key, along its
  // segment (of more than one usable key).
  double EndSlope(bool last) const;
  // Keys, name, value, prepared data and new copies of the Bezier records.
  void CopyFrom(const CURVE& other);

  float GetValue() const { return value; }
  const std::string& GetName() const { return name; }
  void SetName(const std::string& text) { name = text; }
  int32_t GetKeyCount() const { return keyCount; }
  int32_t GetCursor() const { return cursor; }
  int64_t GetFirstTime() const { return firstTime; }
  int64_t GetLastTime() const { return lastTime; }

private:
  // Keys the prepared data covers.
  int32_t UsableKeys() const;
  void SetSegment(int32_t segment, int64_t t);
  // Deletes the records added one by one and the blocks; empties the list.
  void DeleteBeziers();

  KVECTOR<KEY> keys;
  std::string name; // the FBX channel key, such as "d|X"
  float value = 0.0f;
  KVECTOR<BEZIER*> beziers;
  std::vector<std::pair<BEZIER*, uint32_t>> blocks; // owned arrays: first record, count
  int64_t segmentStart = 0;
  int64_t segmentEnd = 0;
  int64_t firstTime = 0;
  int64_t lastTime = 0;
  double firstValue = 0.0;
  double lastValue = 0.0;
  int32_t keyCount = 0;
  int32_t cursor = 0;
  GRPANIMATION::EXTRAPOLATION preExtrapolation;
  GRPANIMATION::EXTRAPOLATION postExtrapolation;
};
} // namespace ANIMATION
} // namespace MOPRA

#endif
