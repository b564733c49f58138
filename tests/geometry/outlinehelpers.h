#ifndef MOPRA_TESTS_GEOMETRY_OUTLINEHELPERS_H
#define MOPRA_TESTS_GEOMETRY_OUTLINEHELPERS_H

#include <cmath> // fabsf, sinf, cosf, M_PI
#include <utility> // swap
#include <initializer_list>
#include <vector>

#include "geometry/grpshape.h"
#include "graphics/grpface.h"
#include "graphics/grpmesh.h"

// A contour of line points from (x, y) pairs.
inline GRPSPLINE* MakeContour(std::initializer_list<float> xy, int32_t type = GRPANCHORPOINT_LINE)
{
  GRPSPLINE* contour = new GRPSPLINE();
  const float* v = xy.begin();
  for (size_t i = 0; i + 1 < xy.size(); i += 2)
    contour->AddPoint(type, GRPPOINT(v[i], v[i + 1], 0.0f));
  return contour;
}

inline GRPSPLINE* MakeContour(const std::vector<float>& xy)
{
  GRPSPLINE* contour = new GRPSPLINE();
  for (size_t i = 0; i + 1 < xy.size(); i += 2)
    contour->AddPoint(GRPANCHORPOINT_LINE, GRPPOINT(xy[i], xy[i + 1], 0.0f));
  return contour;
}

// A shape of one contour per list.
inline GRPSHAPE* MakeShape(std::initializer_list<std::vector<float>> contours)
{
  GRPSHAPE* shape = new GRPSHAPE();
  for (const std::vector<float>& xy : contours)
    shape->AddSpline(MakeContour(xy));
  return shape;
}

// The (x, y) pairs turned clockwise (y up) or not, whatever the order given,
// closed by the first point.
inline std::vector<float> Clockwise(std::vector<float> xy, bool clockwise = true)
{
  double a = 0;
  size_t n = xy.size() / 2;
  for (size_t i = 0; i < n; i++)
    a += (double)xy[2 * i] * xy[2 * ((i + 1) % n) + 1] - (double)xy[2 * ((i + 1) % n)] * xy[2 * i + 1];
  if ((a > 0) == clockwise)
    for (size_t i = 0, j = n - 1; i < j; i++, j--)
      std::swap(xy[2 * i], xy[2 * j]), std::swap(xy[2 * i + 1], xy[2 * j + 1]);
  xy.push_back(xy[0]);
  xy.push_back(xy[1]);
  return xy;
}

// A comb of teeth one unit wide and four long, on a bar one unit high.
inline std::vector<float> Comb(int teeth)
{
  std::vector<float> xy = {0, 0, (float)(2 * teeth), 0};
  for (int i = teeth - 1; i >= 0; i--)
    xy.insert(xy.end(), {(float)(2 * i + 1), 5, (float)(2 * i + 1), 1, (float)(2 * i), 1, (float)(2 * i), 5});
  // ... closing at (0, 5) back down to (0, 0)
  xy.resize(xy.size() - 2);
  xy.insert(xy.end(), {0, 5});
  return xy;
}

// A spiral band half a unit wide, turns x steps corners on each side.
inline std::vector<float> Spiral(int turns, int steps)
{
  std::vector<float> outer, inner;
  for (int i = 0; i <= turns * steps; i++)
  {
    double a = 2 * M_PI * i / steps, r = 1 + a;
    outer.insert(outer.end(), {(float)((r + 0.5) * cos(a)), (float)((r + 0.5) * sin(a))});
    inner.insert(inner.end(), {(float)(r * cos(a)), (float)(r * sin(a))});
  }
  for (size_t i = inner.size(); i >= 2; i -= 2)
    outer.insert(outer.end(), {inner[i - 2], inner[i - 1]});
  return outer;
}

inline float FaceArea(const GRPFACE* face)
{
  const GRPPOINT* a = face->GetPosition(0);
  const GRPPOINT* b = face->GetPosition(1);
  const GRPPOINT* c = face->GetPosition(2);
  return 0.5f * ((b->x - a->x) * (c->y - a->y) - (c->x - a->x) * (b->y - a->y));
}

inline bool SamePoint(const GRPPOINT* p, float x, float y, float z = 0.0f, float tolerance = 1e-5f)
{
  return p && p->x > x - tolerance && p->x < x + tolerance && p->y > y - tolerance && p->y < y + tolerance &&
         p->z > z - tolerance && p->z < z + tolerance;
}

#endif
