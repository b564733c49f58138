#ifndef MOPRA_GEOMETRY_GRPSEAM_H
#define MOPRA_GEOMETRY_GRPSEAM_H

#include <cstdint>

class GRPANCHORPOINT;
class GRPSPLINE;

// The bridge that joins a hole to the outline of its outer contour: from the
// hole's rightmost point to a point of the outline built so far that it
// sees (a point of the outer contour or of a hole joined before). Local to
// one hole-bridging call.
class GRPSEAM
{
public:
  GRPSPLINE* hole = nullptr;
  GRPSPLINE* outer = nullptr;
  GRPANCHORPOINT* holePoint = nullptr;
  GRPANCHORPOINT* outerPoint = nullptr;
  int32_t holePosition = -1;
  int32_t holeIndex = -1;
  // In the outline built so far.
  int32_t outerPosition = -1;
  int32_t outerIndex = -1;
};

#endif
