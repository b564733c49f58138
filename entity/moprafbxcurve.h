#ifndef MOPRA_ENTITY_MOPRAFBXCURVE_H
#define MOPRA_ENTITY_MOPRAFBXCURVE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/grpanimationextrapolation.h"

namespace MOPRA
{
namespace ANIMATION
{
class CURVE;
}

namespace FBX
{
// One AnimationCurve while a file is read: keys, key attributes and the
// segments derived from them.
class CURVE
{
public:
  // Key attribute flag bits.
  static const int32_t CONSTANT = 0x2, LINEAR = 0x4, CUBIC = 0x8, CONSTANT_NEXT = 0x100;
  static const int32_t TANGENT_AUTO = 0x100, TANGENT_USER = 0x400, WEIGHTED_RIGHT = 0x1000000;
  // Frames (30 per second) per tick, as a float.
  static constexpr float FRAMES_PER_TICK = 6.495453e-10f;

  virtual ~CURVE() = default;

  // Keys with both a time and a value.
  size_t GetKeyCount() const { return times.size() < values.size() ? times.size() : values.size(); }
  // Flags and first data index of the attribute that key i uses; (0, 0)
  // when the first reference count is 0 or there is none. Never past the
  // attribute arrays.
  void GetKeyAttribute(size_t i, int32_t* flags, size_t* dataIndex) const;
  // Where a walk over the reference counts stands: the attribute reached
  // and the keys before it.
  struct ATTRIBUTEWALK
  {
    size_t attribute = 0;
    size_t keysBefore = 0;
  };
  // GetKeyAttribute for keys asked in ascending order, going on from where
  // the walk stands.
  void WalkKeyAttribute(size_t i, ATTRIBUTEWALK* walk, int32_t* flags, size_t* dataIndex) const;
  // Walks for segments asked in ascending order: one for the key before
  // each, one for its two keys.
  struct SEGMENTWALK
  {
    ATTRIBUTEWALK before;
    ATTRIBUTEWALK keys;
  };
  // Segment types, linear slopes and the count of Bezier segments (every
  // cubic one) from the keys; the Bezier segments' points too when kept.
  void PrepareSegments(bool keepBeziers = true);
  // Keys with their modes and the Bezier records (worked out from the keys,
  // listed by segment number, none for the segments that are not cubic)
  // into the curve, then prepares it.
  void CopyKeys(ANIMATION::CURVE* curve) const;

  int64_t id = 0;
  std::vector<int64_t> times;
  std::vector<double> values;
  std::vector<int32_t> attributeFlags;
  std::vector<double> attributeData; // as written: see fileVersion
  // FBXVersion of the file: before 7200 the data are decimal floats, from
  // it on the integers of the floats' bits.
  int64_t fileVersion = 7400;
  // Before the first and after the last key.
  GRPANIMATION::EXTRAPOLATION preExtrapolation;
  GRPANIMATION::EXTRAPOLATION postExtrapolation;
  std::vector<int32_t> referenceCounts;
  std::vector<double> slopes;
  std::vector<int32_t> segmentTypes;
  std::vector<std::array<float, 8>> beziers; // four (frame, value) points
  size_t bezierCount = 0;
  // Cubic segments whose tangent mode is not evaluated (TCB, or none),
  // given automatic tangents instead.
  size_t automaticInstead = 0;
  // A key value no float holds: the curve drives nothing.
  bool leftOut = false;

private:
  // Data value i as the file wrote it; 0 past the data.
  double DataAt(size_t i) const;
  // The four points of segment i, whose keys i - 1, i and i + 1 have the
  // attribute flags and data indexes given (flags 0 for no key before);
  // false when a tangent mode was not evaluated (automatic tangents
  // instead).
  bool BezierOf(size_t i, const int32_t flags[3], const size_t data[3], std::array<float, 8>* out) const;
  // The same, the keys' attributes found on the walks.
  bool BezierAt(size_t i, SEGMENTWALK* walk, std::array<float, 8>* out) const;
};
} // namespace FBX
} // namespace MOPRA

#endif
