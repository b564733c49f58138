#include "geometry/grpbeziercurve.h"

#include "geometry/grpspline.h"

bool GRPBEZIERCURVE::SetFromSpline(const GRPSPLINE* contour)
{
  if (!contour || contour->GetCount() < 4)
    return false;
  SetControlPoints(contour->Get(0)->point, contour->Get(1)->point, contour->Get(2)->point,
                   contour->Get(3)->point);
  return true;
}

void GRPBEZIERCURVE::SetControlPoints(const GRPPOINT& p0, const GRPPOINT& p1, const GRPPOINT& p2, const GRPPOINT& p3)
{
  P0 = p0;
  P1 = p1;
  P2 = p2;
  P3 = p3;
  P0.tail = P1.tail = P2.tail = P3.tail = 0;
}

GRPPOINT* GRPBEZIERCURVE::PointAt(GRPPOINT* out, const GRPBEZIERANCHORS*, float t)
{
  P01 = GRPPOINT::Lerp2D(P0, P1, t);
  P12 = GRPPOINT::Lerp2D(P1, P2, t);
  P23 = GRPPOINT::Lerp2D(P2, P3, t);
  P012 = GRPPOINT::Lerp2D(P01, P12, t);
  P123 = GRPPOINT::Lerp2D(P12, P23, t);
  result = GRPPOINT::Lerp2D(P012, P123, t);
  *out = result;
  return out;
}

GRPPOINT* GRPBEZIERCURVE::PointAtDirect(GRPPOINT* out, float t)
{
  GRPPOINT a = GRPPOINT::Lerp2D(P0, P1, t);
  P12 = GRPPOINT::Lerp2D(P1, P2, t);
  GRPPOINT c = GRPPOINT::Lerp2D(P2, P3, t);
  *out = GRPPOINT::Lerp2D(GRPPOINT::Lerp2D(a, P12, t), GRPPOINT::Lerp2D(P12, c, t), t);
  return out;
}
