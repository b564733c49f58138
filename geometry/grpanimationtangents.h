#ifndef MOPRA_GEOMETRY_GRPANIMATIONTANGENTS_H
#define MOPRA_GEOMETRY_GRPANIMATIONTANGENTS_H

#include <cstddef>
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
  static const int32_t CLAMP = 0x1000, CLAMP_PROGRESSIVE = 0x4000;
  static const int32_t WEIGHTED_RIGHT = 0x1000000, WEIGHTED_NEXT_LEFT = 0x2000000;
  // Weight of a user tangent whose weight flag is off.
  static constexpr float DEFAULT_WEIGHT = 1.0f / 3.0f;
  // Weight of an automatic tangent whose weight flag is off.
  static constexpr float AUTO_WEIGHT = 1.0f / 3.0f;

  // Text files before this version write the key attribute data as
  // decimal floats, from it on as the integers of the floats' bits.
  static const int32_t BITS_VERSION = 7200;
  // The bits of a key attribute data value as a file of that version
  // wrote it.
  static uint32_t DataBits(double written, int64_t fileVersion);
  // The same value as a float.
  static float DataValue(double written, int64_t fileVersion);

  // The keys around segment i (from key i to key i + 1): keys i - 1 to
  // i + 2, times in ticks; before and after say whether the first and the
  // last of them exist.
  struct KEYS
  {
    double time[4] = {0, 0, 0, 0};
    double value[4] = {0, 0, 0, 0};
    bool before = false;
    bool after = false;
    // The weights of the handles the segment's keys hold on their far
    // sides: key i's left one and key i + 1's right one.
    float farWeight[2] = {AUTO_WEIGHT, AUTO_WEIGHT};
  };
  // The keys around segment i of a curve of count keys (i + 1 < count).
  static KEYS Around(const int64_t* times, const double* values, size_t count, size_t i);
  // The far handles' weights into keys: from the flags and packed weights
  // of the key before the segment (its next-left weight) and of the
  // segment's last key (its right weight).
  static void TakeFarWeights(KEYS* keys, int32_t beforeFlags, uint32_t beforeWeights, int32_t lastFlags,
                             uint32_t lastWeights);

  // The slope (values per second) of an automatic tangent at key k of the
  // three keys k - 1, k, k + 1 (the first or the third missing at an end),
  // by k's flags and its side's bias. Time-independent: that of the line
  // through the neighbours; else half of it plus half of the two segments'
  // slopes weighed by where k lies between the neighbours, moved by the
  // bias. Clamped: 0 where k's value equals a neighbour's. Clamped
  // progressively: no steeper than keeps each handle (its weight, a part
  // of its segment, long) between k's and the neighbour's values (0 at an
  // extreme), and flat at an end. An end key otherwise takes the slope to
  // its one neighbour, and past a bias of 500 (|bias| / 100 - 5)^2 x 40
  // more the bias's way.
  static double AutomaticSlope(const double time[3], const double value[3], bool previous, bool next, int32_t flags,
                               double bias, const float weight[2]);

  // The segment from the key with attribute flags `flags` (its right slope,
  // its next-left slope and its packed weights: right x 10000 in the low
  // 16 bits, next-left in the high) to the key with flags `nextFlags`,
  // whose tangent mode gives the left side (a key without a tangent bit
  // leaves it to the first key's mode); keys the segment's neighbours. A
  // side of a mode not evaluated here (TCB, or none) gets an automatic
  // tangent: false then. An automatic side's two slope values are its
  // bias; it takes its weight from the packed weights as a user side does.
  bool Read(int32_t flags, int32_t nextFlags, float rightSlopeIn, float nextLeftSlope, uint32_t packedWeights,
            const KEYS& keys);

  float rightSlope = 0.0f;
  float rightWeight = AUTO_WEIGHT;
  float leftSlope = 0.0f;
  float leftWeight = AUTO_WEIGHT;
};
} // namespace GRPANIMATION

#endif
