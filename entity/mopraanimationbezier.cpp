/*
 * Evaluates a cubic Bezier curve by repeated linear interpolation between its four control points.
 */
#include "entity/mopraanimationbezier.h"

#include "entity/mopraanimation.h"

namespace MOPRA
{
namespace ANIMATION
{
float BEZIER::Value(double s)
{
  return Point(s).y;
}

BEZIER::POINT BEZIER::Point(double s)
{
  const float t = (float)s;
  POINT r0 = LerpPoint(points[0], points[1], t);
  POINT r2 = LerpPoint(points[1], points[2], t);
  POINT r3 = LerpPoint(points[2], points[3], t);
  // Evaluation changes the object: points[4] keeps the latest middle point.
  points[4] = r2;
  return LerpPoint(LerpPoint(r0, r2, t), LerpPoint(r2, r3, t), t);
}
} // namespace ANIMATION
} // namespace MOPRA
