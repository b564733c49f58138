#ifndef MOPRA_GEOMETRY_GRPSEAM_H
#define MOPRA_GEOMETRY_GRPSEAM_H

#include <cstdint>

class GRPANCHORPOINT;
class GRPSPLINE;

// The bridge between a hole and the contour around it, through their
// nearest pair of points. Local to one hole-bridging call.
class GRPSEAM
{
public:
  GRPSPLINE* hole = nullptr;
  GRPSPLINE* outer = nullptr;
  GRPANCHORPOINT* holePoint = nullptr;
  GRPANCHORPOINT* outerPoint = nullptr;
  int32_t holePosition = -1;
  int32_t holeIndex = -1;
  int32_t outerPosition = -1;
  int32_t outerIndex = -1;
  // (outer.x - hole.x) / (outer.y - hole.y) of the bridge.
  float slope = 0.0f;
};

#endif
