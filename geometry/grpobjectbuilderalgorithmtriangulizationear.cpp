#include "geometry/grpobjectbuilderalgorithmtriangulizationear.h"

#include <algorithm> // std::min, std::max, std::stable_sort
#include <cfloat>    // FLT_EPSILON
#include <cmath>     // INFINITY, std::isfinite, std::sqrt, std::fabs
#include <new>       // std::nothrow
#include <vector>

#include "geometry/grpshape.h"
#include "graphics/grpelement.h"
#include "graphics/grpface.h"
#include "graphics/grpmesh.h"

namespace
{
// The ear test's triangle: a point blocks the ear when it lies inside the
// triangle or within a tolerance of its boundary (the diagonal too), unless
// it sits on a corner. The tolerance is relative to the coordinates: a
// point on an edge by construction is off it by rounding of that order.
class EARTRIANGLE
{
public:
  EARTRIANGLE(const GRPPOINT& p, const GRPPOINT& s, const GRPPOINT& r) : corners{&p, &s, &r}
  {
    float extent = 0.0f;
    for (const GRPPOINT* c : corners)
      extent = std::max({extent, std::fabs(c->x), std::fabs(c->y)});
    tolerance = 4.0 * FLT_EPSILON * extent;
    float margin = (float)tolerance;
    low.x = std::min({p.x, s.x, r.x}) - margin;
    low.y = std::min({p.y, s.y, r.y}) - margin;
    high.x = std::max({p.x, s.x, r.x}) + margin;
    high.y = std::max({p.y, s.y, r.y}) + margin;
  }

  bool Blocks(const GRPPOINT& q) const
  {
    if (q.x < low.x || q.x > high.x || q.y < low.y || q.y > high.y)
      return false;
    for (const GRPPOINT* c : corners)
      if (q.x == c->x && q.y == c->y)
        return false;
    double side[3];
    for (int k = 0; k < 3; k++)
      side[k] = Cross(*corners[k], *corners[(k + 1) % 3], q);
    bool inside = (side[0] > 0 && side[1] > 0 && side[2] > 0) || (side[0] < 0 && side[1] < 0 && side[2] < 0);
    for (int k = 0; k < 3 && !inside; k++)
      inside = IsNearSegment(*corners[k], *corners[(k + 1) % 3], q);
    return inside;
  }
  const GRPPOINT& Low() const { return low; }
  const GRPPOINT& High() const { return high; }

private:
  // (b - a) x (q - a) in double precision.
  static double Cross(const GRPPOINT& a, const GRPPOINT& b, const GRPPOINT& q)
  {
    return ((double)b.x - a.x) * ((double)q.y - a.y) - ((double)b.y - a.y) * ((double)q.x - a.x);
  }
  bool IsNearSegment(const GRPPOINT& a, const GRPPOINT& b, const GRPPOINT& q) const
  {
    double ex = (double)b.x - a.x, ey = (double)b.y - a.y;
    double gx = (double)q.x - a.x, gy = (double)q.y - a.y;
    double length2 = ex * ex + ey * ey;
    double t = length2 > 0.0 ? std::min(1.0, std::max(0.0, (ex * gx + ey * gy) / length2)) : 0.0;
    double dx = gx - t * ex, dy = gy - t * ey;
    return dx * dx + dy * dy <= tolerance * tolerance;
  }

  const GRPPOINT* corners[3];
  double tolerance = 0.0;
  GRPPOINT low, high;
};

// The working list during clipping: points keep their list order and are
// only removed, so neighbours are links, the extremes are the first points
// left in four presorted orders, and the points near a triangle come from
// a grid. Gives the same ears as walking the list.
class EARLIST
{
public:
  explicit EARLIST(const KVECTOR<GRPPOINT*>& list) : points(list.data, list.data + list.size)
  {
    int32_t n = (int32_t)points.size();
    left = n;
    next.resize((size_t)n);
    previous.resize((size_t)n);
    removed.assign((size_t)n, 0);
    for (int32_t i = 0; i < n; i++)
    {
      next[(size_t)i] = (i + 1) % n;
      previous[(size_t)i] = (n + i - 1) % n;
    }
    first = n ? 0 : -1;
    last = n ? n - 1 : -1;
    SortOrders();
    BuildGrid();
  }

