#include "geometry/grpanimationtangents.h"

namespace GRPANIMATION
{
namespace
{
const int32_t MODES = TANGENTS::AUTO | TANGENTS::TCB | TANGENTS::USER | TANGENTS::TIMEINDEPENDENT;

// One side: automatic, or user with its slope and weight; false for a mode
// that is not evaluated, which gets the automatic tangent.
bool Side(int32_t mode, float userSlope, bool weighted, uint32_t weightBits, float* slope, float* weight)
{
  if (!(mode & TANGENTS::AUTO) && (mode & TANGENTS::USER))
  {
    *slope = userSlope;
    *weight = weighted ? (float)(weightBits & 0xFFFF) / 10000.0f : TANGENTS::DEFAULT_WEIGHT;
    return true;
  }
  *slope = 0.0f;
  *weight = TANGENTS::AUTO_WEIGHT;
  return (mode & (TANGENTS::AUTO | TANGENTS::TIMEINDEPENDENT)) != 0;
}
} // namespace

bool TANGENTS::Read(int32_t flags, int32_t nextFlags, float rightSlopeIn, float nextLeftSlope, uint32_t packedWeights)
{
  bool right = Side(flags, rightSlopeIn, (flags & WEIGHTED_RIGHT) != 0, packedWeights, &rightSlope, &rightWeight);
  int32_t leftMode = (nextFlags & MODES) ? nextFlags : flags;
  bool left = Side(leftMode, nextLeftSlope, (flags & WEIGHTED_NEXT_LEFT) != 0, packedWeights >> 16, &leftSlope,
                   &leftWeight);
  return right && left;
}
} // namespace GRPANIMATION
