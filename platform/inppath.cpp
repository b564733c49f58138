/*
 * Frees the points of a stroke and measures it: its angle, its squared length and whether it lies
 * in a rectangle. Angle and length use only the first and last point, so the route between them
 * does not count.
 */
#include "platform/inppath.h"

#include <cmath> // atan2

INPPATH::~INPPATH()
{
  DeleteAll();
}

bool INPPATH::DeleteAll()
{
  // False means there was nothing to delete, not that something failed.
  if (!points.size)
    return false;
  for (uint32_t i = 0; i < points.size; i++)
    delete points.data[i];
  points.Resize(0);
  return true;
}

float INPPATH::GetAngle() const
{
  INPPATHPOINT* first = GetFirstPoint();
  INPPATHPOINT* last = GetLastPoint();
  if (points.size < 2 || !first || !last)
    return 0.0f;
  float dy = last->GetY() - first->GetY();
  float dx = last->GetX() - first->GetX();
  // The divisor is a float rounding of pi, not pi itself.
  float angle = (float)(std::atan2((double)dy, (double)dx) * 180.0 / 3.141592025756836);
  // atan2 gives -180 to 180 degrees, so negative angles move up a full turn: a stroke straight
  // down gives -90 and becomes 270.
  if (angle < 0.0f)
  {
    angle += 180.0f;
    angle += 180.0f;
  }
  return angle;
}

int INPPATH::GetSquaredDistance() const
{
  INPPATHPOINT* first = GetFirstPoint();
  INPPATHPOINT* last = GetLastPoint();
  if (points.size < 2 || !first || !last)
    return 0;
  // Each difference loses its fraction before squaring: 3.9 and 4.2 become 3 and 4, giving 25.
  int dx = (int)(last->GetX() - first->GetX());
  int dy = (int)(last->GetY() - first->GetY());
  return dx * dx + dy * dy;
}

bool INPPATH::IsInside(int x, int y, int width, int height) const
{
  if (!points.size)
    return false;
  for (uint32_t i = 0; i < points.size; i++)
  {
    INPPATHPOINT* p = points.data[i];
    // An empty slot fails the whole test, as does a single point beyond an edge; points on an edge
    // count as inside.
    if (!p)
      return false;
    float px = p->GetX();
    float py = p->GetY();
    if (px < (float)x || px > (float)(x + width) || py < (float)y || py > (float)(y + height))
      return false;
  }
  return true;
}
