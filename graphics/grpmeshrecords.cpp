/*
 * Builds a mesh's vertex records and index array one face at a time. Reserve must come first,
 * since Write drops faces it has no room for; Give then passes both arrays to a mesh and leaves
 * the writer empty. Both arrays share the same counts, kept in records (corners), not in faces or
 * floats.
 */
#include "graphics/grpmeshrecords.h"

#include "graphics/grpface.h"
#include "graphics/grpmesh.h"
#include "platform/os/osmemory.h"

namespace
{
// The point's x, y, z; 0, 0, 0 without a point.
void WriteTriple(float* target, const GRPPOINT* point)
{
  target[0] = point ? point->x : 0.0f;
  target[1] = point ? point->y : 0.0f;
  target[2] = point ? point->z : 0.0f;
}

// One corner's record, every float written once.
void WriteRecord(float* record, const GRPFACE* face, int k)
{
  WriteTriple(record + GRPMESH_VERTEX_POSITION, face ? face->GetPosition(k) : nullptr);
  WriteTriple(record + GRPMESH_VERTEX_NORMAL, face ? face->GetVertexNormal(k) : nullptr);
  WriteTriple(record + GRPMESH_VERTEX_BINORMAL, face ? face->GetPoint(GRPFACE_KIND_BINORMAL, k) : nullptr);
  WriteTriple(record + GRPMESH_VERTEX_TANGENT, face ? face->GetPoint(GRPFACE_KIND_TANGENT, k) : nullptr);
  const GRPPOINT* uv = face ? face->GetTextureCoordinate(k) : nullptr;
  record[GRPMESH_VERTEX_TEXCOORD] = uv ? uv->x : 0.0f;
  record[GRPMESH_VERTEX_TEXCOORD + 1] = uv ? uv->y : 0.0f;
  // The arrays come uncleared, so the remaining floats of the record have to be zeroed here.
  for (int i = GRPMESH_VERTEX_BONEINDICES; i < GRPMESH_VERTEX_FLOATS; i++)
    record[i] = 0.0f;
}
} // namespace

GRPMESHRECORDS::~GRPMESHRECORDS()
{
  Release();
}

void GRPMESHRECORDS::Release()
{
  delete[] vertices;
  delete[] indices;
  vertices = nullptr;
  indices = nullptr;
  capacity = written = ready = 0;
}

bool GRPMESHRECORDS::Reserve(int64_t faces)
{
  Release();
  // The upper bound keeps the product below from overflowing int64_t.
  if (faces <= 0 || faces > INT64_MAX / GRPFACE::CORNERS)
    return false;
  int64_t count = faces * GRPFACE::CORNERS;
  indices = GRPMESH::AllocateIndices(count);
  vertices = indices ? GRPMESH::AllocateVertices(count, false) : nullptr;
  if (!vertices)
  {
    // Frees the indices when only the vertices were refused.
    Release();
    return false;
  }
  capacity = count;
  return true;
}

void GRPMESHRECORDS::Prefault()
{
  // The indices of the same records with them.
  size_t end = OSMEMORY::PrefaultAhead(vertices, GRPMESH_VERTEX_BYTES, (size_t)ready, (size_t)capacity);
  // The vertex array decides how far the stretch reaches; the indices follow to the same record,
  // so one ready count serves both.
  OSMEMORY::Prefault(indices + ready, (end - (size_t)ready) * sizeof(int32_t));
  ready = (int64_t)end;
}

void GRPMESHRECORDS::Write(const GRPFACE* face)
{
  // A face is written whole or not at all, which keeps written a multiple of the corner count.
  if (capacity - written < GRPFACE::CORNERS)
    return;
  if (written + GRPFACE::CORNERS > ready)
    Prefault();
  for (int k = 0; k < GRPFACE::CORNERS; k++, written++)
  {
    WriteRecord(vertices + (size_t)written * GRPMESH_VERTEX_FLOATS, face, k);
    // Corners are not shared between faces, so each index is its own record number: the second
    // face gets 3, 4, 5.
    indices[written] = (int32_t)written;
  }
}

bool GRPMESHRECORDS::Give(GRPMESH& mesh)
{
  if (!written)
    return false;
  mesh.SetVertexData(vertices);
  mesh.SetIndexData(indices);
  mesh.SetVertexCount((int32_t)written);
  mesh.SetIndexCount((int32_t)written);
  mesh.SetBuiltVertexCount((int32_t)written);
  // The mesh has the arrays now; without these nulls Release would delete them under it.
  vertices = nullptr;
  indices = nullptr;
  Release();
  return true;
}
