/*
 * Builds a plane from three points and measures signed distances to it along its unit normal.
 */
#include "graphics/grpplane.h"

void GRPPLANE::SetPoints(const GRPVECTOR& a, const GRPVECTOR& b, const GRPVECTOR& c)
{
  normal = GRPVECTOR::CrossProduct(c - b, a - b);
  normal.Normalize();
  d = GRPVECTOR::Dot(normal, b);
}

float GRPPLANE::Distance(const GRPVECTOR& p) const
{
  return GRPVECTOR::Dot(normal, p) - d;
}