  int32_t Count() const { return left; }
  int32_t Next(int32_t i) const { return next[(size_t)i]; }
  int32_t Previous(int32_t i) const { return previous[(size_t)i]; }
  int32_t Last() const { return last; }
  GRPPOINT* At(int32_t i) const { return points[(size_t)i]; }

  // Least x, greatest x, greatest y, least y (earliest on ties).
  void Extremes(int32_t out[4])
  {
    for (int k = 0; k < 4; k++)
    {
      while (removed[(size_t)orders[k][cursors[k]]])
        cursors[k]++;
      out[k] = orders[k][cursors[k]];
    }
  }

  void Remove(int32_t i)
  {
    removed[(size_t)i] = 1;
    left--;
    next[(size_t)previous[(size_t)i]] = next[(size_t)i];
    previous[(size_t)next[(size_t)i]] = previous[(size_t)i];
    if (i == last)
      last = left ? previous[(size_t)i] : -1;
    if (i == first)
      first = left ? next[(size_t)i] : -1;
  }

  // True when a point left, but the two given, blocks the ear.
  bool AnyBlocks(const EARTRIANGLE& ear, int32_t skipA, int32_t skipB) const
  {
    if (cells.empty())
    {
      for (int32_t k = 0, i = first; k < left; k++, i = next[(size_t)i])
        if (i != skipA && i != skipB && ear.Blocks(*points[(size_t)i]))
          return true;
      return false;
    }
    int32_t cx0 = Cell(ear.Low().x, x0, width), cx1 = Cell(ear.High().x, x0, width);
    int32_t cy0 = Cell(ear.Low().y, y0, height), cy1 = Cell(ear.High().y, y0, height);
    for (int32_t cy = cy0; cy <= cy1; cy++)
      for (int32_t cx = cx0; cx <= cx1; cx++)
        for (int32_t i : cells[(size_t)(cy * side + cx)])
          if (!removed[(size_t)i] && i != skipA && i != skipB && ear.Blocks(*points[(size_t)i]))
            return true;
    return false;
  }

  // Back into the caller's list: the points left, in order.
  void Store(KVECTOR<GRPPOINT*>& list) const
  {
    list.size = 0;
    for (int32_t k = 0, i = first; k < left; k++, i = next[(size_t)i])
      list.Add(points[(size_t)i]);
  }

private:
  void SortOrders()
  {
    for (int k = 0; k < 4; k++)
    {
      orders[k].resize(points.size());
      for (size_t i = 0; i < points.size(); i++)
        orders[k][i] = (int32_t)i;
    }
    const std::vector<GRPPOINT*>& p = points;
    std::stable_sort(orders[0].begin(), orders[0].end(), [&p](int32_t a, int32_t b) { return p[(size_t)a]->x < p[(size_t)b]->x; });
    std::stable_sort(orders[1].begin(), orders[1].end(), [&p](int32_t a, int32_t b) { return p[(size_t)a]->x > p[(size_t)b]->x; });
    std::stable_sort(orders[2].begin(), orders[2].end(), [&p](int32_t a, int32_t b) { return p[(size_t)a]->y > p[(size_t)b]->y; });
    std::stable_sort(orders[3].begin(), orders[3].end(), [&p](int32_t a, int32_t b) { return p[(size_t)a]->y < p[(size_t)b]->y; });
  }

  static int32_t Cell(float v, float origin, float extent, int32_t count)
  {
    float f = (v - origin) / extent * (float)count;
    if (!(f > 0.0f))
      return 0;
    return f >= (float)count ? count - 1 : (int32_t)f;
  }
  int32_t Cell(float v, float origin, float extent) const { return Cell(v, origin, extent, side); }

