// Rounded rectangles: filled, bordered and outlined.
#include "geometry/grpobjectbuilder.h"

#include <algorithm> // std::min

#include "geometry/grpobjectbuilderalgorithmstroke.h"
#include "geometry/grpobjectbuilderalgorithmtriangulizationear.h"
#include "geometry/grpshape.h"
#include "graphics/grpelement.h"

namespace
{
// Adds one quadratic as start, end, control. The control point comes last, which is the order that
// the outline code matches when it reads a contour.
void AppendCorner(GRPSPLINE* contour, float sx, float sy, float ex, float ey, float cx, float cy)
{
  contour->AddPoint(GRPANCHORPOINT_ANCHOR, GRPPOINT(sx, sy, 0.0f));
  contour->AddPoint(GRPANCHORPOINT_ANCHOR, GRPPOINT(ex, ey, 0.0f));
  contour->AddPoint(GRPANCHORPOINT_CONTROL, GRPPOINT(cx, cy, 0.0f));
}
} // namespace

//---------------------------------------------------------------- rounded rectangles

GRPSPLINE* GRPOBJECTBUILDER::CreateRoundedRectangleSpline(const GRPPOINT& minimum, const GRPPOINT& maximum,
                                                          float radius, int32_t mask)
{
  GRPSPLINE raw;
  float x0 = minimum.x, y0 = minimum.y, x1 = maximum.x, y1 = maximum.y;
  if (radius == 0.0f)
  {
    // Polylines by mask: corners as (x, y) selectors, 0 = x0/y0, 1 = x1/y1.
    static const char* const polylines[16] = {
      "", "0111", "1110", "011110", "0001", "000111", "", "00011110",
      "1000", "", "111000", "01111000", "100001", "10000111", "11100001", "",
    };
    if (mask == 15)
    {
      float mid = x0 + x1 / 2.0f;
      AppendLine(&raw, mid, y1);
      AppendLine(&raw, x1, y1);
      AppendLine(&raw, x1, y0);
      AppendLine(&raw, x0, y0);
      AppendLine(&raw, x0, y1);
      AppendLine(&raw, mid, y1);
    }
    else if (mask >= 0 && mask < 16)
    {
      // Takes two characters per point. Mask 3 reads 01, 11, 10 and so gives (x0, y1), (x1, y1),
      // (x1, y0): the top side, then the right one.
      for (const char* c = polylines[mask]; c[0] && c[1]; c += 2)
        AppendLine(&raw, c[0] == '1' ? x1 : x0, c[1] == '1' ? y1 : y0);
    }
  }
  else
  {
    double halfW = ((double)x1 - x0) / 2.0, halfH = ((double)y1 - y0) / 2.0;
    // The radius is limited to half of each side so that opposite corners cannot overlap: a 100 by
    // 20 rectangle with radius 30 gets min(30, 50, 10) = 10.
    float r = (float)std::min({(double)radius, halfW, halfH});
    // Mask bits: 1 top (y1), 2 right (x1), 4 left (x0), 8 bottom (y0). The path goes right,
    // bottom, left, top, and a corner is rounded only when both of its sides are in the mask.
    bool right = mask & 2, bottom = mask & 8, left = mask & 4, top = mask & 1;
    if (right)
    {
      AppendLine(&raw, x1, y1 - r);
      AppendLine(&raw, x1, y0 + r);
    }
    if (right && bottom)
      AppendCorner(&raw, x1, y0 + r, x1 - r, y0, x1, y0);
    if (bottom)
    {
      // With the right side present, the corner curve has already ended at this point; without it
      // the bottom side needs its own start.
      if (!right)
        AppendLine(&raw, x1 - r, y0);
      AppendLine(&raw, x0 + r, y0);
    }
    if (bottom && left)
      AppendCorner(&raw, x0 + r, y0, x0, y0 + r, x0, y0);
    if (left)
    {
      if (!bottom)
        AppendLine(&raw, x0, y0);
      AppendLine(&raw, x0, y1 - r);
    }
    if (left && top)
      AppendCorner(&raw, x0, y1 - r, x0 + r, y1, x0, y1);
    if (top)
    {
      if (!left)
        AppendLine(&raw, x0 + r, y1);
      AppendLine(&raw, x1 - r, y1);
    }
    if (top && right)
      AppendCorner(&raw, x1 - r, y1, x1, y1 - r, x1, y1);
  }
  // raw lives only in this call, so the caller gets the separate contour that FlattenSpline
  // returns.
  return FlattenSpline(&raw, 10);
}

