#include "geometry/grpbeziercurve.h"

namespace
{
GRPPOINT Copy(const GRPPOINT& p)
{
  GRPPOINT out(p.x, p.y, p.z, p.data);
  return out;
}
} // namespace

void GRPBEZIERCURVE::SetControlPoints(const GRPPOINT& p0, const GRPPOINT& p1, const GRPPOINT& p2,
                                      const GRPPOINT& p3)
{
  P0 = Copy(p0);
  P1 = Copy(p1);
  P2 = Copy(p2);
  P3 = Copy(p3);
}

GRPPOINT* GRPBEZIERCURVE::PointAt(GRPPOINT* out, KVECTOR<GRPPOINT*>* list, float t)
{
  (void)list;
  P01 = GRPPOINT::Lerp2D(P0, P1, t);
  P12 = GRPPOINT::Lerp2D(P1, P2, t);
  P23 = GRPPOINT::Lerp2D(P2, P3, t);
  P012 = GRPPOINT::Lerp2D(P01, P12, t);
  P123 = GRPPOINT::Lerp2D(P12, P23, t);
  result = GRPPOINT::Lerp2D(P012, P123, t);
  if (out)
    *out = result;
  return out;
}

GRPPOINT* GRPBEZIERCURVE::PointAtDirect(GRPPOINT* out, float t)
{
  P12 = GRPPOINT::Lerp2D(P1, P2, t);
  GRPPOINT p012 = GRPPOINT::Lerp2D(GRPPOINT::Lerp2D(P0, P1, t), P12, t);
  GRPPOINT p123 = GRPPOINT::Lerp2D(P12, GRPPOINT::Lerp2D(P2, P3, t), t);
  if (out)
    *out = GRPPOINT::Lerp2D(p012, p123, t);
  return out;
}
