#ifndef MOPRA_ENTITY_MOPRAANIMATIONKEY_H
#define MOPRA_ENTITY_MOPRAANIMATIONKEY_H

#include <cstdint>

namespace MOPRA
{
namespace ANIMATION
{
// One timed key of a curve; mode is how the segment from it goes on.
struct KEY
{
  enum MODE
  {
    CONSTANT = 0,
    LINEAR = 1,
    BEZIER = 2,
    // Stepped, showing the next key's value after the key's own time.
    CONSTANT_NEXT = 3
  };

  int64_t time = 0; // FBX ticks
  double value = 0.0;
  int32_t mode = CONSTANT;
};
} // namespace ANIMATION
} // namespace MOPRA

#endif
