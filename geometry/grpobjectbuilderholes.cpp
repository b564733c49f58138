// Hole bridging: each hole spliced into the contour around it.
#include "geometry/grpobjectbuilder.h"

#include <new>     // std::nothrow
#include <utility> // std::swap

#include "geometry/grpseam.h"
#include "geometry/grpshape.h"

//---------------------------------------------------------------- hole bridging

int32_t GRPOBJECTBUILDER::FindParentContour(int32_t index, const GRPSHAPE* shape)
{
  if (!shape || !shape->data || index < 0 || (uint32_t)index >= shape->size || !shape->data[index])
    return 0;
  const GRPSPLINE* contour = shape->data[index];
  int32_t containing = 0, last = -1;
  for (uint32_t j = 0; j < shape->size; j++)
  {
    if ((int32_t)j == index || !shape->data[j])
      continue;
    for (uint32_t i = 0; i < contour->GetCount(); i++)
    {
      if (shape->data[j]->ContainsPoint(*contour->Get(i)))
      {
        containing++;
        last = (int32_t)j;
        break;
      }
    }
  }
  return containing % 2 == 1 ? last : -1;
}

namespace
{
// Position of the hole point nearest to p: from the last point, replaced
// only by a strictly nearer one.
int32_t NearestPosition(const GRPSPLINE* hole, const GRPPOINT& p, float* distance)
{
  uint32_t n = hole->GetCount();
  int32_t best = (int32_t)n - 1;
  float bestDistance = GRPOBJECTBUILDER::DistanceSquared2D(hole->Get(n - 1)->point, p);
  for (uint32_t i = 0; i < n; i++)
  {
    float d = GRPOBJECTBUILDER::DistanceSquared2D(hole->Get(i)->point, p);
    if (d < bestDistance)
    {
      best = (int32_t)i;
      bestDistance = d;
    }
  }
  *distance = bestDistance;
  return best;
}

// Positions of the nearest pair; false for an empty contour.
bool ClosestPair(const GRPSPLINE* hole, const GRPSPLINE* outer, int32_t* holeAt, int32_t* outerAt)
{
  if (!hole || !outer || !hole->GetCount() || !outer->GetCount())
    return false;
  float best = 0.0f;
  *holeAt = NearestPosition(hole, outer->Get(0)->point, &best);
  *outerAt = 0;
  for (uint32_t s = 0; s < outer->GetCount(); s++)
  {
    float d = 0.0f;
    int32_t h = NearestPosition(hole, outer->Get(s)->point, &d);
    // Ties go to the later outer point.
    if (d <= best)
    {
      *holeAt = h;
      *outerAt = (int32_t)s;
      best = d;
    }
  }
  return true;
}

// Seam order: outer index, then outer position, then slope (stable).
bool SeamAfter(const GRPSEAM* a, const GRPSEAM* b)
{
  if (a->outerIndex != b->outerIndex)
    return a->outerIndex > b->outerIndex;
  if (a->outerPosition != b->outerPosition)
    return a->outerPosition > b->outerPosition;
  return a->slope > b->slope;
}

void SortSeams(KVECTOR<GRPSEAM*>& seams)
{
  for (bool swapped = true; swapped;)
  {
    swapped = false;
    for (uint32_t i = 1; i < seams.size; i++)
    {
      if (SeamAfter(seams.data[i - 1], seams.data[i]))
      {
        std::swap(seams.data[i - 1], seams.data[i]);
        swapped = true;
      }
    }
  }
}

void AppendRange(GRPSPLINE* to, const GRPSPLINE* from, uint32_t begin, uint32_t end)
{
  for (uint32_t i = begin; i < end && i < from->GetCount(); i++)
    to->AddPoint(from->Get(i)->type, from->Get(i)->point);
}

// Goes round the hole from the seam's hole point and back to it.
void AppendHole(GRPSPLINE* to, const GRPSEAM* seam)
{
  uint32_t at = (uint32_t)seam->holePosition, n = seam->hole->GetCount();
  AppendRange(to, seam->hole, at, n);
  AppendRange(to, seam->hole, 0, at);
  AppendRange(to, seam->hole, at, at + 1);
}
} // namespace

