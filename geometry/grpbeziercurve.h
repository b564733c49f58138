#ifndef MOPRA_GEOMETRY_GRPBEZIERCURVE_H
#define MOPRA_GEOMETRY_GRPBEZIERCURVE_H

#include "foundation/grppoint.h"
#include "foundation/kvector.h"

// One cubic Bezier segment of four control points, evaluated in x and y by
// repeated linear interpolation (z of every result is 0). The intermediate
// points of the last evaluation are kept. The keyframe curves keep one per
// cubic key segment and read y as the value.
class GRPBEZIERCURVE
{
public:
  GRPBEZIERCURVE() = default;
  GRPBEZIERCURVE(const GRPBEZIERCURVE&) = delete;
  GRPBEZIERCURVE& operator=(const GRPBEZIERCURVE&) = delete;
  virtual ~GRPBEZIERCURVE() = default;

  // Copies the four points (data, x, y, z; trailing word 0).
  void SetControlPoints(const GRPPOINT& p0, const GRPPOINT& p1, const GRPPOINT& p2, const GRPPOINT& p3);
  // The point at t; the anchor list is ignored, as a single segment has its
  // own control points.
  virtual GRPPOINT* PointAt(GRPPOINT* result, KVECTOR<GRPPOINT*>* list, float t);
  GRPPOINT* Evaluate(GRPPOINT* result, float t) { return PointAt(result, nullptr, t); }
  // The same point, keeping only P12.
  GRPPOINT* PointAtDirect(GRPPOINT* result, float t);

  GRPPOINT P0, P1, P2, P3;
  GRPPOINT P01, P12, P23, P012, P123, result;
};

#endif
