/*
 * Derives a box's size and radius from its corners and tests points against it. Update must follow
 * a change of corners; IsInside reads the corners directly.
 */
#include "foundation/grpaabb.h"

#include <algorithm>
#include <cmath>

GRPAABB::GRPAABB(const GRPAABB& other) : min(other.min), max(other.max), tag(other.tag)
{
  std::copy(other.size, other.size + 4, size);
  std::copy(other.extents, other.extents + 15, extents);
  extents[21] = other.extents[21];
}

namespace
{
double Distance(const GRPPOINT& p)
{
  return std::sqrt((double)p.x * p.x + (double)p.y * p.y + (double)p.z * p.z);
}
} // namespace

void GRPAABB::Update()
{
  size[0] = max.x - min.x;
  size[1] = max.y - min.y;
  size[2] = max.z - min.z;
  // Corners (-1,-2,-2) and (1,0,0) lie 3 and 1 from the origin: radius 3.
  radius = (float)std::max(Distance(max), Distance(min));
}

bool GRPAABB::IsInside(float x, float y, float z) const
{
  return min.x <= x && x <= max.x && min.y <= y && y <= max.y && min.z <= z && z <= max.z;
}