GRPANCHORPOINT* GRPOBJECTBUILDER::FindClosestPair(const GRPSPLINE* hole, const GRPSPLINE* outer,
                                                  GRPANCHORPOINT** outerPoint)
{
  int32_t holeAt = -1, outerAt = -1;
  if (!ClosestPair(hole, outer, &holeAt, &outerAt))
    return nullptr;
  if (outerPoint)
    *outerPoint = outer->Get((uint32_t)outerAt);
  return hole->Get((uint32_t)holeAt);
}

const GRPSPLINE* GRPOBJECTBUILDER::FindClosestPairPosition(const GRPSPLINE* a, const GRPSPLINE* b,
                                                           int32_t* position, int32_t* flag)
{
  if (flag)
    *flag = -1;
  if (!a || !b || !b->GetCount())
    return b;
  float best = -1.0f;
  for (uint32_t i = 0; i < b->GetCount(); i++)
  {
    for (uint32_t j = 0; j < a->GetCount(); j++)
    {
      float d = DistanceSquared2D(a->Get(j)->point, b->Get(i)->point);
      if (best < 0.0f || d <= best)
      {
        best = d;
        if (position)
          *position = (int32_t)i;
      }
    }
  }
  return b;
}

GRPSHAPE* GRPOBJECTBUILDER::MergeHoles(const GRPSHAPE* shape)
{
  if (!shape)
    return nullptr;
  if (shape->size < 2)
    return shape->Clone();
  KVECTOR<int32_t> outers;
  KVECTOR<GRPSEAM*> seams;
  for (uint32_t f = 0; f < shape->size; f++)
  {
    int32_t g = FindParentContour((int32_t)f, shape);
    if (g == -1)
    {
      outers.Add((int32_t)f);
      continue;
    }
    GRPSEAM* seam = new (std::nothrow) GRPSEAM();
    if (!seam)
      continue;
    seam->hole = shape->data[f];
    seam->outer = shape->data[g];
    seam->holeIndex = (int32_t)f;
    seam->outerIndex = g;
    if (!ClosestPair(seam->hole, seam->outer, &seam->holePosition, &seam->outerPosition))
    {
      delete seam;
      continue;
    }
    seam->holePoint = seam->hole->Get((uint32_t)seam->holePosition);
    seam->outerPoint = seam->outer->Get((uint32_t)seam->outerPosition);
    const GRPPOINT& h = seam->holePoint->point;
    const GRPPOINT& o = seam->outerPoint->point;
    seam->slope = (o.x - h.x) / (o.y - h.y);
    seams.Add(seam);
  }
  // A hole inside a hole has no outer contour to join: it alone is left out.
  for (uint32_t i = seams.size; i-- > 0;)
  {
    if (outers.Find(seams.data[i]->outerIndex) < 0)
    {
      delete seams.data[i];
      seams.DeleteIndex(i);
    }
  }
  SortSeams(seams);

  GRPSHAPE* result = new (std::nothrow) GRPSHAPE();
  uint32_t cursor = 0;
  for (uint32_t q = 0; result && q < outers.size; q++)
  {
    const GRPSPLINE* outer = shape->data[outers.data[q]];
    GRPSPLINE* contour = new (std::nothrow) GRPSPLINE();
    if (!contour)
      break;
    result->AddSpline(contour);
    uint32_t h = 0;
    for (; cursor < seams.size && seams.data[cursor]->outerIndex == outers.data[q]; cursor++)
    {
      const GRPSEAM* seam = seams.data[cursor];
      uint32_t p = (uint32_t)seam->outerPosition;
      AppendRange(contour, outer, h, p + 1);
      AppendHole(contour, seam);
      // The bridge comes back through the outer point.
      h = p;
    }
    AppendRange(contour, outer, h, outer->GetCount());
    for (uint32_t i = 0; i < contour->GetCount(); i++)
      GRPANCHORPOINT::SetIndex(contour->Get(i)->point, (int32_t)i);
  }
  seams.DeleteContents();
  return result;
}
