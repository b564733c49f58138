// Outline primitives: contours and line-strip elements.
#include "geometry/grpobjectbuilder.h"

#include <algorithm> // std::min, std::max
#include <cmath>     // sin, cos
#include <new>       // std::nothrow
#include <vector>

#include "geometry/grpshape.h"
#include "graphics/grpelement.h"
#include "graphics/grpobject.h"
#include "graphics/grpshaderprogram.h"

//---------------------------------------------------------------- outline primitives

void GRPOBJECTBUILDER::AppendLine(GRPSPLINE* contour, float x, float y)
{
  // z is fixed at 0, so contours built through this helper lie in the z = 0 plane.
  contour->AddPoint(GRPANCHORPOINT_LINE, GRPPOINT(x, y, 0.0f));
}

// Walks n + 1 points from angle 0, with sine driving x and cosine driving y. The last point
// therefore falls on the first, up to rounding, and closes the contour: steps 4 gives 0, 90, 180,
// 270 and 360 degrees. The caller owns the result; null means the allocation failed.
GRPSPLINE* GRPOBJECTBUILDER::CreateEllipseSpline(const GRPPOINT& centre, float radius, float aspect, int32_t steps)
{
  GRPSPLINE* contour = new (std::nothrow) GRPSPLINE();
  if (!contour)
    return nullptr;
  // Fewer than 3 steps are raised to 3, which also keeps zero and negative counts out of the
  // division below.
  int32_t n = std::max(steps, 3);
  float step = 360.0f / (float)n, angle = 0.0f;
  for (int32_t i = 0; i <= n; i++, angle += step)
  {
    float a = angle * 0.017453289f;
    GRPPOINT p(radius * aspect * (sinf(a) + centre.x), (cosf(a) + centre.y) * radius, centre.z);
    contour->AddPoint(GRPANCHORPOINT_LINE, p);
  }
  return contour;
}

GRPSPLINE* GRPOBJECTBUILDER::CreateCircleSpline(const GRPPOINT& centre, float radius, int32_t steps)
{
  return CreateEllipseSpline(centre, radius, 1.0f, steps);
}

// Builds a closed pie slice: the centre, the rim from start to end in degrees, then the centre
// again. That makes steps + 3 points for a positive steps. Angle 0 points along +y and grows
// towards +x. AppendLine drops centre.z.
GRPSPLINE* GRPOBJECTBUILDER::CreateArcSpline(const GRPPOINT& centre, float radius, float start, float end,
                                             int32_t steps)
{
  GRPSPLINE* contour = new (std::nothrow) GRPSPLINE();
  if (!contour)
    return nullptr;
  const float toRadians = 3.141592f / 180.0f;
  AppendLine(contour, centre.x, centre.y);
  AppendLine(contour, centre.x + radius * sinf(start * toRadians), centre.y + radius * cosf(start * toRadians));
  // The rim point at start is already in, so i begins at 1: from 0 to 90 degrees in 3 steps this
  // adds 30, 60 and 90. With steps at 0 the loop, and with it the division by steps, never runs.
  for (int32_t i = 1; i <= steps; i++)
  {
    float a = (start + (end - start) / (float)steps * (float)i) * toRadians;
    AppendLine(contour, centre.x + radius * sinf(a), centre.y + radius * cosf(a));
  }
  AppendLine(contour, centre.x, centre.y);
  return contour;
}

GRPSPLINE* GRPOBJECTBUILDER::CreateLineSpline(const GRPPOINT& p1, const GRPPOINT& p2)
{
  GRPSPLINE* contour = new (std::nothrow) GRPSPLINE();
  if (!contour)
    return nullptr;
  // Both ends get z = 1; the z of p1 and p2 is not used.
  contour->AddPoint(GRPANCHORPOINT_LINE, GRPPOINT(p1.x, p1.y, 1.0f));
  contour->AddPoint(GRPANCHORPOINT_LINE, GRPPOINT(p2.x, p2.y, 1.0f));
  return contour;
}

// The callers here pass three floats per vertex in each array, texture coordinates included, so
// count is a number of vertices and not of floats. The caller owns the returned element.
GRPELEMENT* GRPOBJECTBUILDER::CreateElementFromArrays(int32_t count, const float* positions, const float* normals,
                                                      const float* textureCoordinates)
{
  GRPELEMENT* element = CreateElementWithMesh();
  if (!element)
    return nullptr;
  if (!element->GetMesh() ||
      !element->GetMesh()->SetVertexArrays(count, positions, normals, textureCoordinates))
  {
    // Nothing else refers to the element yet, so it has to be freed here before null is returned.
    delete element;
    return nullptr;
  }
  // The element takes whichever program is current during this call, so the program has to be
  // chosen before the element is built.
  element->SetProgram(GRPSHADERPROGRAM::GetCurrent());
  return element;
}

