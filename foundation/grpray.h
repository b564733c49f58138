#ifndef MOPRA_FOUNDATION_GRPRAY_H
#define MOPRA_FOUNDATION_GRPRAY_H

#include "foundation/grpvector.h"

// Ray for picking: origin, unit direction and a length (0 or less means
// unbounded; a positive length bounds the box test only).
class GRPRAY
{
public:
  GRPVECTOR origin;
  GRPVECTOR reference; // a second point the owner may keep (the camera's far point)
  GRPVECTOR direction;
  float length = -1.0f;

  // Origin (0, 0, 0), reference and direction (0, -1, 0).
  GRPRAY();
  GRPRAY(float ox, float oy, float oz, float dx, float dy, float dz);
  // Both vectors keep their w; the direction is normalised.
  GRPRAY(const GRPVECTOR& origin, const GRPVECTOR& direction);

  // box: min x, max x, min y, max y, min z, max z. Computed in double
  // precision; hit receives the entry point (the origin when it is inside).
  bool IntersectBox(const float* box, double* hit) const;
  // Plane n . p = d, hit only from the side the normal faces away from
  // (n . direction > 1e-6). The outputs are untouched on a miss.
  bool IntersectPlane(float nx, float ny, float nz, float d, float& hitX, float& hitY, float& hitZ) const;
};

#endif