// A null contour gives a null element. ApplyTextureMapping accepts that, so the callers can chain
// these steps without checks between them.
GRPELEMENT* GRPOBJECTBUILDER::MeshOutline(GRPSPLINE* contour, ALGORITHM* algorithm)
{
  if (!contour)
    return nullptr;
  GRPSHAPE shape;
  shape.AddSpline(contour);
  return BuildElement(&shape, algorithm);
}

// Derives texture coordinates from each vertex's x and y and overwrites the existing ones. With w
// 100, su 2 and ou 0.5, a vertex at x = 50 gets 50 / 100 * 2 + 0.5 = 1.5. w and h must not be 0.
void GRPOBJECTBUILDER::ApplyTextureMapping(GRPELEMENT* element, float w, float h, float su, float sv, float ou,
                                           float ov)
{
  GRPMESH* mesh = element ? element->GetMesh() : nullptr;
  float* v = mesh ? mesh->GetVertexData() : nullptr;
  if (!v)
    return;
  for (int32_t i = 0; i < mesh->GetVertexCount(); i++)
  {
    // The index is widened before multiplying, so the offset is computed in size_t and not in 32
    // bits.
    float* record = v + (size_t)i * GRPMESH_VERTEX_FLOATS;
    record[GRPMESH_VERTEX_TEXCOORD] = record[0] / w * su + ou;
    record[GRPMESH_VERTEX_TEXCOORD + 1] = record[1] / h * sv + ov;
  }
}

GRPELEMENT* GRPOBJECTBUILDER::CreateRoundedRectangle(float w, float h, float radius, float su, float sv, float ou,
                                                     float ov)
{
  // Sharp corners take the plain rectangle path, so the spline below only sees a radius above 0,
  // or NaN.
  if (radius <= 0.0f)
    return CreateRectangle(w, h, su, sv, ou, ov);
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR triangulator(this);
  GRPELEMENT* element =
      MeshOutline(CreateRoundedRectangleSpline(GRPPOINT(0, 0, 0), GRPPOINT(w, h, 0), radius, 15), &triangulator);
  ApplyTextureMapping(element, w, h, su, sv, ou, ov);
  return element;
}

// The full width goes to the left of the path and none to the right, so the stroke is not centred
// on the outline. Corners between straight pieces are mitred. Radius 0 is allowed here and uses
// the polylines by mask.
GRPELEMENT* GRPOBJECTBUILDER::StrokeRoundedRectangle(float w, float h, float radius, float width, int32_t mask)
{
  GRPOBJECTBUILDERALGORITHMSTROKE stroke(this);
  stroke.SetRightWidth(0.0f);
  stroke.SetLeftWidth(width);
  stroke.SetJoinMode(GRPOBJECTBUILDERALGORITHMSTROKE_JOIN_MITER);
  return MeshOutline(CreateRoundedRectangleSpline(GRPPOINT(0, 0, 0), GRPPOINT(w, h, 0), radius, mask), &stroke);
}

GRPELEMENT* GRPOBJECTBUILDER::CreateRoundedRectangleBorder(float w, float h, float radius, float width,
                                                           int32_t mask, float su, float sv, float ou, float ov)
{
  GRPELEMENT* element = StrokeRoundedRectangle(w, h, radius, width, mask);
  // The mapping divides by the rectangle's size, not the stroke's extent, so any vertex outside
  // the rectangle gets coordinates beyond the su and sv range.
  ApplyTextureMapping(element, w, h, su, sv, ou, ov);
  return element;
}

GRPELEMENT* GRPOBJECTBUILDER::CreateRoundedRectangleOutline(float w, float h, float radius, float width,
                                                            int32_t mask)
{
  return StrokeRoundedRectangle(w, h, radius, width, mask);
}