  // About one point per cell; small or non-finite outlines get none.
  void BuildGrid()
  {
    if (points.size() < 64)
      return;
    x0 = y0 = INFINITY;
    float x1 = -INFINITY, y1 = -INFINITY;
    for (const GRPPOINT* q : points)
    {
      x0 = std::min(x0, q->x);
      y0 = std::min(y0, q->y);
      x1 = std::max(x1, q->x);
      y1 = std::max(y1, q->y);
    }
    width = x1 - x0;
    height = y1 - y0;
    if (!std::isfinite(width) || !std::isfinite(height) || !(width > 0.0f) || !(height > 0.0f))
      return;
    side = (int32_t)std::sqrt((double)points.size());
    cells.resize((size_t)(side * side));
    for (size_t i = 0; i < points.size(); i++)
      cells[(size_t)(Cell(points[i]->y, y0, height) * side + Cell(points[i]->x, x0, width))].push_back((int32_t)i);
  }

  std::vector<GRPPOINT*> points;
  std::vector<int32_t> next, previous;
  std::vector<uint8_t> removed;
  std::vector<int32_t> orders[4];
  size_t cursors[4] = {0, 0, 0, 0};
  int32_t left = 0, first = -1, last = -1;
  std::vector<std::vector<int32_t>> cells;
  int32_t side = 0;
  float x0 = 0.0f, y0 = 0.0f, width = 0.0f, height = 0.0f;
};

// Corner p between r and s is convex for a clockwise outline; collinear
// corners pass.
bool IsConvexCorner(const GRPPOINT& p, const GRPPOINT& r, const GRPPOINT& s)
{
  return !((p.x - r.x) * (s.y - r.y) - (s.x - r.x) * (p.y - r.y) >= GRPSPLINE_EPSILON);
}

// The ear test on the linked list; the same rule as IsEarAt.
bool IsEar(const EARLIST& ears, int32_t at)
{
  const GRPPOINT& p = *ears.At(at);
  int32_t next = ears.Next(at), previous = ears.Previous(at);
  const GRPPOINT& s = *ears.At(next);
  const GRPPOINT& r = *ears.At(previous);
  if (!IsConvexCorner(p, r, s))
    return false;
  return !ears.AnyBlocks(EARTRIANGLE(p, s, r), next, previous);
}

// Clips ears until two points remain or no ear is left, calling
// clip(ear, previous, next) on each before it leaves the list. True when
// the list was used up. One ear per turn, in a loop: outlines of thousands
// of points would recurse too deep.
template <typename CLIP>
bool ClipAll(EARLIST& ears, CLIP clip)
{
  while (ears.Count() >= 2)
  {
    int32_t extremes[4];
    ears.Extremes(extremes);
    int32_t ear = -1;
    for (int32_t candidate : extremes)
    {
      if (IsEar(ears, candidate))
      {
        ear = candidate;
        break;
      }
    }
    // Else the last ear in list order.
    for (int32_t k = 0, i = ears.Last(); ear < 0 && k < ears.Count(); k++, i = ears.Previous(i))
      if (IsEar(ears, i))
        ear = i;
    if (ear < 0)
      return false;
    clip(ear, ears.Previous(ear), ears.Next(ear));
    ears.Remove(ear);
    if (ears.Count() <= 2)
      break;
  }
  return true;
}

// An ear with two corners at one position (x, y) makes no triangle.
bool IsFlat(const GRPPOINT& p, const GRPPOINT& r, const GRPPOINT& s)
{
  return (p.x == r.x && p.y == r.y) || (p.x == s.x && p.y == s.y);
}
} // namespace

GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR(GRPOBJECTBUILDER* builder)
    : ALGORITHM(builder), normal(0.0f, 0.0f, 1.0f)
{
}

GRPMESH* GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::Build(GRPSHAPE* shape)
{
  if (!builder)
    return nullptr;
  GRPMESH* mesh = NewMesh();
  if (!mesh)
    return nullptr;
  if (!Triangulate(shape, mesh))
  {
    delete mesh;
    return nullptr;
  }
  return mesh;
}

GRPELEMENT* GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::CreateElement(GRPSHAPE* shape)
{
  return WrapMesh(Build(shape));
}

