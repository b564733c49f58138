// Sections:
//   singleton and life
//   meshing: BuildElement, CreateSolidFromShape
//   fixed geometry: plane, cube, quad
//   2D predicates
//   flattening and hole bridging
//   rounded rectangles
//   outline primitives
#include "geometry/grpobjectbuilder.h"

#include <algorithm> // std::min, std::max
#include <cmath>     // sin, cos
#include <new>       // std::nothrow
#include <vector>

#include "geometry/grpbezierspline.h"
#include "geometry/grpfontmanager.h"
#include "geometry/grpmappingprojectioncubic.h"
#include "geometry/grpobjectbuilderalgorithmextrude.h"
#include "geometry/grpobjectbuilderalgorithmstroke.h"
#include "geometry/grpobjectbuilderalgorithmtriangulizationear.h"
#include "geometry/grpseam.h"
#include "geometry/grpshape.h"
#include "graphics/grpelement.h"
#include "graphics/grpobject.h"
#include "graphics/grpobjectlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "platform/grpfactory.h"
#include "platform/kmutex.h"
#include "platform/moprafactory.h"

namespace
{
GRPOBJECTBUILDER* instance = nullptr;

double Dot(const GRPVECTOR& a, const GRPVECTOR& b)
{
  return (double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z;
}

GRPFACTORY* Factory()
{
  return MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
}

// One corner of a fixed face: position, texture point.
struct CORNER
{
  float x, y, z, u, v;
};

struct FIXEDFACE
{
  CORNER corners[3];
  float normal[3];
};

// A face of the fixed tables: every normal point is the face normal.
GRPFACE* MakeFixedFace(const FIXEDFACE& source)
{
  GRPFACE* face = new (std::nothrow) GRPFACE();
  if (!face)
    return nullptr;
  const float* n = source.normal;
  for (int k = 0; k < 3; k++)
  {
    const CORNER& c = source.corners[k];
    face->AddVertex(new (std::nothrow) GRPPOINT(c.x, c.y, c.z));
    face->SetTextureCoordinate(k, new (std::nothrow) GRPPOINT(c.u, c.v, 0.0f));
    face->SetVertexNormal(k, new (std::nothrow) GRPPOINT(n[0], n[1], n[2]));
  }
  face->SetNormal(GRPVECTOR(n[0], n[1], n[2]));
  return face;
}

// Hands the table's faces to the mesh (which keeps copies).
bool SetFixedFaces(GRPMESH* mesh, const FIXEDFACE* table, int count)
{
  KVECTOR<GRPFACE*> faces;
  for (int i = 0; i < count; i++)
  {
    GRPFACE* face = MakeFixedFace(table[i]);
    if (face)
      faces.Add(face);
  }
  bool done = mesh->SetFaces(faces);
  faces.DeleteContents();
  return done;
}

const FIXEDFACE CUBE[12] = {
  {{{-0.5f, 0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 0.5f, 1, 0}, {-0.5f, 0.5f, -0.5f, 0, 1}}, {0, 1, 0}},
  {{{0.5f, 0.5f, 0.5f, 1, 0}, {0.5f, 0.5f, -0.5f, 1, 1}, {-0.5f, 0.5f, -0.5f, 0, 1}}, {0, 1, 0}},
  {{{-0.5f, 0.5f, -0.5f, 1, 1}, {0.5f, 0.5f, -0.5f, 0, 1}, {-0.5f, -0.5f, -0.5f, 1, 0}}, {0, 0, -1}},
  {{{0.5f, 0.5f, -0.5f, 0, 1}, {0.5f, -0.5f, -0.5f, 0, 0}, {-0.5f, -0.5f, -0.5f, 1, 0}}, {0, 0, -1}},
  {{{-0.5f, 0.5f, 0.5f, 0, 1}, {-0.5f, -0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 0.5f, 1, 1}}, {0, 0, 1}},
  {{{0.5f, 0.5f, 0.5f, 1, 1}, {-0.5f, -0.5f, 0.5f, 0, 0}, {0.5f, -0.5f, 0.5f, 1, 0}}, {0, 0, 1}},
  {{{0.5f, 0.5f, 0.5f, 0, 1}, {0.5f, -0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, -0.5f, 1, 1}}, {1, 0, 0}},
  {{{0.5f, 0.5f, 0.5f, 0, 1}, {0.5f, -0.5f, 0.5f, 0, 0}, {0.5f, -0.5f, -0.5f, 1, 0}}, {1, 0, 0}},
  {{{-0.5f, 0.5f, 0.5f, 0, 1}, {-0.5f, 0.5f, -0.5f, 1, 1}, {-0.5f, -0.5f, -0.5f, 1, 0}}, {-1, 0, 0}},
  {{{-0.5f, 0.5f, 0.5f, 0, 1}, {-0.5f, -0.5f, -0.5f, 1, 0}, {-0.5f, -0.5f, 0.5f, 0, 0}}, {-1, 0, 0}},
  {{{-0.5f, -0.5f, -0.5f, 1, 1}, {0.5f, -0.5f, -0.5f, 0, 1}, {-0.5f, -0.5f, 0.5f, 1, 0}}, {0, -1, 0}},
  {{{0.5f, -0.5f, 0.5f, 0, 0}, {-0.5f, -0.5f, 0.5f, 1, 0}, {0.5f, -0.5f, -0.5f, 0, 1}}, {0, -1, 0}},
};

void AppendLine(GRPSPLINE* contour, float x, float y)
{
  contour->AddPoint(GRPANCHORPOINT_LINE, GRPPOINT(x, y, 0.0f));
}

void AppendCorner(GRPSPLINE* contour, float sx, float sy, float ex, float ey, float cx, float cy)
{
  contour->AddPoint(GRPANCHORPOINT_ANCHOR, GRPPOINT(sx, sy, 0.0f));
  contour->AddPoint(GRPANCHORPOINT_ANCHOR, GRPPOINT(ex, ey, 0.0f));
  contour->AddPoint(GRPANCHORPOINT_CONTROL, GRPPOINT(cx, cy, 0.0f));
}
} // namespace

//---------------------------------------------------------------- singleton and life

GRPOBJECTBUILDER* GRPOBJECTBUILDER::GetInstance()
{
  if (!instance)
    instance = new (std::nothrow) GRPOBJECTBUILDER();
  return instance;
}

void GRPOBJECTBUILDER::DelInstance()
{
  delete instance;
  instance = nullptr;
}

GRPOBJECTBUILDER::GRPOBJECTBUILDER()
{
  mutex = MOPRA::FACTORY::GetInstance()->CreateMutex();
  fontManager = new (std::nothrow) GRPFONTMANAGER();
}

GRPOBJECTBUILDER::~GRPOBJECTBUILDER()
{
  delete fontManager;
  fontManager = nullptr;
  elements.DeleteContents();
  // The library caches the builder's meshes (the unit cube).
  GRPOBJECTLIBRARY::DelInstance();
  delete mutex;
  mutex = nullptr;
}

void GRPOBJECTBUILDER::Init()
{
  delete mutex;
  mutex = MOPRA::FACTORY::GetInstance()->CreateMutex();
  if (!fontManager)
    fontManager = new (std::nothrow) GRPFONTMANAGER();
}

GRPFONTMANAGER* GRPOBJECTBUILDER::GetFontManagerCreate()
{
  if (!fontManager)
    fontManager = new (std::nothrow) GRPFONTMANAGER();
  return fontManager;
}

//---------------------------------------------------------------- meshing

GRPELEMENT* GRPOBJECTBUILDER::CreateElementWithMesh()
{
  GRPFACTORY* factory = Factory();
  GRPELEMENT* element = factory ? factory->CreateElement() : nullptr;
  if (!element)
    return nullptr;
  GRPMESH* mesh = factory->CreateMesh();
  if (mesh)
    element->SetMesh(mesh);
  return element;
}

GRPELEMENT* GRPOBJECTBUILDER::BuildElement(GRPSHAPE* shape, ALGORITHM* algorithm)
{
  if (mutex)
    mutex->Lock();
  GRPELEMENT* element = CreateElementWithMesh();
  bool failed = !element;
  if (element && algorithm && shape && shape->size && shape->data[0]->GetCount())
  {
    for (uint32_t i = shape->size; i-- > 0 && !failed;)
    {
      // Each contour alone, as a copy with curve steps 1.
      GRPSHAPE single;
      GRPSPLINE* contour = new (std::nothrow) GRPSPLINE();
      if (!contour)
        continue;
      contour->AppendPoints(shape->data[i]);
      single.AddSpline(contour);
      GRPMESH* mesh = algorithm->Build(&single);
      if (!mesh)
        continue;
      mesh->BuildVertexArrays();
      failed = !element->MergeMesh(mesh);
      delete mesh;
    }
  }
  if (failed)
  {
    delete element;
    element = nullptr;
  }
  if (mutex)
    mutex->Unlock();
  return element;
}

GRPELEMENT* GRPOBJECTBUILDER::CreateSolidFromShape(GRPSHAPE* shape, float depth)
{
  if (!shape)
    return nullptr;
  if (!shape->size)
    return CreateElementWithMesh();
  // Built with this builder's own algorithms: a second builder would release
  // the process-wide object library when it goes.
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR triangulator(this);
  GRPOBJECTBUILDERALGORITHMEXTRUDE extrusion(this);
  GRPELEMENT* result = CreateElementWithMesh();
  if (!result)
    return nullptr;
  GRPSHAPE* merged = MergeHoles(shape);
  shape->NormalizeOrientation();
  if (merged)
    merged->NormalizeOrientation();

  triangulator.normal = GRPVECTOR(0.0f, 0.0f, 1.0f);
  triangulator.depthOffset = 0.0f;
  GRPELEMENT* front = merged ? BuildElement(merged, &triangulator) : nullptr;
  GRPELEMENT* sides = nullptr;
  if (depth != 0.0f)
  {
    extrusion.depth = -depth;
    extrusion.layers = 1;
    sides = BuildElement(shape, &extrusion);
  }
  triangulator.normal = GRPVECTOR(0.0f, 0.0f, -1.0f);
  triangulator.depthOffset = -depth;
  GRPELEMENT* back = merged ? BuildElement(merged, &triangulator) : nullptr;

  GRPELEMENT* parts[3] = {front, back, sides};
  for (GRPELEMENT* part : parts)
    if (part)
      result->Merge(part);
  result->BuildMesh();
  result->SetRenderMode(4);
  GRPMAPPINGPROJECTIONCUBIC projection;
  projection.Apply(result);
  for (GRPELEMENT* part : parts)
    delete part;
  delete merged;
  return result;
}

//---------------------------------------------------------------- fixed geometry

GRPELEMENT* GRPOBJECTBUILDER::CreatePlane(int32_t type, bool backSide)
{
  return GRPELEMENT::CreatePlane(type, backSide);
}

GRPMESH* GRPOBJECTBUILDER::CreateCube()
{
  GRPOBJECTLIBRARY* library = GRPOBJECTLIBRARY::GetInstance();
  if (!library)
    return nullptr;
  GRPMESH* cube = library->GetMesh(GRPOBJECTBUILDER_CUBE);
  if (cube)
    return cube;
  GRPFACTORY* factory = Factory();
  cube = factory ? factory->CreateMesh() : nullptr;
  if (!cube)
    return nullptr;
  SetFixedFaces(cube, CUBE, 12);
  if (!library->AddMesh(GRPOBJECTBUILDER_CUBE, cube))
  {
    delete cube;
    return nullptr;
  }
  return cube;
}

GRPELEMENT* GRPOBJECTBUILDER::CreateQuad()
{
  GRPELEMENT* element = CreateElementWithMesh();
  if (!element)
    return nullptr;
  element->SetPriority(400);
  GRPMESH* mesh = element->GetMesh();
  if (!mesh)
    return element;
  struct QUADFACE
  {
    CORNER corners[3];
    int32_t indices[3];
    float normalZ;
  };
  const QUADFACE quad[2] = {
    {{{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}}, {0, 1, 2}, -1.0f},
    {{{-1, -1, 0, 0, 0}, {1, 1, 0, 1, 1}, {-1, 1, 0, 0, 1}}, {0, 2, 3}, 1.0f},
  };
  for (const QUADFACE& q : quad)
  {
    GRPFACE* face = new (std::nothrow) GRPFACE();
    if (!face)
      continue;
    for (int k = 0; k < 3; k++)
    {
      const CORNER& c = q.corners[k];
      face->AddVertex(new (std::nothrow) GRPPOINT(c.x, c.y, c.z));
      face->SetTextureCoordinate(k, new (std::nothrow) GRPPOINT(c.u, c.v, 0.0f));
      face->SetCornerIndex(k, q.indices[k]);
    }
    face->SetNormal(GRPVECTOR(0.0f, 0.0f, q.normalZ));
    mesh->GetFaces()->Add(face);
  }
  mesh->BuildVertexArrays();
  mesh->BuildWithIndexedTextureCoordinates();
  return element;
}

void GRPOBJECTBUILDER::CheckVertices(GRPELEMENT* element)
{
  GRPMESH* mesh = element ? element->GetMesh() : nullptr;
  if (!mesh || !mesh->GetVertexData())
    return;
  // Forms every pair of distinct vertex positions; keeps nothing.
  int32_t n = mesh->GetVertexCount();
  const float* v = mesh->GetVertexData();
  for (int32_t i = 0; i < n; i++)
    for (int32_t j = i + 1; j < n; j++)
    {
      GRPPOINT a(v[i * GRPMESH_VERTEX_FLOATS], v[i * GRPMESH_VERTEX_FLOATS + 1], v[i * GRPMESH_VERTEX_FLOATS + 2]);
      GRPPOINT b(v[j * GRPMESH_VERTEX_FLOATS], v[j * GRPMESH_VERTEX_FLOATS + 1], v[j * GRPMESH_VERTEX_FLOATS + 2]);
      (void)a;
      (void)b;
    }
}

GRPELEMENT* GRPOBJECTBUILDER::CreateEmpty(int32_t, int32_t)
{
  return nullptr;
}

//---------------------------------------------------------------- 2D predicates

float GRPOBJECTBUILDER::DistanceSquared2D(const GRPPOINT& a, const GRPPOINT& b)
{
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
  float m = (b.y - a.y) / (b.x - a.x);
  float y = a.y - m * a.x + m * p.x;
  return y > p.y - e && y < p.y + e && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && a.y <= p.y &&
         p.y <= b.y;
}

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
  GRPVECTOR& ev = scratch[0];
  GRPVECTOR& fv = scratch[1];
  GRPVECTOR& gv = scratch[2];
  ev.Set(c.x - a.x, c.y - a.y, c.z - a.z, 0.0f);
  fv.Set(b.x - a.x, b.y - a.y, b.z - a.z, 0.0f);
  gv.Set(p.x - a.x, p.y - a.y, p.z - a.z, 0.0f);
  // In double precision: for a long thin triangle (a glyph's stem side)
  // d00·d11 - d01² cancels all single-precision digits.
  double d00 = Dot(ev, ev), d11 = Dot(fv, fv), d22 = Dot(gv, gv);
  if (d00 <= e || d11 <= e || d22 <= e)
    return false;
  double d01 = Dot(ev, fv), d02 = Dot(ev, gv), d12 = Dot(fv, gv);
  double den = d00 * d11 - d01 * d01;
  if (den < (double)e)
    return false;
  double u = (d11 * d02 - d01 * d12) / den;
  double v = (d00 * d12 - d01 * d02) / den;
  return u >= 0.0 && v >= 0.0 && u + v < 1.0;
}

