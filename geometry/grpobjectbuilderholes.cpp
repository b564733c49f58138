// Hole bridging: each hole spliced into the contour around it.
//
// Sections:
//   nesting: which contour holds which, parents
//   bridging: the ray from a hole to the outline it sees, splicing
//   closest pair
//   joining: an outer contour with its holes
//   pinches: loops that only meet at a point cut apart
//   operations
//
// A contour is a hole of the innermost contour that holds the whole of it
// when that one is an outer contour running the other way and its other
// holes lie apart; else it is an outer contour itself (overlapping outer
// contours stay apart). The holes of an outer contour join it one at a time,
// the hole with the rightmost point first, through a bridge from that point
// to a point of the outline built so far that it sees, so that no bridge
// crosses another. The faces of the joined contours, each filled, fill what
// the contours fill by the even-odd rule.
#include "geometry/grpobjectbuilder.h"

#include <algorithm> // std::max, std::min, std::reverse, std::sort, std::stable_sort
#include <cmath>     // fabs, sqrt, INFINITY
#include <new>       // std::nothrow
#include <vector>

#include "geometry/grpseam.h"
#include "geometry/grpshape.h"

namespace
{
//---------------------------------------------------------------- nesting

struct BOX
{
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

BOX BoxOf(const GRPSPLINE* contour)
{
  BOX box;
  for (uint32_t i = 0; i < contour->GetCount(); i++)
  {
    const GRPPOINT& p = contour->Get(i)->point;
    box.x0 = i ? std::min(box.x0, (double)p.x) : p.x;
    box.y0 = i ? std::min(box.y0, (double)p.y) : p.y;
    box.x1 = i ? std::max(box.x1, (double)p.x) : p.x;
    box.y1 = i ? std::max(box.y1, (double)p.y) : p.y;
  }
  return box;
}

double Cross(const GRPPOINT& a, const GRPPOINT& b, const GRPPOINT& c)
{
  return ((double)b.x - a.x) * ((double)c.y - a.y) - ((double)b.y - a.y) * ((double)c.x - a.x);
}

// Two edges that cross at a point inside both.
bool EdgesCross(const GRPPOINT& a, const GRPPOINT& b, const GRPPOINT& c, const GRPPOINT& d)
{
  double d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool BoundariesCross(const GRPSPLINE* a, const GRPSPLINE* b)
{
  uint32_t n = a->GetCount(), m = b->GetCount();
  for (uint32_t i = 0; i < n; i++)
  {
    const GRPPOINT& p = a->Get(i)->point;
    const GRPPOINT& q = a->Get((i + 1) % n)->point;
    for (uint32_t j = 0; j < m; j++)
      if (EdgesCross(p, q, b->Get(j)->point, b->Get((j + 1) % m)->point))
        return true;
  }
  return false;
}

// 1 inside the contour, -1 outside, 0 within tolerance of its boundary.
int SideOf(const GRPSPLINE* contour, double px, double py, double tolerance)
{
  uint32_t n = contour->GetCount();
  bool inside = false;
  for (uint32_t i = 0, j = n - 1; i < n; j = i++)
  {
    const GRPPOINT& a = contour->Get(j)->point;
    const GRPPOINT& b = contour->Get(i)->point;
    double ex = (double)b.x - a.x, ey = (double)b.y - a.y;
    double length = sqrt(ex * ex + ey * ey);
    if (length == 0.0)
      continue;
    double along = (px - a.x) * ex + (py - a.y) * ey;
    if (fabs((px - a.x) * ey - (py - a.y) * ex) <= tolerance * length && along >= -tolerance * length &&
        along <= length * (length + tolerance))
      return 0;
    if ((b.y > py) != (a.y > py) && px < (a.x - b.x) * (py - b.y) / ((double)a.y - b.y) + b.x)
      inside = !inside;
  }
  return inside ? 1 : -1;
}

// Whether the whole of inner lies in outer: their boundaries do not cross,
// and a point of inner off outer's boundary (a corner, else the middle of
// an edge) lies inside it.
bool Holds(const GRPSPLINE* outer, const BOX& outerBox, const GRPSPLINE* inner, const BOX& innerBox,
           double tolerance)
{
  if (innerBox.x0 < outerBox.x0 - tolerance || innerBox.x1 > outerBox.x1 + tolerance ||
      innerBox.y0 < outerBox.y0 - tolerance || innerBox.y1 > outerBox.y1 + tolerance)
    return false;
  if (outer->GetCount() < 3 || inner->GetCount() < 2 || BoundariesCross(outer, inner))
    return false;
  uint32_t n = inner->GetCount();
  for (int pass = 0; pass < 2; pass++)
    for (uint32_t i = 0; i < n; i++)
    {
      const GRPPOINT& a = inner->Get(i)->point;
      const GRPPOINT& b = inner->Get((i + 1) % n)->point;
      double x = pass ? ((double)a.x + b.x) / 2 : a.x, y = pass ? ((double)a.y + b.y) / 2 : a.y;
      int side = SideOf(outer, x, y, tolerance);
      if (side)
        return side > 0;
    }
  return false;
}

// Twice the signed area, positive counter-clockwise (y up).
double AreaOf(const GRPSPLINE* contour)
{
  double a = 0;
  uint32_t n = contour->GetCount();
  for (uint32_t i = 0, j = n - 1; i < n; j = i++)
  {
    const GRPPOINT& p = contour->Get(j)->point;
    const GRPPOINT& q = contour->Get(i)->point;
    a += (double)p.x * q.y - (double)q.x * p.y;
  }
  return a;
}

bool HasCornerOutside(const GRPSPLINE* inner, const GRPSPLINE* outer, double tolerance)
{
  for (uint32_t i = 0; i < inner->GetCount(); i++)
    if (SideOf(outer, inner->Get(i)->point.x, inner->Get(i)->point.y, tolerance) < 0)
      return true;
  return false;
}

// Which contour holds which, and how many hold each.
struct NESTING
{
  uint32_t count = 0;
  std::vector<BOX> boxes;
  std::vector<double> areas;
  std::vector<char> holds; // [j * count + i]: j holds i
  std::vector<int32_t> depth;
  double tolerance = 0;

  bool Holder(uint32_t j, uint32_t i) const { return holds[(size_t)j * count + i] != 0; }
};

NESTING NestingOf(const GRPSHAPE* shape)
{
  NESTING nesting;
  uint32_t n = nesting.count = shape->size;
  double extent = 1.0;
  for (uint32_t i = 0; i < n; i++)
  {
    const BOX box = BoxOf(shape->data[i]);
    nesting.boxes.push_back(box);
    nesting.areas.push_back(AreaOf(shape->data[i]));
    extent = std::max({extent, fabs(box.x0), fabs(box.x1), fabs(box.y0), fabs(box.y1)});
  }
  nesting.tolerance = 1e-6 * extent;
  nesting.holds.assign((size_t)n * n, 0);
  nesting.depth.assign(n, 0);
  for (uint32_t j = 0; j < n; j++)
    for (uint32_t i = 0; i < n; i++)
      if (i != j && Holds(shape->data[j], nesting.boxes[j], shape->data[i], nesting.boxes[i], nesting.tolerance))
      {
        nesting.holds[(size_t)j * n + i] = 1;
        nesting.depth[i]++;
      }
  return nesting;
}

// Two holes of one contour lie apart: their boundaries do not cross and
// neither lies in the other nor on it.
bool Apart(const GRPSHAPE* shape, const NESTING& nesting, uint32_t a, uint32_t b)
{
  const BOX& p = nesting.boxes[a];
  const BOX& q = nesting.boxes[b];
  if (p.x1 < q.x0 || q.x1 < p.x0 || p.y1 < q.y0 || q.y1 < p.y0)
    return true;
  const GRPSPLINE* first = shape->data[a];
  const GRPSPLINE* second = shape->data[b];
  return !BoundariesCross(first, second) && HasCornerOutside(first, second, nesting.tolerance) &&
         HasCornerOutside(second, first, nesting.tolerance);
}

// The contour that takes contour i as a hole, -1 for none: of its innermost
// holders (held by most others), the last outer contour that runs the other
// way and whose holes lie apart from it.
int32_t ParentOf(const GRPSHAPE* shape, const NESTING& nesting, const std::vector<int32_t>& parents, uint32_t i)
{
  int32_t deepest = -1;
  for (uint32_t j = 0; j < nesting.count; j++)
    if (nesting.Holder(j, i))
      deepest = std::max(deepest, nesting.depth[j]);
  for (uint32_t j = nesting.count; j-- > 0;)
  {
    if (!nesting.Holder(j, i) || nesting.depth[j] != deepest || parents[j] >= 0 ||
        !(nesting.areas[i] * nesting.areas[j] < 0))
      continue;
    bool apart = true;
    for (uint32_t k = 0; k < nesting.count && apart; k++)
      apart = parents[k] != (int32_t)j || Apart(shape, nesting, k, i);
    if (apart)
      return (int32_t)j;
  }
  return -1;
}

// The parent of every contour, -1 for an outer one; holders are settled
// before what they hold, as fewer contours hold them.
std::vector<int32_t> ParentsOf(const GRPSHAPE* shape)
{
  NESTING nesting = NestingOf(shape);
  std::vector<uint32_t> order(nesting.count);
  for (uint32_t i = 0; i < nesting.count; i++)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&nesting](uint32_t a, uint32_t b) { return nesting.depth[a] < nesting.depth[b]; });
  std::vector<int32_t> parents(nesting.count, -1);
  for (uint32_t i : order)
    parents[i] = ParentOf(shape, nesting, parents, i);
  return parents;
}

//---------------------------------------------------------------- bridging

// A point of the outline being built, in a frame where the outer contour
// runs counter-clockwise and the ray from a hole's rightmost point runs
// toward -x: x is mirrored, and y as well for an outer contour that runs
// counter-clockwise (y up).
struct VERTEX
{
  GRPANCHORPOINT* record;
  double x, y;
};
typedef std::vector<VERTEX> RING;

bool Same(const VERTEX& a, const VERTEX& b)
{
  return a.x == b.x && a.y == b.y;
}

// Neighbours, stepping over points that repeat the vertex.
size_t Next(const RING& ring, size_t i)
{
  size_t j = (i + 1) % ring.size();
  for (size_t k = 0; k < ring.size() && Same(ring[j], ring[i]); k++)
    j = (j + 1) % ring.size();
  return j;
}

size_t Previous(const RING& ring, size_t i)
{
  size_t j = (i + ring.size() - 1) % ring.size();
  for (size_t k = 0; k < ring.size() && Same(ring[j], ring[i]); k++)
    j = (j + ring.size() - 1) % ring.size();
  return j;
}

// Twice the signed area of p, q, r, negative when they turn clockwise in the frame.
double Turn(const VERTEX& p, const VERTEX& q, const VERTEX& r)
{
  return (q.y - p.y) * (r.x - q.x) - (q.x - p.x) * (r.y - q.y);
}

bool InTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py)
{
  return (cx - px) * (ay - py) >= (ax - px) * (cy - py) && (ax - px) * (by - py) >= (bx - px) * (ay - py) &&
         (bx - px) * (cy - py) >= (cx - px) * (by - py);
}

