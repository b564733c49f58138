// 2D predicates of the builder: x and y only.
#include "geometry/grpobjectbuilder.h"

#include <algorithm> // std::min, std::max

#include "geometry/grpshape.h"

namespace
{
// Each factor is widened before multiplying, so the products are formed in double and not rounded
// to float first.
double Dot(const GRPVECTOR& a, const GRPVECTOR& b)
{
  return (double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z;
}
} // namespace

//---------------------------------------------------------------- 2D predicates

float GRPOBJECTBUILDER::DistanceSquared2D(const GRPPOINT& a, const GRPPOINT& b)
{
  // Left squared, which is enough for comparing distances: (0, 0) and (3, 4) give 25, not 5.
  return (a.y - b.y) * (a.y - b.y) + (a.x - b.x) * (a.x - b.x);
}

bool GRPOBJECTBUILDER::IsPointOnSegment(const GRPPOINT& a, const GRPPOINT& b, const GRPPOINT& p)
{
  const float e = GRPSPLINE_EPSILON;
  if (b.x - a.x <= e)
  {
    bool between = (a.y <= p.y && p.y <= b.y) || (a.y >= p.y && p.y >= b.y);
    return between && p.x <= b.x + e && p.x >= a.x + e;
  }
  // Gaps in x of at most e have returned above, so the divisor is positive. The line's height at
  // p.x is then compared with p.y, so the tolerance is measured along y and not at right angles to
  // the segment.
  float m = (b.y - a.y) / (b.x - a.x);
  float y = a.y - m * a.x + m * p.x;
  return y > p.y - e && y < p.y + e && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && a.y <= p.y &&
         p.y <= b.y;
}

// Works in three stages: a point equal to a corner is rejected, a point found on an edge is
// accepted, and the rest is settled by barycentric coordinates. The corner check must stay first,
// because the edge tests can accept a corner too.
bool GRPOBJECTBUILDER::IsPointInTriangle(const GRPPOINT& p, const GRPPOINT& a, const GRPPOINT& b, const GRPPOINT& c)
{
  const float e = GRPSPLINE_EPSILON;
  auto same = [&p](const GRPPOINT& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
  if (same(a) || same(b) || same(c))
    return false;
  if (b.x - a.x > e)
  {
    float m = (b.y - a.y) / (b.x - a.x);
    float y = m * p.x + (a.y - m * a.x);
    if (y > p.y - e && y < p.y + e && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && a.y <= p.y &&
        p.y <= b.y)
      return true;
  }
  else if (((a.y <= p.y && p.y <= b.y) || (a.y >= p.y && p.y >= b.y)) && a.x + e <= p.x && p.x <= b.x + e)
    return true;
  if (IsPointOnSegment(a, c, p) || IsPointOnSegment(b, c, p))
    return true;
  // The working vectors live in the shared scratch slots, so each call that gets this far
  // overwrites what was in them.
  GRPVECTOR& ev = scratch[0];
  GRPVECTOR& fv = scratch[1];
  GRPVECTOR& gv = scratch[2];
  ev.Set(c.x - a.x, c.y - a.y, c.z - a.z, 0.0f);
  fv.Set(b.x - a.x, b.y - a.y, b.z - a.z, 0.0f);
  gv.Set(p.x - a.x, p.y - a.y, p.z - a.z, 0.0f);
  // In double precision: for a long thin triangle (a glyph's stem side)
  // d00·d11 - d01² cancels all single-precision digits.
  double d00 = Dot(ev, ev), d11 = Dot(fv, fv), d22 = Dot(gv, gv);
  // A side from a that is too short, or a p almost on a, gives no usable coordinates and counts as
  // outside.
  if (d00 <= e || d11 <= e || d22 <= e)
    return false;
  double d01 = Dot(ev, fv), d02 = Dot(ev, gv), d12 = Dot(fv, gv);
  // By Lagrange's identity this is the squared length of the cross product of the two sides. It
  // nears 0 as the corners approach one line, which the next check turns away before the
  // divisions.
  double den = d00 * d11 - d01 * d01;
  if (den < (double)e)
    return false;
  // u and v are the shares of the sides a-c and a-b that lead from a to p. For a (0, 0), b (4, 0),
  // c (0, 4) and p (1, 1), den is 256 and both come to 16 * 4 / 256 = 0.25; their sum 0.5 is below
  // 1, so p is inside.
  double u = (d11 * d02 - d01 * d12) / den;
  double v = (d00 * d12 - d01 * d02) / den;
  return u >= 0.0 && v >= 0.0 && u + v < 1.0;
}

GRPOBJECTBUILDER_NEIGHBOURS GRPOBJECTBUILDER::GetNeighbours(const KVECTOR<GRPPOINT*>& list, const GRPPOINT* point)
{
  GRPOBJECTBUILDER_NEIGHBOURS found;
  found.count = (int32_t)list.size;
  found.index = list.Find(const_cast<GRPPOINT*>(point));
  // For a missing point the result carries only count and the negative index; the neighbour fields
  // keep their defaults.
  if (found.index < 0 || !found.count)
    return found;
  found.next = (found.index + 1) % found.count;
  // count is added before subtracting because % keeps the sign of a negative operand in C++. In a
  // list of 5, index 0 gives (5 + 0 - 1) % 5 = 4. A single point is its own neighbour on both
  // sides.
  found.previous = (found.count + found.index - 1) % found.count;
  found.successor = list.data[found.next];
  found.predecessor = list.data[found.previous];
  return found;
}

// Gives indices into the list, not coordinates. The comparisons are strict, so among equal points
// the first one wins; an empty list returns the default result.
GRPOBJECTBUILDER_EXTREMES GRPOBJECTBUILDER::FindExtremes(const KVECTOR<GRPPOINT*>& list)
{
  GRPOBJECTBUILDER_EXTREMES e;
  if (!list.size)
    return e;
  e.top = e.left = e.bottom = e.right = 0;
  for (uint32_t i = 1; i < list.size; i++)
  {
    const GRPPOINT* p = list.data[i];
    if (p->y > list.data[e.top]->y)
      e.top = (int32_t)i;
    if (p->x < list.data[e.left]->x)
      e.left = (int32_t)i;
    if (p->y < list.data[e.bottom]->y)
      e.bottom = (int32_t)i;
    if (p->x > list.data[e.right]->x)
      e.right = (int32_t)i;
  }
  return e;
}

// Hands out pointers to the contour's own records, control points included. Outputs passed as null
// are skipped, and on a false return none of them is written.
bool GRPOBJECTBUILDER::FindExtremes3D(const GRPSPLINE* contour, GRPANCHORPOINT** top, GRPANCHORPOINT** left,
                                      GRPANCHORPOINT** bottom, GRPANCHORPOINT** right, GRPANCHORPOINT** front,
                                      GRPANCHORPOINT** back)
{
  if (!contour || !contour->GetCount())
    return false;
  GRPANCHORPOINT* best[6];
  for (GRPANCHORPOINT*& b : best)
    b = contour->Get(0);
  for (uint32_t i = 1; i < contour->GetCount(); i++)
  {
    GRPANCHORPOINT* r = contour->Get(i);
    const GRPPOINT& p = r->point;
    if (p.y > best[0]->point.y)
      best[0] = r;
    if (p.x < best[1]->point.x)
      best[1] = r;
    if (p.y < best[2]->point.y)
      best[2] = r;
    if (p.x > best[3]->point.x)
      best[3] = r;
    if (p.z > best[4]->point.z)
      best[4] = r;
    if (p.z < best[5]->point.z)
      best[5] = r;
  }
  // This order must match the slots filled above: 0 top, 1 left, 2 bottom, 3 right, 4 front
  // (largest z), 5 back (smallest z).
  GRPANCHORPOINT** outputs[6] = {top, left, bottom, right, front, back};
  for (int i = 0; i < 6; i++)
    if (outputs[i])
      *outputs[i] = best[i];
  return true;
}

bool GRPOBJECTBUILDER::IsFrontFacing(const GRPVECTOR& a, const GRPVECTOR& b, const GRPVECTOR& c)
{
  // The fixed viewing direction of the front test.
  static const GRPVECTOR direction(0.0f, 0.0f, 1.0f);
  // Only the sign of the normal's z matters. For a (0, 0), b (1, 0), c (0, 1) the differences (-1,
  // 0) and (1, -1) give z = 1, so counter-clockwise corners face front. A degenerate triangle
  // gives 0 and counts as front too.
  GRPVECTOR n = GRPVECTOR::CrossProduct(a - b, b - c);
  return GRPVECTOR::Dot(n, direction) >= 0.0f;
}

float GRPOBJECTBUILDER::GetNearestDistance(const GRPSPLINE* contour, const GRPANCHORPOINT* point, int32_t* index)
{
  if (index)
    *index = -1;
  float distance = 0.0f;
  // The distance is squared. FindNearestPoint leaves it untouched when it has no point to offer,
  // so the 0 set above is returned then, the same value as for an exact hit.
  FindNearestPoint(contour, point, &distance);
  return distance;
}

GRPANCHORPOINT* GRPOBJECTBUILDER::FindNearestPoint(const GRPSPLINE* contour, const GRPANCHORPOINT* point,
                                                   float* distance)
{
  if (!contour || !point || !contour->GetCount() || !contour->Get(contour->GetCount() - 1))
    return nullptr;
  uint32_t n = contour->GetCount();
  GRPANCHORPOINT* best = contour->Get(n - 1);
  float bestDistance = DistanceSquared2D(best->point, point->point);
  // Runs from n - 2 down to 0; testing before the decrement keeps the unsigned index from
  // wrapping, also when n is 1.
  for (uint32_t i = n - 1; i-- > 0;)
  {
    float d = DistanceSquared2D(contour->Get(i)->point, point->point);
    // With <= a tie goes to the lower index, so where a closed contour repeats its first point at
    // the end, the first record is returned.
    if (d <= bestDistance)
    {
      best = contour->Get(i);
      bestDistance = d;
    }
  }
  if (distance)
    *distance = bestDistance;
  return best;
}

// Even-odd test: each edge crossed at or to the right of px flips the answer. The list is expected
// to repeat its first point at the end, so the closing edge runs from point n - 2 to point 0.
bool GRPOBJECTBUILDER::IsInsidePointList(const KVECTOR<GRPPOINT*>& list, float px, float py)
{
  uint32_t n = list.size;
  if (n < 2)
    return false;
  bool inside = false;
  auto edge = [&](const GRPPOINT& vi, const GRPPOINT& vj) {
    // The half-open height test counts a vertex at py for just one of two edges passing through
    // it. It also rules out horizontal edges, so the division never sees equal heights.
    if ((py < vi.y) != (py < vj.y) && px <= (vi.x - vj.x) / (vi.y - vj.y) * (py - vj.y) + vj.x)
      inside = !inside;
  };
  edge(*list.data[0], *list.data[n - 2]);
  for (uint32_t i = 1; i + 1 < n; i++)
    edge(*list.data[i], *list.data[i - 1]);
  return inside;
}

bool GRPOBJECTBUILDER::IsInsideContour(const GRPSPLINE* contour, float px, float py)
{
  uint32_t n = contour ? contour->GetCount() : 0;
  if (n < 2)
    return false;
  bool inside = false;
  auto edge = [&](const GRPPOINT& vj, const GRPPOINT& vi) {
    bool between = (py > std::min(vi.y, vj.y)) && (py < std::max(vi.y, vj.y));
    // The 1 is only a filler for horizontal edges; for those, between is false and the slope is
    // not used.
    float s = vi.y != vj.y ? (vi.x - vj.x) / (vi.y - vj.y) : 1.0f;
    if (between && px <= (py - vj.y) * s + vj.x)
      inside = !inside;
  };
  edge(contour->Get(n - 2)->point, contour->Get(0)->point);
  for (uint32_t i = 1; i + 1 < n; i++)
    edge(contour->Get(i - 1)->point, contour->Get(i)->point);
  return inside;
}

bool GRPOBJECTBUILDER::IsInsideContourStrict(const GRPSPLINE* contour, float px, float py)
{
  uint32_t n = contour ? contour->GetCount() : 0;
  if (n < 2)
    return false;
  int count = 0;
  bool onEdge = false;
  auto edge = [&](const GRPPOINT& vj, const GRPPOINT& vi) {
    if (vi.y == py && vj.y == py && vi.x > std::min(vj.x, px) && vi.x < std::max(vj.x, px))
    {
      onEdge = true;
      return;
    }
    if (py == vi.y && vj.y != vi.y)
    {
      count--;
      return;
    }
    // A horizontal edge gets slope 0 to avoid dividing by zero, and the strict height test below
    // then rejects it.
    float s = vi.y != vj.y ? (vi.x - vj.x) / (vi.y - vj.y) : 0.0f;
    if (py > std::min(vi.y, vj.y) && py < std::max(vi.y, vj.y) && px < (py - vj.y) * s + vj.x)
      count++;
  };
  edge(contour->Get(n - 1)->point, contour->Get(0)->point);
  for (uint32_t i = 1; i + 1 < n && !onEdge; i++)
    edge(contour->Get(i - 1)->point, contour->Get(i)->point);
  return onEdge || (count % 2 != 0 && count != 0);
}