GRPOBJECTBUILDER_NEIGHBOURS GRPOBJECTBUILDER::GetNeighbours(const KVECTOR<GRPPOINT*>& list, const GRPPOINT* point)
{
  GRPOBJECTBUILDER_NEIGHBOURS found;
  found.count = (int32_t)list.size;
  found.index = list.Find(const_cast<GRPPOINT*>(point));
  if (found.index < 0 || !found.count)
    return found;
  found.next = (found.index + 1) % found.count;
  found.previous = (found.count + found.index - 1) % found.count;
  found.successor = list.data[found.next];
  found.predecessor = list.data[found.previous];
  return found;
}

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
  GRPVECTOR n = GRPVECTOR::CrossProduct(a - b, b - c);
  return GRPVECTOR::Dot(n, direction) >= 0.0f;
}

float GRPOBJECTBUILDER::GetNearestDistance(const GRPSPLINE* contour, const GRPANCHORPOINT* point, int32_t* index)
{
  if (index)
    *index = -1;
  float distance = 0.0f;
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
  for (uint32_t i = n - 1; i-- > 0;)
  {
    float d = DistanceSquared2D(contour->Get(i)->point, point->point);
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

bool GRPOBJECTBUILDER::IsInsidePointList(const KVECTOR<GRPPOINT*>& list, float px, float py)
{
  uint32_t n = list.size;
  if (n < 2)
    return false;
  bool inside = false;
  auto edge = [&](const GRPPOINT& vi, const GRPPOINT& vj) {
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
    float s = vi.y != vj.y ? (vi.x - vj.x) / (vi.y - vj.y) : 0.0f;
    if (py > std::min(vi.y, vj.y) && py < std::max(vi.y, vj.y) && px < (py - vj.y) * s + vj.x)
      count++;
  };
  edge(contour->Get(n - 1)->point, contour->Get(0)->point);
  for (uint32_t i = 1; i + 1 < n && !onEdge; i++)
    edge(contour->Get(i - 1)->point, contour->Get(i)->point);
  return onEdge || (count % 2 != 0 && count != 0);
}

//---------------------------------------------------------------- flattening and hole bridging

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

GRPSPLINE* GRPOBJECTBUILDER::FlattenSpline(const GRPSPLINE* contour, int32_t steps)
{
  if (!contour)
    return nullptr;
  GRPSPLINE* flat = new (std::nothrow) GRPSPLINE();
  if (!flat)
    return nullptr;
  flat->link = contour->link;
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
      if (c + 2 >= n)
      {
        delete flat;
        return nullptr;
      }
      const GRPANCHORPOINT* end = contour->Get(c + 1);
      const GRPANCHORPOINT* control = contour->Get(c + 2);
      if (end->type != GRPANCHORPOINT_ANCHOR || control->type != GRPANCHORPOINT_CONTROL)
      {
        c += 1;
        continue;
      }
      // The first sample stands on the point before the curve already.
      GRPSPLINE* curve = CreateQuadraticCurve(r->point, end->point, control->point, s);
      for (uint32_t i = 1; curve && i < curve->GetCount(); i++)
        flat->AddPoint(GRPANCHORPOINT_LINE, curve->Get(i)->point);
      delete curve;
      c += 3;
    }
    else if (r->type == GRPANCHORPOINT_CUBIC)
    {
      GRPSPLINE segment;
      for (uint32_t i = c; i < c + 4 && i < n; i++)
        segment.AddPoint(contour->Get(i)->type, contour->Get(i)->point);
      GRPSPLINE* samples = TessellateCubic(&segment, s);
      for (uint32_t i = 0; samples && i + 1 < samples->GetCount(); i++)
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
    GRPSPLINE* contour = FlattenSpline(shape->data[i], steps);
    if (contour)
      flat->AddSpline(contour);
  }
  return flat;
}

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
      for (const char* c = polylines[mask]; c[0] && c[1]; c += 2)
        AppendLine(&raw, c[0] == '1' ? x1 : x0, c[1] == '1' ? y1 : y0);
    }
  }
  else
  {
    double halfW = ((double)x1 - x0) / 2.0, halfH = ((double)y1 - y0) / 2.0;
    float r = (float)std::min({(double)radius, halfW, halfH});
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
  return FlattenSpline(&raw, 10);
}