// Whether the segment from vertex a toward b starts inside the outline.
bool LocallyInside(const RING& ring, size_t a, const VERTEX& b)
{
  const VERTEX& p = ring[Previous(ring, a)];
  const VERTEX& n = ring[Next(ring, a)];
  if (Turn(p, ring[a], n) < 0)
    return Turn(ring[a], b, n) >= 0 && Turn(ring[a], p, b) >= 0;
  return Turn(ring[a], b, p) < 0 || Turn(ring[a], n, b) < 0;
}

// Whether the corner at p lies in the corner at m (both the same point).
bool SectorContainsSector(const RING& ring, size_t m, size_t p)
{
  return Turn(ring[Previous(ring, m)], ring[m], ring[Previous(ring, p)]) < 0 &&
         Turn(ring[Next(ring, p)], ring[m], ring[Next(ring, m)]) < 0;
}

// The first edge the ray from h toward -x meets: the position of its end
// nearer h, or of the vertex h stands on; -1 when the ray meets none.
int64_t RayHit(const RING& ring, const VERTEX& h, double* hitX)
{
  int64_t hit = -1;
  double qx = -INFINITY;
  for (size_t i = 0; i < ring.size(); i++)
  {
    const VERTEX& p = ring[i];
    const VERTEX& n = ring[(i + 1) % ring.size()];
    if (Same(p, h))
      return (int64_t)i;
    if (h.y <= p.y && h.y >= n.y && n.y != p.y)
    {
      double x = p.x + (h.y - p.y) * (n.x - p.x) / (n.y - p.y);
      if (x <= h.x && x > qx)
      {
        qx = x;
        hit = p.x < n.x ? (int64_t)i : (int64_t)((i + 1) % ring.size());
        if (x == h.x)
          break;
      }
    }
  }
  *hitX = qx;
  return hit;
}

