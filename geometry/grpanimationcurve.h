#ifndef MOPRA_GEOMETRY_GRPANIMATIONCURVE_H
#define MOPRA_GEOMETRY_GRPANIMATIONCURVE_H

#include <cstdint>

#include "foundation/grpnamed.h"
#include "foundation/kmap.h"
#include "foundation/kvector.h"
#include "geometry/grpanimationextrapolation.h"

class GRPBEZIERCURVE;

namespace GRPANIMATION
{
class TANGENTS;

// Ticks per second (the FBX time unit).
const int64_t TICKS_PER_SECOND = 46186158000LL;

// Key attribute flags of the FBX curves.
enum KEYFLAG : int32_t
{
  KEYFLAG_CONSTANT = 0x2,
  KEYFLAG_LINEAR = 0x4,
  KEYFLAG_CUBIC = 0x8,
  KEYFLAG_INTERPOLATION = 0xE,
  KEYFLAG_CONSTANT_NEXT = 0x100, // of a constant key: shows the next key's value
  KEYFLAG_TANGENT_AUTO = 0x100,
  KEYFLAG_TANGENT_TCB = 0x200,
  KEYFLAG_TANGENT_USER = 0x400,
  KEYFLAG_TANGENT_TIMEINDEPENDENT = 0x2000,
  KEYFLAG_WEIGHTED_RIGHT = 0x1000000,
  KEYFLAG_WEIGHTED_NEXT_LEFT = 0x2000000,
};

// One animated component: keys (ticks, values), the FBX key attributes as
// read, and per segment its interpolation; each cubic segment has a Bezier
// curve of its own (x in frames at 30 per second, y in values), owned: they
// come from blocks of many, each made when first asked for.
class CURVE : public virtual GRPNAMED
{
public:
  CURVE();
  CURVE(const CURVE&) = delete;
  CURVE& operator=(const CURVE&) = delete;
  ~CURVE() override;

  // Filled by the readers, then BuildSegments.
  KVECTOR<int64_t> keyTimes;
  KVECTOR<double> keyValues;
  KVECTOR<int32_t> keyAttributeFlags;
  KVECTOR<float> keyAttributeData; // four per attribute
  KVECTOR<int32_t> keyAttributeReferenceCounts;

  // Before the first and after the last key.
  EXTRAPOLATION preExtrapolation;
  EXTRAPOLATION postExtrapolation;

  bool BuildSegments();
  // Sets the value at tick time t (nothing while inactive).
  void Evaluate(int64_t t);

  float GetValue() const { return value; }
  bool IsActive() const { return active; }
  void SetActive(bool flag) { active = flag; }
  int64_t GetFirstKeyTime() const { return firstKeyTime; }
  int64_t GetLastKeyTime() const { return lastKeyTime; }
  int32_t GetSegmentCount() const { return segmentCount; }
  // The segment's interpolation bits.
  int32_t GetSegmentFlag(int32_t segment) const;
  // The Bezier curve of a cubic segment, or null (also without memory for
  // it). Made on the first request, its control points worked out then from
  // the keys and the two attributes that BuildSegments found for the
  // segment. Safe for readers on several threads.
  GRPBEZIERCURVE* GetSegmentCurve(int32_t segment) const;
  int32_t GetCachedSegment() const { return cachedSegment; }
  // Cubic segments whose tangent mode is not evaluated (TCB, or none) and
  // that BuildSegments gave automatic tangents instead.
  int32_t GetAutomaticInstead() const { return automaticInstead; }

private:
  // Lists the cubic segment with the attributes of the key before it (-1
  // for none) and of its two keys; false without memory for it.
  bool BuildCubic(int32_t segment, const int32_t attributes[3]);
  // The tangents of segment i from those three attributes; false when a
  // mode was not evaluated (automatic ones instead).
  bool Tangents(int32_t segment, const int32_t attributes[3], TANGENTS* tangents) const;
  // P0 .. P3 (x and y, eight floats) of cubic segment i from its keys and
  // those three attributes.
  void ControlPoints(int32_t i, const int32_t attributes[3], float points[8]) const;
  // The interpolation bits of an attribute, with KEYFLAG_CONSTANT_NEXT of
  // a constant one; 0 past the flags.
  int32_t InterpolationOf(int32_t attribute) const;
  // Whether the stepped segment shows its next key's value.
  bool ShowsNext(int32_t segment) const;
  // The place of cubic segment i in segmentCurves, or -1.
  int32_t CubicPlace(int32_t segment) const;
  void FillSegmentCurve(int32_t place, int32_t segment, GRPBEZIERCURVE* curve) const;
  // A curve from the current block, or from a new one; null without memory.
  GRPBEZIERCURVE* NextSegmentCurve() const;
  void DeleteSegmentCurves();
  bool EvaluateSegment(int32_t segment, int64_t t);
  // The slope (values per tick) at the first or the last key, along its
  // segment (of more than one key).
  double EndSlope(bool last) const;

  KVECTOR<int32_t> segmentFlags;
  // Cubic segments by number (ascending), each with its curve (into the
  // blocks, null until requested) and the attributes of the key before it
  // and of its two keys (three entries) in segmentAttributes.
  mutable KMAP<int32_t, GRPBEZIERCURVE*> segmentCurves;
  KVECTOR<int32_t> segmentAttributes;
  mutable KVECTOR<GRPBEZIERCURVE*> segmentBlocks; // owned arrays
  mutable GRPBEZIERCURVE* blockNext = nullptr;
  mutable uint32_t blockRoom = 0;
  mutable uint32_t cubicToCome = 0;
  int32_t cachedSegment = 0;
  bool active = true;
  float value = 0.0f;
  int64_t firstKeyTime = INT64_MAX;
  int64_t lastKeyTime = INT64_MIN;
  float firstValue = 0.0f;
  float lastValue = 0.0f;
  int32_t keyCount = 0;
  int32_t segmentCount = 0;
  int32_t attributeCount = 0;
  int32_t automaticInstead = 0;
  double segmentStart = 0.0;
  double segmentEnd = 0.0;
};
} // namespace GRPANIMATION

#endif