bool GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::Triangulate(GRPSHAPE* shape, GRPMESH* mesh)
{
  GRPSPLINE* contour = shape && shape->size ? shape->data[0] : nullptr;
  uint32_t n = contour ? contour->GetCount() : 0;
  if (n < 3)
    return true;
  // The last record repeats the first.
  KVECTOR<GRPPOINT*> list;
  list.Resize(n - 1);
  bool complete = true;
  for (uint32_t i = 0; i + 1 < n && complete; i++)
  {
    const GRPPOINT& source = contour->Get(i)->point;
    GRPPOINT* copy = new (std::nothrow) GRPPOINT(source.x, source.y, source.z);
    if (!copy)
    {
      complete = false;
      break;
    }
    copy->tail = source.tail;
    GRPANCHORPOINT::SetIndex(*copy, (int32_t)i);
    list.Add(copy);
  }
  if (complete)
    ClipEars(list, mesh->GetFaces());
  for (uint32_t i = 0; i < list.size; i++)
    delete list.data[i];
  return complete;
}

bool GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::IsEar(const KVECTOR<GRPPOINT*>& list, const GRPPOINT* point)
{
  int at = list.Find(const_cast<GRPPOINT*>(point));
  return builder && at >= 0 && IsEarAt(list, (uint32_t)at);
}

bool GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::IsEarAt(const KVECTOR<GRPPOINT*>& list, uint32_t at)
{
  uint32_t n = list.size;
  const GRPPOINT& p = *list.data[at];
  uint32_t next = (at + 1) % n, previous = (n + at - 1) % n;
  const GRPPOINT& s = *list.data[next];
  const GRPPOINT& r = *list.data[previous];
  if (!IsConvexCorner(p, r, s))
    return false;
  EARTRIANGLE ear(p, s, r);
  for (uint32_t i = 0; i < n; i++)
    if (i != next && i != previous && ear.Blocks(*list.data[i]))
      return false;
  return true;
}

GRPFACE* GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::MakeFace(const GRPPOINT& p, const GRPPOINT& r,
                                                               const GRPPOINT& s) const
{
  bool front = normal.z > 0.0f;
  const GRPPOINT* corners[3] = {&p, front ? &r : &s, front ? &s : &r};
  GRPFACE* face = new (std::nothrow) GRPFACE();
  if (!face)
    return nullptr;
  float side = front ? 1.0f : -1.0f;
  for (int k = 0; k < 3; k++)
  {
    const GRPPOINT& c = *corners[k];
    face->AddVertex(new (std::nothrow) GRPPOINT(c.x, c.y, depthOffset + c.z, c.data));
    face->SetCornerIndex(k, GRPANCHORPOINT::IndexOf(c));
    face->SetVertexNormal(k, new (std::nothrow) GRPPOINT(0.0f, 0.0f, side));
  }
  face->SetNormal(GRPVECTOR(0.0f, 0.0f, 1.0f));
  return face;
}

bool GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::ClipEars(KVECTOR<GRPPOINT*>& list, KVECTOR<GRPFACE*>* faces)
{
  if (!builder)
    return false;
  EARLIST ears(list);
  ClipAll(ears, [&](int32_t ear, int32_t previous, int32_t next) {
    GRPPOINT* p = ears.At(ear);
    const GRPPOINT& s = *ears.At(next);
    const GRPPOINT& r = *ears.At(previous);
    if (!IsFlat(*p, r, s))
    {
      GRPFACE* face = MakeFace(*p, r, s);
      if (face && faces)
        faces->Add(face);
      else
        delete face;
    }
    delete p;
  });
  ears.Store(list);
  return true;
}

bool GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::ClipEarPositions(const KVECTOR<GRPPOINT*>& list,
                                                                   std::vector<uint32_t>& triangles)
{
  EARLIST ears(list);
  return ClipAll(ears, [&](int32_t ear, int32_t previous, int32_t next) {
    if (!IsFlat(*ears.At(ear), *ears.At(previous), *ears.At(next)))
      triangles.insert(triangles.end(), {(uint32_t)previous, (uint32_t)ear, (uint32_t)next});
  });
}