GRPELEMENT* GRPOBJECTBUILDER::MeshOutline(GRPSPLINE* contour, ALGORITHM* algorithm)
{
  if (!contour)
    return nullptr;
  GRPSHAPE shape;
  shape.AddSpline(contour);
  return BuildElement(&shape, algorithm);
}

void GRPOBJECTBUILDER::ApplyTextureMapping(GRPELEMENT* element, float w, float h, float su, float sv, float ou,
                                           float ov)
{
  GRPMESH* mesh = element ? element->GetMesh() : nullptr;
  float* v = mesh ? mesh->GetVertexData() : nullptr;
  if (!v)
    return;
  for (int32_t i = 0; i < mesh->GetVertexCount(); i++)
  {
    float* record = v + (size_t)i * GRPMESH_VERTEX_FLOATS;
    record[GRPMESH_VERTEX_TEXCOORD] = record[0] / w * su + ou;
    record[GRPMESH_VERTEX_TEXCOORD + 1] = record[1] / h * sv + ov;
  }
}

GRPELEMENT* GRPOBJECTBUILDER::CreateRoundedRectangle(float w, float h, float radius, float su, float sv, float ou,
                                                     float ov)
{
  if (radius <= 0.0f)
    return CreateRectangle(w, h, su, sv, ou, ov);
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR triangulator(this);
  GRPELEMENT* element =
      MeshOutline(CreateRoundedRectangleSpline(GRPPOINT(0, 0, 0), GRPPOINT(w, h, 0), radius, 15), &triangulator);
  ApplyTextureMapping(element, w, h, su, sv, ou, ov);
  return element;
}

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
  ApplyTextureMapping(element, w, h, su, sv, ou, ov);
  return element;
}