// The point of the ring that h sees and bridges to; -1 when there is none.
int64_t FindBridge(const RING& ring, const VERTEX& h)
{
  double qx = 0;
  int64_t hit = RayHit(ring, h, &qx);
  if (hit < 0 || Same(ring[(size_t)hit], h) || qx == h.x)
    return hit;
  // A corner inside the triangle of h, the ray's hit and the hit edge's end
  // hides that end: take the one nearest the ray in angle.
  size_t m = (size_t)hit;
  double mx = ring[m].x, my = ring[m].y, tanMin = INFINITY;
  for (size_t k = 0; k < ring.size(); k++)
  {
    size_t i = ((size_t)hit + k) % ring.size();
    const VERTEX& p = ring[i];
    if (!(h.x >= p.x && p.x >= mx && h.x != p.x) ||
        !InTriangle(h.y < my ? h.x : qx, h.y, mx, my, h.y < my ? qx : h.x, h.y, p.x, p.y))
      continue;
    double tangent = fabs(h.y - p.y) / (h.x - p.x);
    if (LocallyInside(ring, i, h) &&
        (tangent < tanMin ||
         (tangent == tanMin && (p.x > ring[m].x || (p.x == ring[m].x && SectorContainsSector(ring, m, i))))))
    {
      m = i;
      tanMin = tangent;
    }
  }
  return (int64_t)m;
}