GRPELEMENT* GRPOBJECTBUILDER::CreateEllipseElement(const GRPPOINT& centre, float radius, float aspect,
                                                   int32_t count)
{
  if (count < 1)
    return nullptr;
  std::vector<float> positions, normals, texture;
  // count is at least 1 here, so the division is defined. A closed line of count segments needs
  // count + 1 vertices, the last one back at the first.
  double step = 360.0 / count, angle = 0.0;
  for (int32_t i = 0; i <= count; i++, angle += step)
  {
    double a = angle * 0.017453288659453392;
    float s = (float)sin(a), c = (float)cos(a);
    positions.insert(positions.end(), {radius * aspect * (centre.x + s), radius * (centre.y + c), centre.z});
    normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
    // Maps the unit circle to 0..1 with u mirrored against x: the top (s 0, c 1) gets (0.5, 1),
    // the rightmost point (s 1, c 0) gets (0, 0.5).
    texture.insert(texture.end(), {(1.0f - s) / 2.0f, (c + 1.0f) / 2.0f, 0.0f});
  }
  GRPELEMENT* element = CreateElementWithMesh();
  if (!element || !element->GetMesh() ||
      !element->GetMesh()->SetVertexArrays(count + 1, positions.data(), normals.data(), texture.data()))
  {
    // A null element also ends up here; deleting null does nothing.
    delete element;
    return nullptr;
  }
  element->SetRenderMode(3);
  return element;
}

GRPELEMENT* GRPOBJECTBUILDER::CreateCircleElement(const GRPPOINT& centre, float radius, int32_t count)
{
  return CreateEllipseElement(centre, radius, 1.0f, count);
}

GRPELEMENT* GRPOBJECTBUILDER::CreateLineElement(const GRPPOINT& p1, const GRPPOINT& p2)
{
  const float positions[6] = {p1.x, p1.y, p1.z, p2.x, p2.y, p2.z};
  const float normals[6] = {0, 0, 1, 0, 0, 1};
  // u runs from 0 at p1 to 1 at p2, and v stays 0.
  const float texture[6] = {0, 0, 0, 1, 0, 0};
  return CreateElementFromArrays(2, positions, normals, texture);
}

// Samples the curve at count + 1 evenly spaced values of t, so count 1 gives the straight line
// from start to end. The z of the three points is ignored and t doubles as the u coordinate.
GRPELEMENT* GRPOBJECTBUILDER::CreateQuadraticCurveElement(const GRPPOINT& start, const GRPPOINT& end,
                                                          const GRPPOINT& control, int32_t count)
{
  if (count < 1)
    return nullptr;
  std::vector<float> positions, normals, texture;
  float dt = 1.0f / (float)count, t = 0.0f;
  for (int32_t i = 0; i <= count; i++, t += dt)
  {
    // The quadratic Bernstein weights, which sum to 1. At t = 0.5 they are 0.25, 0.5 and 0.25, so
    // the control point pulls the curve without lying on it.
    float a = (1.0f - t) * (1.0f - t), b = 2.0f * (1.0f - t) * t, c = t * t;
    positions.insert(positions.end(),
                     {a * start.x + b * control.x + c * end.x, a * start.y + b * control.y + c * end.y, 0.0f});
    normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
    texture.insert(texture.end(), {t, 0.0f, 0.0f});
  }
  return CreateElementFromArrays(count + 1, positions.data(), normals.data(), texture.data());
}

GRPELEMENT* GRPOBJECTBUILDER::CreatePointElement()
{
  // One array of zeros serves as position, normal and texture coordinate of the single vertex.
  const float zeros[3] = {0, 0, 0};
  GRPELEMENT* element = CreateElementWithMesh();
  if (element && element->GetMesh())
    element->GetMesh()->SetVertexArrays(1, zeros, zeros, zeros);
  return element;
}

