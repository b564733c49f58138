/*
 * Stores a pointer position after mapping x and y from a source range to a destination range, and
 * turns the polls of a button into the start and end of a stroke. The ranges apply when a position
 * is set, so changing them leaves the stored x and y as they were.
 */
#include "platform/inpcursor.h"

#include "platform/moprafactory.h"
#include "platform/mopratimer.h"

INPCURSOR::INPCURSOR()
{
  timer = MOPRA::FACTORY::GetInstance()->CreateTimer();
}

INPCURSOR::~INPCURSOR()
{
  delete timer;
}

float INPCURSOR::MapX(float v) const
{
  // The source maximum must differ from the minimum, as their difference is the divisor. Source 0
  // to 640 and destination 0 to 1 turn 320 into 0.5.
  return (v - sourceMin[0]) / (sourceMax[0] - sourceMin[0]) * (destinationMax[0] - destinationMin[0]) +
         destinationMin[0];
}

float INPCURSOR::MapY(float v) const
{
  return (v - sourceMin[1]) / (sourceMax[1] - sourceMin[1]) * (destinationMax[1] - destinationMin[1]) +
         destinationMin[1];
}

void INPCURSOR::Set(float vx, float vy, float vz)
{
  x = MapX(vx);
  y = MapY(vy);
  z = vz;
}

void INPCURSOR::SetX(float v)
{
  x = MapX(v);
}

void INPCURSOR::SetY(float v)
{
  y = MapY(v);
}

void INPCURSOR::SetSourceRange(float minX, float minY, float maxX, float maxY)
{
  sourceMin[0] = minX;
  sourceMin[1] = minY;
  sourceMax[0] = maxX;
  sourceMax[1] = maxY;
}

void INPCURSOR::SetDestinationRange(float minX, float minY, float maxX, float maxY)
{
  destinationMin[0] = minX;
  destinationMin[1] = minY;
  destinationMax[0] = maxX;
  destinationMax[1] = maxY;
}

bool INPCURSOR::SetPressed(bool down)
{
  // The first poll that is down clears the previous stroke and release time; later ones only add
  // points.
  if (down && !motionRecord.IsRecording())
  {
    motionRecord.SetReleaseTime(0);
    motionRecord.DeleteAll();
    motionRecord.SetRecording(true);
  }
  if (down)
    motionRecord.AddPoint(x, y, z, 1);
  else if (motionRecord.IsRecording())
  {
    motionRecord.AddPoint(x, y, z, 1);
    // Only the first poll after a press gets here, so the release time is not overwritten while
    // the button stays up.
    motionRecord.SetReleaseTime(timer ? timer->GetElapsedMilliseconds() : 0);
    motionRecord.SetRecording(false);
  }
  return true;
}

bool INPCURSOR::IsInside(int rx, int ry, int width, int height) const
{
  // All four edges count as inside: rx 10 and width 20 accept x from 10 to 30.
  return (float)rx <= x && x <= (float)(rx + width) && (float)ry <= y && y <= (float)(ry + height);
}
