/*
 * Turns the angle between the first and last point of a stroke into one of four or eight direction
 * codes.
 */
#include "platform/inpcursormotion.h"

int INPCURSORMOTION::GetDirection(bool eightSectors) const
{
  if (points.size < 2)
    return INPCURSORMOTION_DIRECTION_NONE;
  float a = GetAngle();
  if (eightSectors)
  {
    // The sector around 0 degrees wraps, so it needs both ends: 350 and 10 are both right. The
    // later tests run upwards and need only their upper bound, which belongs to the lower sector:
    // 67.5 is up-right, 68 is up.
    if (a > 337.5f || a <= 22.5f)
      return INPCURSORMOTION_DIRECTION_RIGHT;
    if (a <= 67.5f)
      return INPCURSORMOTION_DIRECTION_UPRIGHT;
    if (a <= 112.5f)
      return INPCURSORMOTION_DIRECTION_UP;
    if (a <= 157.5f)
      return INPCURSORMOTION_DIRECTION_UPLEFT;
    if (a <= 202.5f)
      return INPCURSORMOTION_DIRECTION_LEFT;
    if (a <= 247.5f)
      return INPCURSORMOTION_DIRECTION_DOWNLEFT;
    if (a <= 292.5f)
      return INPCURSORMOTION_DIRECTION_DOWN;
    return INPCURSORMOTION_DIRECTION_DOWNRIGHT;
  }
  // Four sectors are 90 degrees wide, so 30 is right here but up-right with eight.
  if (a > 315.0f || a <= 45.0f)
    return INPCURSORMOTION_DIRECTION_RIGHT;
  if (a <= 135.0f)
    return INPCURSORMOTION_DIRECTION_UP;
  if (a <= 225.0f)
    return INPCURSORMOTION_DIRECTION_LEFT;
  return INPCURSORMOTION_DIRECTION_DOWN;
}

bool INPCURSORMOTION::Reset()
{
  recording = false;
  releaseTime = 0;
  DeleteAll();
  return true;
}
