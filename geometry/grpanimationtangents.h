#ifndef MOPRA_GEOMETRY_GRPANIMATIONTANGENTS_H
#define MOPRA_GEOMETRY_GRPANIMATIONTANGENTS_H

#include <cstdint>

namespace GRPANIMATION
{
// The tangents of one cubic segment of an FBX curve, by the key attribute
// rules: slopes in values per second, weights as parts of the segment's
// length. Both FBX readers' curves take their control points from here.
class TANGENTS
{
public:
  // Tangent mode and weight bits of the key attribute flags.
  static const int32_t AUTO = 0x100, TCB = 0x200, USER = 0x400, TIMEINDEPENDENT = 0x2000;
  static const int32_t WEIGHTED_RIGHT = 0x1000000, WEIGHTED_NEXT_LEFT = 0x2000000;
  // Weight of a user tangent whose weight flag is off.
  static constexpr float DEFAULT_WEIGHT = 1.0f / 3.0f;
  // Slope and weight of an automatic tangent.
  static constexpr float AUTO_WEIGHT = 0.33f;

  // The segment from the key with attribute flags `flags` (its right slope,
  // its next-left slope and its packed weights: right x 10000 in the low
  // 16 bits, next-left in the high) to the key with flags `nextFlags`,
  // whose tangent mode gives the left side (a key without a tangent bit
  // leaves it to the first key's mode). A side of a mode not evaluated here
  // (TCB, or none) gets an automatic tangent: false then.
  bool Read(int32_t flags, int32_t nextFlags, float rightSlopeIn, float nextLeftSlope, uint32_t packedWeights);

  float rightSlope = 0.0f;
  float rightWeight = AUTO_WEIGHT;
  float leftSlope = 0.0f;
  float leftWeight = AUTO_WEIGHT;
};
} // namespace GRPANIMATION

#endif
