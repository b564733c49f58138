#ifndef MOPRA_TESTS_GEOMETRY_OUTLINEHELPERS_H
#define MOPRA_TESTS_GEOMETRY_OUTLINEHELPERS_H

#include <cmath> // fabsf, sinf, cosf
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