// The nearest point of the ring: the bridge when no edge faces the hole.
size_t Nearest(const RING& ring, const VERTEX& h)
{
  size_t best = 0;
  double bestDistance = INFINITY;
  for (size_t i = 0; i < ring.size(); i++)
  {
    double d = (ring[i].x - h.x) * (ring[i].x - h.x) + (ring[i].y - h.y) * (ring[i].y - h.y);
    if (d < bestDistance)
    {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

RING RingOf(const GRPSPLINE* contour, double ySign)
{
  RING ring;
  ring.reserve(contour->GetCount());
  for (uint32_t i = 0; i < contour->GetCount(); i++)
  {
    GRPANCHORPOINT* r = contour->Get(i);
    ring.push_back({r, -(double)r->point.x, ySign * r->point.y});
  }
  return ring;
}

// The hole's leftmost point in the frame (its rightmost one).
size_t Leftmost(const RING& hole)
{
  size_t best = 0;
  for (size_t i = 1; i < hole.size(); i++)
    if (hole[i].x < hole[best].x || (hole[i].x == hole[best].x && hole[i].y < hole[best].y))
      best = i;
  return best;
}

// Splices the hole in after the ring's point at: round the hole from its
// point start (a hole runs against its outer contour) and back to it, then
// back to the ring's point.
void Splice(RING& ring, size_t at, const RING& hole, size_t start)
{
  size_t n = hole.size();
  RING loop;
  loop.reserve(n + 2);
  for (size_t k = 0; k <= n; k++)
    loop.push_back(hole[(start + k) % n]);
  loop.push_back(ring[at]);
  ring.insert(ring.begin() + (long)at + 1, loop.begin(), loop.end());
}

//---------------------------------------------------------------- closest pair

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

//---------------------------------------------------------------- joining

// The seams of the holes of contour q, the hole with the rightmost point
// first.
std::vector<GRPSEAM> SeamsOf(const GRPSHAPE* shape, const std::vector<int32_t>& parents, uint32_t q, double ySign)
{
  std::vector<GRPSEAM> seams;
  for (uint32_t f = 0; f < shape->size; f++)
  {
    if (parents[f] != (int32_t)q || !shape->data[f]->GetCount())
      continue;
    GRPSEAM seam;
    seam.hole = shape->data[f];
    seam.outer = shape->data[q];
    seam.holeIndex = (int32_t)f;
    seam.outerIndex = (int32_t)q;
    seam.holePosition = (int32_t)Leftmost(RingOf(seam.hole, ySign));
    seam.holePoint = seam.hole->Get((uint32_t)seam.holePosition);
    seams.push_back(seam);
  }
  std::stable_sort(seams.begin(), seams.end(), [](const GRPSEAM& a, const GRPSEAM& b) {
    return a.holePoint->point.x > b.holePoint->point.x;
  });
  return seams;
}

// The outer contour q with its holes joined, in the frame of the bridging;
// turned tells that it runs counter-clockwise (y up).
RING Bridged(const GRPSHAPE* shape, const std::vector<int32_t>& parents, uint32_t q, bool* turned)
{
  const GRPSPLINE* outer = shape->data[q];
  *turned = false;
  if (!outer->GetCount())
    return RING();
  // Mirrored in x, a clockwise contour (y up) runs counter-clockwise.
  double ySign = AreaOf(outer) < 0 ? 1.0 : -1.0;
  RING ring = RingOf(outer, ySign);
  for (GRPSEAM& seam : SeamsOf(shape, parents, q, ySign))
  {
    RING hole = RingOf(seam.hole, ySign);
    const VERTEX& h = hole[(size_t)seam.holePosition];
    int64_t at = FindBridge(ring, h);
    if (at < 0)
      at = (int64_t)Nearest(ring, h);
    seam.outerPosition = (int32_t)at;
    seam.outerPoint = ring[(size_t)at].record;
    Splice(ring, (size_t)at, hole, (size_t)seam.holePosition);
  }
  *turned = ySign < 0;
  return ring;
}

//---------------------------------------------------------------- pinches

// Whether b lies strictly inside the corner p, a, n of the outline.
bool InCorner(const VERTEX& p, const VERTEX& a, const VERTEX& n, const VERTEX& b)
{
  if (Turn(p, a, n) < 0)
    return Turn(a, b, n) > 0 && Turn(a, p, b) > 0;
  return Turn(a, b, p) < 0 || Turn(a, n, b) < 0;
}

// Cutting the ring at positions i and j of one point gives two corners
// there (the way in at j with the way out at i, and the way in at i with the
// way out at j): the cut is clean when no edge that meets the point enters
// either corner.
bool CleanCut(const RING& ring, const std::vector<size_t>& at, size_t i, size_t j)
{
  const VERTEX& x = ring[i];
  const VERTEX& inI = ring[Previous(ring, i)];
  const VERTEX& outI = ring[Next(ring, i)];
  const VERTEX& inJ = ring[Previous(ring, j)];
  const VERTEX& outJ = ring[Next(ring, j)];
  for (size_t t : at)
    for (const VERTEX* e : {&ring[Previous(ring, t)], &ring[Next(ring, t)]})
      if (InCorner(inJ, x, outI, *e) || InCorner(inI, x, outJ, *e))
        return false;
  return true;
}

// Two positions of one point that cut the ring into two loops running its
// way, each with an area (a bridge cuts off a hole, which runs the other
// way); false when there are none.
bool FindPinch(const RING& ring, size_t* first, size_t* second)
{
  size_t m = ring.size();
  // sums[k]: twice the area swept by the edges before position k.
  std::vector<double> sums(m + 1, 0.0);
  for (size_t k = 0; k < m; k++)
  {
    const VERTEX& a = ring[k];
    const VERTEX& b = ring[(k + 1) % m];
    sums[k + 1] = sums[k] + (a.x * b.y - b.x * a.y);
  }
  double total = sums[m];
  // Positions in the order of their points, so that equal points are runs.
  std::vector<size_t> order(m);
  for (size_t k = 0; k < m; k++)
    order[k] = k;
  std::sort(order.begin(), order.end(), [&ring](size_t a, size_t b) {
    const VERTEX& p = ring[a];
    const VERTEX& q = ring[b];
    return p.x < q.x || (p.x == q.x && (p.y < q.y || (p.y == q.y && a < b)));
  });
  std::vector<size_t> at;
  for (size_t r = 0; r < m; r += at.size())
  {
    at.assign(1, order[r]);
    while (r + at.size() < m && Same(ring[order[r + at.size()]], ring[order[r]]))
      at.push_back(order[r + at.size()]);
    for (size_t u = 0; u < at.size(); u++)
      for (size_t v = u + 1; v < at.size(); v++)
      {
        size_t i = at[u], j = at[v];
        if (j == i + 1 || (i == 0 && j == m - 1))
          continue;
        double loop = sums[j] - sums[i], rest = total - loop;
        if (loop * total > 1e-9 * total * total && rest * total > 1e-9 * total * total && CleanCut(ring, at, i, j))
        {
          *first = i;
          *second = j;
          return true;
        }
      }
  }
  return false;
}

// The ring cut at every point where two of its loops only meet (a hole
// touching its outer contour there): each loop closed by its first point.
std::vector<RING> SplitAtPinches(const RING& whole)
{
  std::vector<RING> done, work = {whole};
  while (!work.empty())
  {
    RING ring = std::move(work.back());
    work.pop_back();
    size_t i = 0, j = 0;
    if (ring.size() < 4 || !FindPinch(ring, &i, &j))
    {
      done.push_back(std::move(ring));
      continue;
    }
    RING loop(ring.begin() + (long)i, ring.begin() + (long)j);
    loop.push_back(ring[i]);
    ring.erase(ring.begin() + (long)i, ring.begin() + (long)j);
    work.push_back(std::move(loop));
    work.push_back(std::move(ring));
  }
  return done;
}
} // namespace

//---------------------------------------------------------------- operations

int32_t GRPOBJECTBUILDER::FindParentContour(int32_t index, const GRPSHAPE* shape)
{
  if (!shape || !shape->data || index < 0 || (uint32_t)index >= shape->size || !shape->data[index])
    return 0;
  return ParentsOf(shape)[(size_t)index];
}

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
  std::vector<int32_t> parents = ParentsOf(shape);
  GRPSHAPE* result = new (std::nothrow) GRPSHAPE();
  for (uint32_t q = 0; result && q < shape->size; q++)
  {
    if (parents[q] >= 0)
      continue;
    bool turned = false;
    for (RING& ring : SplitAtPinches(Bridged(shape, parents, q, &turned)))
    {
      // Every contour or none.
      GRPSPLINE* contour = new (std::nothrow) GRPSPLINE();
      if (!contour)
      {
        delete result;
        return nullptr;
      }
      result->AddSpline(contour);
      // Clockwise (y up), the way the ear clipper fills.
      if (turned)
        std::reverse(ring.begin(), ring.end());
      for (const VERTEX& v : ring)
        contour->AddPoint(v.record->type, v.record->point);
      for (uint32_t i = 0; i < contour->GetCount(); i++)
        GRPANCHORPOINT::SetIndex(contour->Get(i)->point, (int32_t)i);
    }
  }
  return result;
}
