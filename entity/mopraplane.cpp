/*
 * Builds a plane from a point and a direction and measures signed distances to it.
 */
#include "entity/mopraplane.h"

#include "foundation/kformatter.h"

namespace MOPRA
{
PLANE::PLANE(const GRPVECTOR& point, const GRPVECTOR& direction) : normal(direction)
{
  normal.Normalize();
  // Needs the unit normal: direction (0, 2, 0) through (0, 3, 0) gives 3.
  distance = GRPVECTOR::Dot(normal, point);
}

float PLANE::Distance(const GRPVECTOR& point) const
{
  return GRPVECTOR::Dot(normal, point) - distance;
}

std::string PLANE::ToString() const
{
  char text[64];
  KFORMATTER::FormatNarrow(text, sizeof(text), "%f", distance);
  return "(" + normal.ToString() + ") " + text;
}
} // namespace MOPRA
