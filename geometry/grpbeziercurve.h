#ifndef MOPRA_GEOMETRY_GRPBEZIERCURVE_H
#define MOPRA_GEOMETRY_GRPBEZIERCURVE_H

#include "geometry/grpbezierspline.h"

// One cubic segment P0 .. P3 evaluated by repeated linear interpolation; the
// intermediates of the last evaluation are kept. The animation curves read
// the y of the result as their value.
class GRPBEZIERCURVE : public GRPBEZIERSPLINE
{
public:
  GRPBEZIERCURVE() = default;
  ~GRPBEZIERCURVE() override = default;

  // The points of the contour's first four records (it must have four).
  bool SetFromSpline(const GRPSPLINE* contour) override;
  void SetControlPoints(const GRPPOINT& p0, const GRPPOINT& p1, const GRPPOINT& p2, const GRPPOINT& p3);
  // The list is not read: the curve's own four points are evaluated.
  GRPPOINT* PointAt(GRPPOINT* result, const GRPBEZIERANCHORS* anchors, float t) override;
  GRPPOINT* PointAtDirect(GRPPOINT* result, float t);
  // The parameter s in 0..1 at which a cubic whose control points have the
  // abscissas x0 .. x3 (ascending ends) reaches x0 + u (x3 - x0): the
  // animation curves' x is time, so a segment is read at the s whose time
  // is the time asked for. u itself when the ends coincide.
  static double ParameterAt(float x0, float x1, float x2, float x3, double u);

  GRPPOINT P0, P1, P2, P3;
  GRPPOINT P01, P12, P23, P012, P123, result;
};

#endif
