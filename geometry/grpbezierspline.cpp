/*
 * Cuts a contour into control polygons and evaluates them as sums of Bernstein weights times
 * points. SetFromSpline fills the member list and makes its first polygon current, which ValueAt
 * and ValueAtDirect then read; Tessellate builds a list of its own and leaves the members alone.
 * The destructor deletes polygons together with their points, whereas ClearAnchors deletes the
 * polygons only.
 */
#include "geometry/grpbezierspline.h"

#include <cmath> // pow
#include <new>   // std::nothrow

#include "foundation/grpstring.h"
#include "geometry/grpspline.h"

namespace
{
// One counter shared by all instances; nothing here resets it.
int directEnds = 0;
} // namespace

GRPBEZIERSPLINE::~GRPBEZIERSPLINE()
{
  DeleteAnchors(anchors);
}

void GRPBEZIERSPLINE::DeleteAnchors(KVECTOR<GRPBEZIERANCHORS*>& lists)
{
  for (uint32_t i = 0; i < lists.size; i++)
  {
    GRPBEZIERANCHORS* list = lists.data[i];
    for (uint32_t j = 0; list && j < list->size; j++)
      delete list->data[j];
    delete list;
  }
  lists.size = 0;
}

bool GRPBEZIERSPLINE::ClearAnchors()
{
  // The points stay with whoever else holds them.
  for (uint32_t i = 0; i < anchors.size; i++)
    delete anchors.data[i];
  anchors.size = 0;
  // The current polygon was one of those just deleted, so the pointer must not outlive them.
  current = nullptr;
  return true;
}

// For seven records with cubic starts at 0, 3 and 6, the first polygon gets points 0 to 3 and the
// second 3 to 6.
void GRPBEZIERSPLINE::BuildAnchors(const GRPSPLINE* contour, KVECTOR<GRPBEZIERANCHORS*>& lists)
{
  bool started = false;
  uint32_t n = contour ? contour->GetCount() : 0;
  for (uint32_t i = 0; i < n; i++)
  {
    const GRPANCHORPOINT* r = contour->Get(i);
    GRPPOINT* p = new (std::nothrow) GRPPOINT(r->point.x, r->point.y, r->point.z);
    if (!p)
      return;
    bool cubic = r->type == GRPANCHORPOINT_CUBIC;
    if (!started && cubic)
    {
      GRPBEZIERANCHORS* list = new GRPBEZIERANCHORS();
      lists.Add(list);
      list->Add(p);
      started = true;
      continue;
    }
    // Leading points before the first cubic start have no curve to join.
    if (!lists.size)
    {
      delete p;
      continue;
    }
    lists.data[lists.size - 1]->Add(p);
    // A cubic start in the last record only closes its curve; opening another would leave a
    // polygon of one point.
    if (started && cubic && i + 1 < n)
    {
      // The joint is allocated twice because each polygon deletes its own points.
      GRPPOINT* again = new (std::nothrow) GRPPOINT(r->point.x, r->point.y, r->point.z);
      if (!again)
        return;
      GRPBEZIERANCHORS* list = new GRPBEZIERANCHORS();
      lists.Add(list);
      list->Add(again);
    }
  }
}

// Succeeds for a null or empty contour too, which adds no polygons.
bool GRPBEZIERSPLINE::SetFromSpline(const GRPSPLINE* contour)
{
  BuildAnchors(contour, anchors);
  current = anchors.size ? anchors.data[0] : nullptr;
  return true;
}

// Gives 1 for any x below 2, since the loop does not run.
float GRPBEZIERSPLINE::Factorial(float x)
{
  float result = 1.0f;
  for (float f = 2.0f; f <= x; f += 1.0f)
    result *= f;
  return result;
}

float GRPBEZIERSPLINE::Binomial(float n, float k)
{
  float c = Factorial(k), d = Factorial(n - k);
  float cd = c * d;
  if (cd == 0.0f)
    return 0.0f;
  if (n <= 1.0f)
    return 1.0f / cd;
  return Factorial(n) / cd;
}

// Here n counts points, so the degree is n - 1. For n = 4, i = 1 and t = 0.5 the weight is 0.25 *
// 0.5 * 3 = 0.375. At t = 0 pow(0, 0) is 1, which gives the first point its full weight.
float GRPBEZIERSPLINE::Weight(int n, int i, float t)
{
  float a = (float)pow((double)(1.0f - t), (double)(n - 1 - i));
  float b = (float)pow((double)t, (double)i);
  return a * b * Binomial((float)(n - 1), (float)i);
}

GRPPOINT* GRPBEZIERSPLINE::PointAt(GRPPOINT* result, const GRPBEZIERANCHORS* list, float t)
{
  float x = 0.0f, y = 0.0f;
  int n = list ? (int)list->size : 0;
  for (int i = 0; i < n; i++)
  {
    const GRPPOINT* p = list->data[i];
    // A null point still counts in n, so the weights of the others do not change.
    if (!p)
      continue;
    float w = Weight(n, i, t);
    x += w * p->x;
    y += w * p->y;
  }
  *result = GRPPOINT(x, y, 0.0f);
  return result;
}

float GRPBEZIERSPLINE::ValueAt(float t)
{
  GRPPOINT p;
  PointAt(&p, current, t);
  return p.y;
}

// The caller owns the returned spline. Five samples give t = 0, 0.25, 0.5, 0.75 and 1 on each
// curve, and a joint between two curves is added once by each of them.
GRPSPLINE* GRPBEZIERSPLINE::Tessellate(const GRPSPLINE* contour, int samples)
{
  GRPSPLINE* result = new (std::nothrow) GRPSPLINE();
  if (!result)
    return nullptr;
  KVECTOR<GRPBEZIERANCHORS*> lists;
  BuildAnchors(contour, lists);
  // Fewer than two samples still give both ends.
  int count = samples > 1 ? samples : 2;
  for (uint32_t l = 0; l < lists.size; l++)
  {
    for (int i = 0; i < count; i++)
    {
      GRPPOINT p;
      PointAt(&p, lists.data[l], (float)i / (float)(count - 1));
      result->AddPoint(GRPANCHORPOINT_LINE, p);
    }
  }
  DeleteAnchors(lists);
  return result;
}

float GRPBEZIERSPLINE::ValueAtDirect(float t)
{
  int n = current ? (int)current->size : 0;
  float y = 0.0f;
  for (int i = 0; i < n; i++)
  {
    const GRPPOINT* p = current->data[i];
    if (!p)
      continue;
    // Exact comparison: only a t of precisely 0 or 1 leaves out its end point and raises the
    // counter.
    if ((t == 0.0f && i == 0) || (t == 1.0f && i == n - 1))
    {
      directEnds++;
      continue;
    }
    y += Weight(n, i, t) * p->y;
  }
  return y;
}

int GRPBEZIERSPLINE::GetDirectEndCount()
{
  return directEnds;
}

void GRPBEZIERSPLINE::DumpValues()
{
  GRPSTRING text;
  for (float t = 0.0f; t < 1.0f; t += 0.01f)
    text.AddFormat(u"%f,", (double)ValueAt(t));
}
