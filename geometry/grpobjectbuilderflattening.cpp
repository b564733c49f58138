// Flattening: curves become line points.
#include "geometry/grpobjectbuilder.h"

#include <new> // std::nothrow

#include "foundation/klogsink.h"
#include "geometry/grpbezierspline.h"
#include "geometry/grpshape.h"

//---------------------------------------------------------------- flattening

namespace
{
// A flattening cut short by a refused memory request gives nothing.
GRPSPLINE* Refused()
{
  KLOGSINK::Log("GRPOBJECTBUILDER::FlattenSpline", 4, "no memory for the flattened contour");
  return nullptr;
}
} // namespace

// Samples the curve at steps + 1 evenly spaced parameters, both ends included: steps = 4 gives
// five points, at t = 0, 0.25, 0.5, 0.75 and 1. The caller owns the result; null means the
// allocation was refused.
GRPSPLINE* GRPOBJECTBUILDER::CreateQuadraticCurve(const GRPPOINT& start, const GRPPOINT& end,
                                                  const GRPPOINT& control, int32_t steps)
{
  GRPSPLINE* curve = new (std::nothrow) GRPSPLINE();
  if (!curve)
    return nullptr;
  curve->curveSteps = steps;
  float dt = 1.0f / (float)steps, t = 0.0f;
  for (int32_t s = 0; s <= steps; s++, t += dt)
  {
    // Weights of the start, control and end points, which sum to 1: at t = 0.5 they are 0.25, 0.5
    // and 0.25.
    float a = (1.0f - t) * (1.0f - t), b = 2.0f * (1.0f - t) * t, c = t * t;
    GRPPOINT p(a * start.x + b * control.x + c * end.x, a * start.y + b * control.y + c * end.y,
               a * start.z + b * control.z + c * end.z);
    curve->AddPoint(GRPANCHORPOINT_LINE, p);
  }
  return curve;
}

GRPSPLINE* GRPOBJECTBUILDER::TessellateCubic(const GRPSPLINE* contour, int samples)
{
  GRPBEZIERSPLINE bezier;
  return bezier.Tessellate(contour, samples);
}

// Null can mean a null contour, a curve cut off at the contour's end or refused memory; the flag
// that tells them apart is dropped here.
GRPSPLINE* GRPOBJECTBUILDER::FlattenSpline(const GRPSPLINE* contour, int32_t steps)
{
  bool refused = false;
  return Flatten(contour, steps, refused);
}

// Walks the records by type: a line point takes one, a quadratic three (start, end, control), a
// cubic up to four. refused is set only for memory, so FlattenShape can tell that from a contour
// it may leave out. A null contour leaves refused as the caller set it.
GRPSPLINE* GRPOBJECTBUILDER::Flatten(const GRPSPLINE* contour, int32_t steps, bool& refused)
{
  if (!contour)
    return nullptr;
  GRPSPLINE* flat = new (std::nothrow) GRPSPLINE();
  refused = !flat;
  if (!flat)
    return Refused();
  flat->link = contour->link;
  // Zero steps selects the contour's own step count.
  int32_t s = steps ? steps : contour->curveSteps;
  flat->curveSteps = s;
  uint32_t n = contour->GetCount();
  for (uint32_t c = 0; c < n;)
  {
    const GRPANCHORPOINT* r = contour->Get(c);
    if (r->type == GRPANCHORPOINT_LINE)
    {
      flat->AddPoint(GRPANCHORPOINT_LINE, r->point);
      c += 1;
    }
    else if (r->type == GRPANCHORPOINT_ANCHOR)
    {
      // Fewer than two records follow the anchor, so the whole contour is dropped with refused
      // still false: with n = 5 this happens at c = 3 or 4.
      if (c + 2 >= n)
      {
        delete flat;
        return nullptr;
      }
      const GRPANCHORPOINT* end = contour->Get(c + 1);
      const GRPANCHORPOINT* control = contour->Get(c + 2);
      if (end->type != GRPANCHORPOINT_ANCHOR || control->type != GRPANCHORPOINT_CONTROL)
      {
        // An anchor that starts no complete curve adds no point; the scan resumes at the next
        // record.
        c += 1;
        continue;
      }
      // The first sample stands on the point before the curve already.
      GRPSPLINE* curve = CreateQuadraticCurve(r->point, end->point, control->point, s);
      if (!curve)
      {
        delete flat;
        refused = true;
        return Refused();
      }
      for (uint32_t i = 1; i < curve->GetCount(); i++)
        flat->AddPoint(GRPANCHORPOINT_LINE, curve->Get(i)->point);
      delete curve;
      // The end anchor is consumed too, so a following curve needs its own start anchor.
      c += 3;
    }
    else if (r->type == GRPANCHORPOINT_CUBIC)
    {
      GRPSPLINE segment;
      for (uint32_t i = c; i < c + 4 && i < n; i++)
        segment.AddPoint(contour->Get(i)->type, contour->Get(i)->point);
      GRPSPLINE* samples = TessellateCubic(&segment, s);
      if (!samples)
      {
        delete flat;
        refused = true;
        return Refused();
      }
      // Here the last sample is left out, where the quadratic branch leaves out the first. Writing
      // i + 1 < count keeps an empty result from wrapping the unsigned count.
      for (uint32_t i = 0; i + 1 < samples->GetCount(); i++)
        flat->AddPoint(samples->Get(i)->type, samples->Get(i)->point);
      delete samples;
      c += 4;
    }
    else
      c += 1;
  }
  return flat;
}

GRPSHAPE* GRPOBJECTBUILDER::FlattenShape(const GRPSHAPE* shape, int32_t steps)
{
  if (!shape)
    return nullptr;
  GRPSHAPE* flat = new (std::nothrow) GRPSHAPE();
  if (!flat)
    return nullptr;
  for (uint32_t i = 0; i < shape->size; i++)
  {
    bool refused = false;
    GRPSPLINE* contour = Flatten(shape->data[i], steps, refused);
    // Refused memory gives up the whole shape, while a contour that is null for another reason is
    // skipped, so the result can hold fewer contours than the input.
    if (refused)
    {
      delete flat;
      return nullptr;
    }
    if (contour)
      flat->AddSpline(contour);
  }
  return flat;
}