namespace
{
// The points of a contour's line strip: line points, and 4 points for each
// quadratic (anchor, anchor, control).
void OutlinePoints(const GRPSPLINE* contour, std::vector<GRPPOINT>& out)
{
  uint32_t n = contour->GetCount();
  for (uint32_t c = 0; c < n;)
  {
    const GRPANCHORPOINT* r = contour->Get(c);
    if (r->type == GRPANCHORPOINT_LINE)
    {
      out.push_back(r->point);
      c++;
      continue;
    }
    // The bound on c + 2 comes first, so a truncated group at the end is never read past the last
    // record. Records that fit neither pattern are skipped one at a time until a line point or a
    // full group turns up.
    if (r->type == GRPANCHORPOINT_ANCHOR && c + 2 < n && contour->Get(c + 1)->type == GRPANCHORPOINT_ANCHOR &&
        contour->Get(c + 2)->type == GRPANCHORPOINT_CONTROL)
    {
      GRPSPLINE* curve =
          GRPOBJECTBUILDER::CreateQuadraticCurve(r->point, contour->Get(c + 1)->point, contour->Get(c + 2)->point, 3);
      for (uint32_t i = 0; curve && i < curve->GetCount(); i++)
        out.push_back(curve->Get(i)->point);
      // The temporary curve is owned here and its points were copied out above. If it could not be
      // created, the group adds no points but its three records are still consumed.
      delete curve;
      c += 3;
      continue;
    }
    c++;
  }
}

// Bounds of every record but control points, holding the origin.
GRPAABB OutlineBounds(const GRPSHAPE* shape)
{
  // Starting from a zero box is what pulls the origin in: a shape spanning x 10 to 20 gets min.x 0
  // and max.x 20, so its width counts as 20. z stays 0.
  GRPAABB box;
  box.min = GRPPOINT(0, 0, 0);
  box.max = GRPPOINT(0, 0, 0);
  for (uint32_t s = 0; s < shape->size; s++)
  {
    for (uint32_t i = 0; i < shape->data[s]->GetCount(); i++)
    {
      const GRPANCHORPOINT* r = shape->data[s]->Get(i);
      // The curve does not pass through its control point. It can still bulge beyond its anchors,
      // so a texture coordinate derived from this box may leave 0..1.
      if (r->type == GRPANCHORPOINT_CONTROL)
        continue;
      box.min.x = std::min(box.min.x, r->point.x);
      box.min.y = std::min(box.min.y, r->point.y);
      box.max.x = std::max(box.max.x, r->point.x);
      box.max.y = std::max(box.max.y, r->point.y);
    }
  }
  return box;
}
} // namespace

// Expands the contour to points and maps each one into bounds for its texture coordinate. The
// bounds come from the caller so that several contours can share one mapping: with x from 0 to 20,
// a point at x = 5 gets u 0.25.
GRPELEMENT* GRPOBJECTBUILDER::CreateOutlineElement(const GRPSPLINE* contour, const GRPAABB& bounds)
{
  // Sized by the points written, not by the records.
  std::vector<GRPPOINT> points;
  OutlinePoints(contour, points);
  float w = bounds.max.x - bounds.min.x, h = bounds.max.y - bounds.min.y;
  std::vector<float> positions, normals, texture;
  for (const GRPPOINT& p : points)
  {
    positions.insert(positions.end(), {p.x, p.y, p.z});
    normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
    // A flat box maps its zero extent to 0.
    texture.insert(texture.end(), {w != 0.0f ? (p.x - bounds.min.x) / w : 0.0f,
                                   h != 0.0f ? (p.y - bounds.min.y) / h : 0.0f, 0.0f});
  }
  GRPELEMENT* element = CreateElementWithMesh();
  if (!element || !element->GetMesh() ||
      !element->GetMesh()->SetVertexArrays((int32_t)points.size(), positions.data(), normals.data(), texture.data()))
  {
    delete element;
    return nullptr;
  }
  element->SetRenderMode(3);
  return element;
}

// Adds one element per contour, all mapped by the bounds of the whole shape. On failure the
// elements added so far stay on the object; a shape without contours succeeds and adds nothing.
bool GRPOBJECTBUILDER::CreateShapeOutlines(GRPOBJECT* object, const GRPSHAPE* shape)
{
  if (!object || !shape)
    return false;
  GRPAABB bounds = OutlineBounds(shape);
  for (uint32_t s = 0; s < shape->size; s++)
  {
    GRPELEMENT* element = CreateOutlineElement(shape->data[s], bounds);
    if (!element)
      return false;
    element->SetNode(object->GetRootNode());
    object->AddElement(element);
  }
  return true;
}

GRPELEMENT* GRPOBJECTBUILDER::CreateShapeOutline(const GRPSHAPE* shape)
{
  if (!shape || !shape->size)
    return nullptr;
  GRPSHAPE* copy = shape->Clone();
  if (!copy || !copy->size)
  {
    delete copy;
    return nullptr;
  }
  // Only the last contour is drawn, though the bounds cover all of them.
  GRPELEMENT* element = CreateOutlineElement(copy->data[copy->size - 1], OutlineBounds(copy));
  if (element)
    element->SetColor(GRPCOLOR());
  // The vertex arrays were filled from point values read out of the copy, so it can go before the
  // element is returned.
  delete copy;
  return element;
}
