/*
 * Raises the side walls of a contour, without caps. Build bridges the holes, takes the first
 * resulting contour and stacks rings of points from z = 0 to depth; AddWall turns each edge of a
 * ring into two triangles. Normals are flat per wall, or come from EdgeNormal when smoothNormals
 * is set.
 */
#include "geometry/grpobjectbuilderalgorithmextrude.h"

#include <new> // std::nothrow
#include <vector>

#include "geometry/grpshape.h"
#include "graphics/grpface.h"
#include "graphics/grpmesh.h"

namespace
{
GRPPOINT* CopyOf(const GRPPOINT& p)
{
  return new (std::nothrow) GRPPOINT(p.x, p.y, p.z, p.data);
}

GRPPOINT* CopyOf(const GRPVECTOR& v)
{
  return new (std::nothrow) GRPPOINT(v.x, v.y, v.z);
}

GRPFACE* NewFace(const GRPPOINT& a, const GRPPOINT& b, const GRPPOINT& c)
{
  GRPFACE* face = new (std::nothrow) GRPFACE();
  if (!face)
    return nullptr;
  const GRPPOINT* corners[3] = {&a, &b, &c};
  for (int k = 0; k < 3; k++)
  {
    // Each corner gets its own heap copy, because Build overwrites its ring points for the next
    // layer and drops them on return.
    face->AddVertex(CopyOf(*corners[k]));
    face->SetCornerIndex(k, GRPANCHORPOINT::IndexOf(*corners[k]));
  }
  return face;
}
} // namespace

GRPELEMENT* GRPOBJECTBUILDERALGORITHMEXTRUDE::CreateElement(GRPSHAPE* shape)
{
  return WrapMesh(Build(shape));
}

GRPPOINT* GRPOBJECTBUILDERALGORITHMEXTRUDE::EdgeNormal(const GRPPOINT& a, const GRPPOINT& b) const
{
  // The edge direction turned a quarter left: (0, 0) to (2, 0) gives (0, 2), normalized to (0, 1),
  // or (0, -1) when flipped.
  GRPVECTOR n(-(b.y - a.y), b.x - a.x, 0.0f);
  if (flipNormals)
  {
    n.x = -n.x;
    n.y = -n.y;
  }
  n.Normalize();
  return CopyOf(n);
}

void GRPOBJECTBUILDERALGORITHMEXTRUDE::AddWall(GRPMESH* mesh, const GRPPOINT& a, const GRPPOINT& b,
                                               const GRPPOINT& c, const GRPPOINT& d, const GRPPOINT& following)
{
  GRPFACE* first = NewFace(a, b, d);
  GRPFACE* second = NewFace(b, c, d);
  if (first)
    first->ComputeNormal();
  GRPVECTOR faceNormal = first ? first->GetNormal() : GRPVECTOR();
  if (second)
    second->SetNormal(faceNormal);
  GRPFACE* faces[2] = {first, second};
  for (GRPFACE* face : faces)
  {
    if (!face)
      continue;
    for (int k = 0; k < 3; k++)
    {
      if (!smoothNormals)
        face->SetVertexNormal(k, CopyOf(faceNormal));
      if (k < 2)
        face->SetTextureCoordinate(k, new (std::nothrow) GRPPOINT());
    }
  }
  // A corner takes the normal of the edge starting at it: a and d use a to b, b and c use b to
  // following. The next wall starts at b and computes the same normal there, so the shading has no
  // seam.
  if (smoothNormals)
  {
    if (first)
    {
      first->SetVertexNormal(0, EdgeNormal(a, b));
      first->SetVertexNormal(1, EdgeNormal(b, following));
      first->SetVertexNormal(2, EdgeNormal(a, b));
    }
    if (second)
    {
      second->SetVertexNormal(0, EdgeNormal(b, following));
      second->SetVertexNormal(1, EdgeNormal(b, following));
      second->SetVertexNormal(2, EdgeNormal(a, b));
    }
  }
  for (GRPFACE* face : faces)
    if (face)
      mesh->GetFaces()->Add(face);
}

GRPMESH* GRPOBJECTBUILDERALGORITHMEXTRUDE::Build(GRPSHAPE* shape)
{
  if (!builder || !shape)
    return nullptr;
  GRPMESH* mesh = NewMesh();
  if (!mesh)
    return nullptr;
  GRPSHAPE* bridged = builder->MergeHoles(shape);
  GRPSPLINE* contour = bridged && bridged->size ? bridged->data[0] : nullptr;
  int32_t n = contour ? (int32_t)contour->GetCount() : 0;
  pointCount = n;
  int32_t rings = layers > 0 ? layers : 0;
  if (n > 1 && rings > 0)
    mesh->GetFaces()->Resize((uint32_t)(2 * n * rings));
  // Depth may be negative: -6 over 3 layers steps by -2. Without layers no wall is added.
  float dz = rings ? depth / (float)rings : 0.0f;
  std::vector<GRPPOINT> bottom((size_t)n), top((size_t)n);
  for (int32_t i = 0; i < rings; i++)
  {
    float z0 = (float)i * dz, z1 = z0 + dz;
    for (int32_t k = 0; k < n; k++)
    {
      const GRPPOINT& p = contour->Get((uint32_t)k)->point;
      bottom[(size_t)k] = GRPPOINT(p.x, p.y, z0);
      top[(size_t)k] = GRPPOINT(p.x, p.y, z1);
      // A layer's top indices equal the next layer's bottom indices: with n = 5, point 2 of layer
      // 1 has 7 below and 12 above, and layer 2 starts it at 12.
      GRPANCHORPOINT::SetIndex(bottom[(size_t)k], n * i + k);
      GRPANCHORPOINT::SetIndex(top[(size_t)k], n * (i + 1) + k);
    }
    // The last record repeats the first: the edge after the last one runs
    // from record 0 (= n - 1) to record 1.
    for (int32_t k = 0; k + 1 < n; k++)
    {
      int32_t after = k + 2 < n ? k + 2 : 1;
      AddWall(mesh, bottom[(size_t)k], bottom[(size_t)k + 1], top[(size_t)k + 1], top[(size_t)k],
              bottom[(size_t)after]);
    }
  }
  delete bridged;
  return mesh;
}
