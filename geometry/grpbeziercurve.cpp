/*
 * Evaluates one cubic segment by interpolating repeatedly between its four control points, which
 * have to be set first through SetFromSpline or SetControlPoints. ParameterAt solves the reverse
 * problem for x, and its result can be passed as t to either evaluation method.
 */
#include "geometry/grpbeziercurve.h"

#include <cmath> // std::fabs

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

// Of the kept intermediates only P12 is overwritten; the others and result stay as the last
// PointAt left them.
GRPPOINT* GRPBEZIERCURVE::PointAtDirect(GRPPOINT* out, float t)
{
  GRPPOINT a = GRPPOINT::Lerp2D(P0, P1, t);
  P12 = GRPPOINT::Lerp2D(P1, P2, t);
  GRPPOINT c = GRPPOINT::Lerp2D(P2, P3, t);
  *out = GRPPOINT::Lerp2D(GRPPOINT::Lerp2D(a, P12, t), GRPPOINT::Lerp2D(P12, c, t), t);
  return out;
}

double GRPBEZIERCURVE::ParameterAt(float x0, float x1, float x2, float x3, double u)
{
  double span = (double)x3 - (double)x0;
  if (!(span > 0.0))
    return u;
  // Written as a negated test so that a NaN u also ends here and not in the loop.
  if (!(u > 0.0))
    return 0.0;
  if (u >= 1.0)
    return 1.0;
  // Inner abscissas as parts of the span; Newton's steps from s = u inside
  // a bracket that halves when a step would leave it.
  const double a = ((double)x1 - (double)x0) / span, b = ((double)x2 - (double)x0) / span;
  // The error is below zero at low and above zero at high, so a root stays between them. With
  // inner abscissas at 1/3 and 2/3 the cubic reduces to s, and the first guess s = u is already
  // the answer.
  double low = 0.0, high = 1.0, s = u;
  for (int step = 0; step < 60; step++)
  {
    const double r = 1.0 - s;
    const double error = 3.0 * r * r * s * a + 3.0 * r * s * s * b + s * s * s - u;
    if (std::fabs(error) < 1e-13)
      break;
    if (error < 0.0)
      low = s;
    else
      high = s;
    const double slope = 3.0 * r * r * a + 6.0 * r * s * (b - a) + 3.0 * s * s * (1.0 - b);
    // A slope that is not positive gives -1, which lies outside the bracket and so forces a
    // halving.
    const double next = slope > 0.0 ? s - error / slope : -1.0;
    s = next > low && next < high ? next : 0.5 * (low + high);
  }
  return s;
}
