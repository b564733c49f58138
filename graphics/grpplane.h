#ifndef MOPRA_GRAPHICS_GRPPLANE_H
#define MOPRA_GRAPHICS_GRPPLANE_H

#include "foundation/grpvector.h"

// Plane of a view frustum: unit normal and distance d; the signed distance
// of a point p is normal . p - d.
class GRPPLANE
{
public:
  float d = 0.0f;
  GRPVECTOR normal;

  // normal = normalise((c - b) x (a - b)), d = normal . b.
  void SetPoints(const GRPVECTOR& a, const GRPVECTOR& b, const GRPVECTOR& c);
  float Distance(const GRPVECTOR& p) const;
};

#endif
