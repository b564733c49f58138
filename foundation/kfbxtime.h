#ifndef MOPRA_FOUNDATION_KFBXTIME_H
#define MOPRA_FOUNDATION_KFBXTIME_H

#include <cstdint>

// FBX key times. A file counts 46186158000 ticks a second, unless its
// header's OtherFlags say "TCDefinition: 0": then 141120000.
class KFBXTIME
{
public:
  static const int64_t TICKS_PER_SECOND = 46186158000LL;
  static const int64_t TCDEFINITION_0_TICKS_PER_SECOND = 141120000LL;

  // A key time as a file of that TCDefinition wrote it, in ticks of
  // TICKS_PER_SECOND (kept within the 64-bit range).
  static int64_t Standard(int64_t written, int64_t tcDefinition);
};

#endif
