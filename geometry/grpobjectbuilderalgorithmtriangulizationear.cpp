#include "geometry/grpobjectbuilderalgorithmtriangulizationear.h"

#include <algorithm> // std::min, std::max
#include <new>       // std::nothrow

#include "geometry/grpshape.h"
#include "graphics/grpelement.h"
#include "graphics/grpface.h"
#include "graphics/grpmesh.h"

namespace
{
// A quick answer for points far from a triangle, which the full test would
// refuse too: the triangle's box grown by half its size on each side. Its
// edge tests reach only 1e-11 beyond the box, and for a triangle that is not
// nearly flat the rounding of its barycentric test is far below that margin.
// Nearly flat triangles get no box.
class TRIANGLEBOX
{
public:
  TRIANGLEBOX(const GRPPOINT& a, const GRPPOINT& b, const GRPPOINT& c)
  {
    float ex = c.x - a.x, ey = c.y - a.y, fx = b.x - a.x, fy = b.y - a.y;
    double d00 = (double)ex * ex + (double)ey * ey, d11 = (double)fx * fx + (double)fy * fy;
    double d01 = (double)ex * fx + (double)ey * fy;
    double den = d00 * d11 - d01 * d01;
    active = d00 > 0.0 && d11 > 0.0 && den > 0.01 * d00 * d11;
    float x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
    float y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
    float margin = 0.5f * std::max(x1 - x0, y1 - y0);
    low.x = x0 - margin;
    low.y = y0 - margin;
    high.x = x1 + margin;
    high.y = y1 + margin;
  }
  bool Rejects(const GRPPOINT& q) const
  {
    return active && (q.x < low.x || q.x > high.x || q.y < low.y || q.y > high.y);
  }

private:
  bool active = false;
  GRPPOINT low, high;
};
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
  // Convex for a clockwise outline; collinear corners pass.
  if ((p.x - r.x) * (s.y - r.y) - (s.x - r.x) * (p.y - r.y) >= GRPSPLINE_EPSILON)
    return false;
  TRIANGLEBOX box(p, s, r);
  for (uint32_t i = 0; i < n; i++)
  {
    if (i == next || i == previous || box.Rejects(*list.data[i]))
      continue;
    if (builder->IsPointInTriangle(*list.data[i], p, s, r))
      return false;
  }
  return true;
}

int32_t GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::ChooseEar(const KVECTOR<GRPPOINT*>& list)
{
  GRPOBJECTBUILDER_EXTREMES extremes = GRPOBJECTBUILDER::FindExtremes(list);
  const int32_t candidates[4] = {extremes.left, extremes.right, extremes.top, extremes.bottom};
  for (int32_t candidate : candidates)
    if (candidate >= 0 && IsEarAt(list, (uint32_t)candidate))
      return candidate;
  // The last ear in list order: search from the end.
  for (uint32_t i = list.size; i-- > 0;)
    if (IsEarAt(list, i))
      return (int32_t)i;
  return -1;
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
  // One ear per turn; a loop, as outlines of thousands of points would
  // recurse too deep.
  while (list.size >= 2)
  {
    int32_t ear = ChooseEar(list);
    if (ear < 0)
      return true;
    uint32_t n = list.size, at = (uint32_t)ear;
    GRPPOINT* p = list.data[at];
    const GRPPOINT& s = *list.data[(at + 1) % n];
    const GRPPOINT& r = *list.data[(n + at - 1) % n];
    bool degenerate = (p->x == r.x && p->y == r.y) || (p->x == s.x && p->y == s.y);
    if (!degenerate)
    {
      GRPFACE* face = MakeFace(*p, r, s);
      if (face && faces)
        faces->Add(face);
      else
        delete face;
    }
    list.DeleteIndex(at);
    delete p;
    if (list.size <= 2)
      break;
  }
  return true;
}
