/*
 * Collects segments as pairs of points and turns them into an indexed line mesh on a new element.
 * The shape methods append points by value; List exposes them as the pointers that CreateElement
 * reads. Those pointers lead into the vector, so finish adding shapes before calling List and use
 * the result before adding more.
 */
#include "graphics/grpdebuglines.h"

#include <GL/glew.h>

#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpshaderlibrary.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

void GRPDEBUGLINES::Segment(const GRPPOINT& a, const GRPPOINT& b)
{
  // Points go in by twos: a single stray Add would shift the pairing of all later segments.
  points.push_back(a);
  points.push_back(b);
}

void GRPDEBUGLINES::AddBoxEdges(const GRPPOINT& lo, const GRPPOINT& hi)
{
  // Corner c has x from bit 0, y from bit 1, z from bit 2; an edge joins two
  // corners that differ in one bit.
  for (int c = 0; c < 8; c++)
    for (int bit = 1; bit < 8; bit <<= 1)
    {
      // Visits each edge only from the corner whose bit is clear, 12 of 24 cases. Corner 5 has
      // only bit 2 free and joins corner 7: (hi, lo, hi) to (hi, hi, hi).
      if (c & bit)
        continue;
      int d = c | bit;
      Add(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z);
      Add(d & 1 ? hi.x : lo.x, d & 2 ? hi.y : lo.y, d & 4 ? hi.z : lo.z);
    }
}

void GRPDEBUGLINES::AddLightShape()
{
  const GRPPOINT corners[4] = {GRPPOINT(-1, 0, 1), GRPPOINT(1, 0, 1), GRPPOINT(1, 0, -1), GRPPOINT(-1, 0, -1)};
  const GRPPOINT top(0, 1.5f, 0), bottom(0, -1.5f, 0);
  for (int i = 0; i < 4; i++)
    Segment(top, corners[i]);
  // The corners are in order around the square; the modulo joins corner 3 back to corner 0.
  for (int i = 0; i < 4; i++)
    Segment(corners[i], corners[(i + 1) % 4]);
  for (int i = 0; i < 4; i++)
    Segment(bottom, corners[i]);
}

void GRPDEBUGLINES::AddAxes(float half)
{
  Segment(GRPPOINT(-half, 0, 0), GRPPOINT(half, 0, 0));
  Segment(GRPPOINT(0, -half, 0), GRPPOINT(0, half, 0));
  Segment(GRPPOINT(0, 0, -half), GRPPOINT(0, 0, half));
}

void GRPDEBUGLINES::AddNormals(GRPMESH* mesh, float length)
{
  const float* data = mesh ? mesh->GetVertexData() : nullptr;
  for (int32_t i = 0; data && i < mesh->GetVertexCount(); i++)
  {
    const float* p = data + (size_t)i * GRPMESH_VERTEX_FLOATS + GRPMESH_VERTEX_POSITION;
    const float* n = data + (size_t)i * GRPMESH_VERTEX_FLOATS + GRPMESH_VERTEX_NORMAL;
    // The normal is used as stored, so length is exact only for unit normals: from (1, 0, 0) along
    // (0, 1, 0) with length 2 the end is (1, 2, 0).
    Segment(GRPPOINT(p[0], p[1], p[2]), GRPPOINT(p[0] + length * n[0], p[1] + length * n[1], p[2] + length * n[2]));
  }
}

void GRPDEBUGLINES::AddPolyline(const KVECTOR<GRPPOINT*>& from)
{
  // Writing i + 1 < size keeps an empty list from wrapping the unsigned size. Inner points are
  // stored twice, and a null point drops both segments touching it.
  for (uint32_t i = 0; i + 1 < from.size; i++)
    if (from.data[i] && from.data[i + 1])
      Segment(*from.data[i], *from.data[i + 1]);
}

const KVECTOR<GRPPOINT*>& GRPDEBUGLINES::List()
{
  // Rebuilt at each call, since growth of the vector may have moved the points.
  list.size = 0;
  for (GRPPOINT& point : points)
    list.Add(&point);
  return list;
}

GRPELEMENT* GRPDEBUGLINES::CreateElement(const KVECTOR<GRPPOINT*>& from, float scale, const char16_t* program,
                                         const GRPCOLOR& color)
{
  // Clears the lowest bit: 7 points give 6 vertices.
  uint32_t count = from.size & ~1u;
  std::vector<float> vertices((size_t)count * GRPMESH_VERTEX_FLOATS, 0.0f);
  std::vector<int32_t> indices(count);
  for (uint32_t i = 0; i < count; i++)
  {
    float* v = vertices.data() + (size_t)i * GRPMESH_VERTEX_FLOATS + GRPMESH_VERTEX_POSITION;
    const GRPPOINT* p = from.data[i];
    // A null point becomes the origin instead of being skipped, which keeps the pairs aligned.
    v[0] = p ? p->x * scale : 0.0f;
    v[1] = p ? p->y * scale : 0.0f;
    v[2] = p ? p->z * scale : 0.0f;
    indices[i] = (int32_t)i;
  }
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPMESH* mesh = factory ? factory->CreateMesh() : nullptr;
  if (!mesh)
    mesh = new GRPMESH();
  if (count)
    mesh->CopyArrays((int32_t)count, vertices.data(), (int32_t)count, indices.data());
  GRPELEMENT* element = factory ? factory->CreateElement() : nullptr;
  if (!element)
    element = new GRPELEMENT();
  // The element now owns the mesh and deletes it with itself, unless a sharer takes it over.
  element->SetMesh(mesh);
  element->SetRenderMode(GL_LINES);
  element->SetProgram(GRPSHADERLIBRARY::GetProgram(program));
  element->SetColor(color);
  return element;
}