GRPELEMENT* GRPOBJECTBUILDER::CreateRoundedRectangleOutline(float w, float h, float radius, float width,
                                                            int32_t mask)
{
  return StrokeRoundedRectangle(w, h, radius, width, mask);
}

GRPELEMENT* GRPOBJECTBUILDER::CreateRectangle(float w, float h, float su, float sv, float ou, float ov)
{
  GRPELEMENT* element = CreateElementWithMesh();
  if (!element || !element->GetMesh())
    return element;
  const FIXEDFACE faces[2] = {
    {{{0, h, 0, ou, sv + ov}, {w, 0, 0, su + ou, ov}, {w, h, 0, su + ou, sv + ov}}, {0, 0, 1}},
    {{{0, h, 0, ou, sv + ov}, {0, 0, 0, ou, ov}, {w, 0, 0, su + ou, ov}}, {0, 0, 1}},
  };
  SetFixedFaces(element->GetMesh(), faces, 2);
  return element;
}

//---------------------------------------------------------------- outline primitives

GRPSPLINE* GRPOBJECTBUILDER::CreateEllipseSpline(const GRPPOINT& centre, float radius, float aspect, int32_t steps)
{
  GRPSPLINE* contour = new (std::nothrow) GRPSPLINE();
  if (!contour)
    return nullptr;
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

GRPSPLINE* GRPOBJECTBUILDER::CreateArcSpline(const GRPPOINT& centre, float radius, float start, float end,
                                             int32_t steps)
{
  GRPSPLINE* contour = new (std::nothrow) GRPSPLINE();
  if (!contour)
    return nullptr;
  const float toRadians = 3.141592f / 180.0f;
  AppendLine(contour, centre.x, centre.y);
  AppendLine(contour, centre.x + radius * sinf(start * toRadians), centre.y + radius * cosf(start * toRadians));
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
  contour->AddPoint(GRPANCHORPOINT_LINE, GRPPOINT(p1.x, p1.y, 1.0f));
  contour->AddPoint(GRPANCHORPOINT_LINE, GRPPOINT(p2.x, p2.y, 1.0f));
  return contour;
}

GRPELEMENT* GRPOBJECTBUILDER::CreateElementFromArrays(int32_t count, const float* positions, const float* normals,
                                                      const float* textureCoordinates)
{
  GRPELEMENT* element = CreateElementWithMesh();
  if (!element)
    return nullptr;
  if (!element->GetMesh() ||
      !element->GetMesh()->SetVertexArrays(count, positions, normals, textureCoordinates))
  {
    delete element;
    return nullptr;
  }
  element->SetProgram(GRPSHADERPROGRAM::GetCurrent());
  return element;
}

GRPELEMENT* GRPOBJECTBUILDER::CreateEllipseElement(const GRPPOINT& centre, float radius, float aspect,
                                                   int32_t count)
{
  if (count < 1)
    return nullptr;
  std::vector<float> positions, normals, texture;
  double step = 360.0 / count, angle = 0.0;
  for (int32_t i = 0; i <= count; i++, angle += step)
  {
    double a = angle * 0.017453288659453392;
    float s = (float)sin(a), c = (float)cos(a);
    positions.insert(positions.end(), {radius * aspect * (centre.x + s), radius * (centre.y + c), centre.z});
    normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
    texture.insert(texture.end(), {(1.0f - s) / 2.0f, (c + 1.0f) / 2.0f, 0.0f});
  }
  GRPELEMENT* element = CreateElementWithMesh();
  if (!element || !element->GetMesh() ||
      !element->GetMesh()->SetVertexArrays(count + 1, positions.data(), normals.data(), texture.data()))
  {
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
  const float texture[6] = {0, 0, 0, 1, 0, 0};
  return CreateElementFromArrays(2, positions, normals, texture);
}

GRPELEMENT* GRPOBJECTBUILDER::CreateQuadraticCurveElement(const GRPPOINT& start, const GRPPOINT& end,
                                                          const GRPPOINT& control, int32_t count)
{
  if (count < 1)
    return nullptr;
  std::vector<float> positions, normals, texture;
  float dt = 1.0f / (float)count, t = 0.0f;
  for (int32_t i = 0; i <= count; i++, t += dt)
  {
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
    if (r->type == GRPANCHORPOINT_ANCHOR && c + 2 < n && contour->Get(c + 1)->type == GRPANCHORPOINT_ANCHOR &&
        contour->Get(c + 2)->type == GRPANCHORPOINT_CONTROL)
    {
      GRPSPLINE* curve =
          GRPOBJECTBUILDER::CreateQuadraticCurve(r->point, contour->Get(c + 1)->point, contour->Get(c + 2)->point, 3);
      for (uint32_t i = 0; curve && i < curve->GetCount(); i++)
        out.push_back(curve->Get(i)->point);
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
  GRPAABB box;
  box.min = GRPPOINT(0, 0, 0);
  box.max = GRPPOINT(0, 0, 0);
  for (uint32_t s = 0; s < shape->size; s++)
  {
    for (uint32_t i = 0; i < shape->data[s]->GetCount(); i++)
    {
      const GRPANCHORPOINT* r = shape->data[s]->Get(i);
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
  GRPELEMENT* element = CreateOutlineElement(copy->data[copy->size - 1], OutlineBounds(copy));
  if (element)
    element->SetColor(GRPCOLOR());
  delete copy;
  return element;
}
