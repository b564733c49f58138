/*
 * Turns faces or plain arrays into the interleaved vertex records and indices that are drawn, and
 * owns them together with the GL buffer names. SetPlane goes through SetFaces, and both SetFaces
 * and CreateFromArrays end in BuildVertexArrays, while SetVertexArrays, CopyArrays and WeldRecords
 * replace the arrays directly. Those three mark the mesh as not uploaded once the new arrays are
 * in place. A change of the upload flag or the vertex buffer name is passed on to the draw lists
 * through the mesh's entry chain. Live meshes are also listed in one shared set, entered by the
 * constructor and left by the destructor.
 */
#include "graphics/grpmesh.h"

#include <atomic>
#include <cstring> // memcpy
#include <mutex>
#include <new> // std::nothrow
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/kliveset.h"
#include "foundation/kprefetch.h"
#include "graphics/grpgl.h"
#include "graphics/grpmeshrecords.h"
#include "graphics/grppassdrawlist.h"
#include "graphics/grpprofiler.h"

//----------------------------------------------------------------- mesh set

namespace
{
// Meshes are made and destroyed on the main thread and the loader thread.
// The set outlives every mesh: it is never destroyed, so meshes that die
// during static destruction still find it.
struct MESHSET
{
  KLIVESET<GRPMESH> meshes; // listed by identity
  // Counted up in the constructor and not down in the destructor, unlike the live count; atomic
  // because two threads make meshes.
  std::atomic<uint32_t> created{0};
};

MESHSET& GetMeshSet()
{
  // Made at the first call; C++ lets one thread run the initialiser while others wait for it.
  static MESHSET* set = new MESHSET();
  return *set;
}

// Largest element count the allocators accept (bytes stay within int32
// arithmetic of the GL upload).
const int64_t MAXIMUM_RECORDS = INT32_MAX / GRPMESH_VERTEX_BYTES;
// At four bytes an index this is 536,870,911 entries; a record of 232 bytes allows 9,256,395
// records.
const int64_t MAXIMUM_INDICES = INT32_MAX / 4;
} // namespace

std::string GRPMESH::ListMeshes()
{
  MESHSET& set = GetMeshSet();
  // Held until the text is complete, not just while the list is sorted, because the loop reads
  // each mesh through its pointer.
  std::lock_guard<std::mutex> hold(set.meshes.GetLock());
  std::vector<const GRPMESH*> sorted = set.meshes.Sorted();
  std::string text = "\n";
  uint32_t number = 0;
  for (const GRPMESH* mesh : sorted)
  {
    text += std::to_string(number++) + " " + const_cast<GRPMESH*>(mesh)->GetName()->ConvertToStdString() + " " +
            std::to_string((uintptr_t)mesh) + " " + std::to_string(mesh->indexBuffer) + " " +
            std::to_string(mesh->vertexBuffer) + "\n";
  }
  return text;
}

uint32_t GRPMESH::GetLiveCount()
{
  return GetMeshSet().meshes.Count();
}

uint32_t GRPMESH::GetCreatedCount()
{
  return GetMeshSet().created;
}

//----------------------------------------------------------------- life

GRPMESH::GRPMESH() : boundingBox(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f)
{
  type = GRPMESH_NAMED_TYPE;
  MESHSET& set = GetMeshSet();
  // setPlace remembers the mesh's place in the set, and the destructor hands it back to leave.
  set.meshes.Enter(this, &setPlace);
  set.created++;
  GRPPROFILER::meshesMade.fetch_add(1, std::memory_order_relaxed);
}

GRPMESH::~GRPMESH()
{
  // The order matters: the mesh leaves the set before anything is torn down, so that a listing
  // does not meet it half released, and the draw lists hear of its end before its buffers and
  // arrays go.
  GetMeshSet().meshes.Leave(&setPlace);
  GRPPASSDRAWLIST::MeshGone(drawEntries);
  ReleaseGL();
  ReleaseFaces();
  ReleaseArrays();
}

void GRPMESH::Clear()
{
  ReleaseGL();
  ReleaseFaces();
  ReleaseArrays();
}

void GRPMESH::SetUploaded(bool value)
{
  // The new value is stored before the report, and setting the same value again reports nothing.
  bool changed = value != uploaded;
  uploaded = value;
  if (changed)
    GRPPASSDRAWLIST::MeshChanged(drawEntries);
}

void GRPMESH::SetVertexBuffer(uint32_t name)
{
  bool changed = name != vertexBuffer;
  vertexBuffer = name;
  if (changed)
    GRPPASSDRAWLIST::MeshChanged(drawEntries);
}

void GRPMESH::ReleaseGL()
{
  // Only a mesh that was uploaded (on the thread that owns the GL context)
  // touches GL: meshes that never had buffers die on the loader thread too.
  if (indexBuffer || vertexBuffer)
  {
    if (indexBuffer)
      GRPGL::DeleteBuffer(&indexBuffer);
    if (vertexBuffer)
      GRPGL::DeleteBuffer(&vertexBuffer);
    // The next bind of any buffer reaches GL again.
    GRPGL::ForgetBufferBindings();
  }
  // The vertex buffer name and the flag go through their setters, which tell the draw lists of a
  // change; the index buffer name has no such report.
  indexBuffer = 0;
  SetVertexBuffer(0);
  SetUploaded(false);
}

void GRPMESH::ReleaseFaces()
{
  // Faces of the blocks die with them; the others one by one.
  for (uint32_t i = 0; i < faces.size; i++)
    if (blocks.Owns(faces.data[i]))
      faces.data[i] = nullptr;
  // Block faces were set to null above, as they are no heap objects of their own and must not be
  // deleted singly. The blocks are released last, because Owns had to recognise their faces first.
  faces.DeleteContents();
  blocks.Release();
}

void GRPMESH::FreeArrays()
{
  delete[] vertices;
  vertices = nullptr;
  delete[] indices;
  indices = nullptr;
}

void GRPMESH::ReleaseArrays()
{
  FreeArrays();
  vertexCount = indexCount = 0;
}

float* GRPMESH::AllocateVertices(int64_t count, bool zeroed)
{
  // Zero, negative and oversized counts all give null, which callers treat like refused memory.
  // The limit is tested before the multiplication, so the size cannot overflow: 3 records ask for
  // 174 floats.
  if (count <= 0 || count > MAXIMUM_RECORDS)
    return nullptr;
  size_t floats = (size_t)count * GRPMESH_VERTEX_FLOATS;
  return zeroed ? new (std::nothrow) float[floats]() : new (std::nothrow) float[floats];
}

int32_t* GRPMESH::AllocateIndices(int64_t count)
{
  // Every caller writes each entry.
  if (count <= 0 || count > MAXIMUM_INDICES)
    return nullptr;
  return new (std::nothrow) int32_t[(size_t)count];
}

// Frees the old array unless the same pointer is handed back. The count and the upload flag stay
// as they were, so a caller that changes the contents sets both itself, as CopyArrays does.
void GRPMESH::SetVertexData(float* data)
{
  if (data != vertices)
    delete[] vertices;
  vertices = data;
}

void GRPMESH::SetIndexData(int32_t* data)
{
  if (data != indices)
    delete[] indices;
  indices = data;
}

// Tests both ends of the range against the current vertexCount, so the count must already match
// the array. WeldRecords relies on this check before it uses indices as subscripts.
bool GRPMESH::IndicesNameVertices() const
{
  if (!indices || indexCount <= 0)
    return false;
  for (int32_t i = 0; i < indexCount; i++)
    if (indices[i] < 0 || indices[i] >= vertexCount)
      return false;
  return true;
}

//----------------------------------------------------------------- building

bool GRPMESH::WeldRecords()
{
  if (!vertices || !IndicesNameVertices())
    return false;
  try
  {
    // By its bytes: the place of each record's first use among the kept.
    std::unordered_map<std::string_view, int32_t> kept((size_t)vertexCount);
    // For each old record, its place among the kept ones, or -1 while no index has named it; a
    // record is thus hashed once however often it is used.
    std::vector<int32_t> place((size_t)vertexCount, -1);
    std::vector<int32_t> order; // the records kept, in the order first named
    for (int32_t i = 0; i < indexCount; i++)
    {
      int32_t& at = place[(size_t)indices[i]];
      if (at < 0)
      {
        std::string_view bytes((const char*)(vertices + (size_t)indices[i] * GRPMESH_VERTEX_FLOATS),
                               GRPMESH_VERTEX_BYTES);
        // When the bytes are already known, emplace returns the earlier place; otherwise the new
        // place equals order.size() and the record is appended. If record 2 equals record 0, the
        // indices 0, 1, 2, 2 give order 0, 1 and become 0, 1, 0, 0, with two records left. Records
        // that no index names are dropped. Since bytes are compared, 0.0 and -0.0 stay apart.
        at = kept.emplace(bytes, (int32_t)order.size()).first->second;
        if (at == (int32_t)order.size())
          order.push_back(indices[i]);
      }
    }
    float* welded = AllocateVertices((int64_t)order.size(), false);
    if (!welded)
      return false;
    for (size_t k = 0; k < order.size(); k++)
      memcpy(welded + k * GRPMESH_VERTEX_FLOATS, vertices + (size_t)order[k] * GRPMESH_VERTEX_FLOATS,
             GRPMESH_VERTEX_BYTES);
    // The mesh is changed only from here on, when nothing more can be refused; a failure above
    // leaves the indices and records as they were.
    for (int32_t i = 0; i < indexCount; i++)
      indices[i] = place[(size_t)indices[i]];
    SetVertexData(welded);
    vertexCount = (int32_t)order.size();
  }
  catch (const std::bad_alloc&)
  {
    return false;
  }
  SetUploaded(false);
  return true;
}

bool GRPMESH::SetFaces(const KVECTOR<GRPFACE*>& source)
{
  // Copies first: the source may be this mesh's own face list.
  // Room for every copy is had first, so that none is made without a place.
  KVECTOR<GRPFACE*> copies;
  copies.Reserve(source.size);
  try
  {
    // Walking backwards reverses the list: faces a, b, c are stored as copies of c, b, a. Null
    // entries are skipped.
    for (uint32_t i = source.size; i-- > 0;)
      if (source.data[i])
        copies.Add(new GRPFACE(*source.data[i]));
  }
  catch (...)
  {
    // The mesh's own faces have not been touched yet, so dropping the copies is all the undoing
    // needed.
    copies.DeleteContents();
    throw;
  }
  // The copies' list becomes this mesh's: nothing asked for past here.
  ReleaseFaces();
  faces.Swap(copies);
  BuildVertexArrays();
  return true;
}

namespace
{
// One face of a fixed shape: three corners (position, texture point) and
// the normal of all three.
struct FACEROW
{
  float corners[3][5];
  float normal[3];
};

// Front faces, then back faces, of the three plane orientations.
const FACEROW planeXY[4] = {
  {{{-1, 1, 0, 0, 1}, {-1, -1, 0, 0, 0}, {1, 1, 0, 1, 1}}, {0, 0, 1}},
  {{{1, 1, 0, 1, 1}, {-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}}, {0, 0, 1}},
  {{{-1, 1, 0, 1, 1}, {1, 1, 0, 0, 1}, {-1, -1, 0, 1, 0}}, {0, 0, -1}},
  {{{1, 1, 0, 0, 1}, {1, -1, 0, 0, 0}, {-1, -1, 0, 1, 0}}, {0, 0, -1}},
};
// As in the other two tables, corners run counter-clockwise seen from the side the normal points
// to. The back rows mirror u so that the picture reads the right way round from behind: the corner
// y = 1, z = 1 has u 1 in front and 0 at the back.
const FACEROW planeYZ[4] = {
  {{{0, 1, 1, 1, 1}, {0, 1, -1, 0, 1}, {0, -1, -1, 0, 0}}, {-1, 0, 0}},
  {{{0, 1, 1, 1, 1}, {0, -1, -1, 0, 0}, {0, -1, 1, 1, 0}}, {-1, 0, 0}},
  {{{0, 1, 1, 0, 1}, {0, -1, -1, 1, 0}, {0, 1, -1, 1, 1}}, {1, 0, 0}},
  {{{0, 1, 1, 0, 1}, {0, -1, 1, 0, 0}, {0, -1, -1, 1, 0}}, {1, 0, 0}},
};
const FACEROW planeXZ[4] = {
  {{{-1, 0, 1, 0, 0}, {1, 0, 1, 1, 0}, {-1, 0, -1, 0, 1}}, {0, 1, 0}},
  {{{1, 0, 1, 1, 0}, {1, 0, -1, 1, 1}, {-1, 0, -1, 0, 1}}, {0, 1, 0}},
  {{{-1, 0, -1, 1, 1}, {1, 0, -1, 0, 1}, {-1, 0, 1, 1, 0}}, {0, -1, 0}},
  {{{1, 0, 1, 0, 0}, {-1, 0, 1, 1, 0}, {1, 0, -1, 0, 1}}, {0, -1, 0}},
};

GRPFACE* MakeFace(const FACEROW& row)
{
  GRPFACE* face = new (std::nothrow) GRPFACE();
  if (!face)
    return nullptr;
  for (int c = 0; c < 3; c++)
  {
    const float* corner = row.corners[c];
    face->AddVertex(new (std::nothrow) GRPPOINT(corner[0], corner[1], corner[2]));
    face->SetTextureCoordinate(c, new (std::nothrow) GRPPOINT(corner[3], corner[4], 0.0f));
    face->SetVertexNormal(c, new (std::nothrow) GRPPOINT(row.normal[0], row.normal[1], row.normal[2]));
  }
  face->SetNormal(GRPVECTOR(row.normal[0], row.normal[1], row.normal[2]));
  return face;
}
} // namespace

bool GRPMESH::SetPlane(int32_t type, bool backSide)
{
  // The parameter hides the member of the same name, which the constructor sets to the mesh's
  // named type.
  const FACEROW* rows = type == GRPOBJECTBUILDER_PLANE_XY ? planeXY
                        : type == GRPOBJECTBUILDER_PLANE_YZ ? planeYZ
                                                            : planeXZ;
  KVECTOR<GRPFACE*> made;
  // Rows 0 and 1 are the front and rows 2 and 3 the back, so the count alone picks the sides.
  // SetFaces reverses them, so a one-sided plane lists row 1 before row 0.
  int count = backSide ? 4 : 2;
  for (int i = 0; i < count; i++)
  {
    GRPFACE* face = MakeFace(rows[i]);
    if (face)
      made.Add(face);
  }
  bool done = SetFaces(made);
  // SetFaces made copies of its own, so these faces are still owned here.
  made.DeleteContents();
  return done;
}

bool GRPMESH::BuildVertexArrays()
{
  if (!faces.size)
    return false;
  // From here the old arrays are gone: if Reserve is refused, the mesh keeps its faces but has no
  // arrays and both counts are 0.
  ReleaseArrays();
  GRPMESHRECORDS records;
  if (!records.Reserve(faces.size))
    return false;
  for (uint32_t f = 0; f < faces.size; f++)
    records.Write(faces.data[f]);
  return records.Give(*this);
}

bool GRPMESH::BuildWithIndexedTextureCoordinates()
{
  if (!BuildVertexArrays())
    return false;
  for (uint32_t f = 0; f < faces.size; f++)
  {
    const GRPFACE* face = faces.data[f];
    for (int k = 0; face && k < GRPFACE::CORNERS; k++)
    {
      const GRPPOINT* uv = face->GetTextureCoordinate(k);
      // The record written is the one the index names, which need not be this corner's own. When
      // several corners name the same record, the last one visited wins.
      int32_t target = face->GetCornerIndex(k);
      // A corner index outside the records names no vertex of this mesh.
      if (!uv || target < 0 || target >= vertexCount)
        continue;
      float* record = vertices + (size_t)target * GRPMESH_VERTEX_FLOATS;
      record[GRPMESH_VERTEX_TEXCOORD] = uv->x;
      record[GRPMESH_VERTEX_TEXCOORD + 1] = uv->y;
    }
  }
  SetUploaded(false);
  return true;
}

bool GRPMESH::SetVertexArrays(int32_t count, const float* positions, const float* normals,
                              const float* textureCoordinates)
{
  if (count <= 0 || !positions)
    return false;
  // Zeroed because the loop fills just the position and the parts supplied; a missing normal or
  // texture array leaves zeros there.
  float* records = AllocateVertices(count, true);
  // A null order stands for either allocation failing, and delete[] accepts null records. The old
  // arrays are still in place at that point, so a failure changes nothing.
  int32_t* order = records ? AllocateIndices(count) : nullptr;
  if (!order)
  {
    delete[] records;
    return false;
  }
  for (int32_t v = 0; v < count; v++)
  {
    float* record = records + (size_t)v * GRPMESH_VERTEX_FLOATS;
    memcpy(record + GRPMESH_VERTEX_POSITION, positions + 3 * (size_t)v, 3 * sizeof(float));
    if (normals)
      memcpy(record + GRPMESH_VERTEX_NORMAL, normals + 3 * (size_t)v, 3 * sizeof(float));
    // The source steps by three floats but two are copied: vertex 2 reads floats 6 and 7 and skips
    // 8.
    if (textureCoordinates)
      memcpy(record + GRPMESH_VERTEX_TEXCOORD, textureCoordinates + 3 * (size_t)v, 2 * sizeof(float));
    order[v] = v;
  }
  SetVertexData(records);
  SetIndexData(order);
  vertexCount = indexCount = count;
  SetUploaded(false);
  return true;
}

// Both copies are finished before the setters free the old arrays, so the sources may be this
// mesh's own arrays. The indices are copied without a range check; IndicesNameVertices can be
// asked afterwards.
bool GRPMESH::CopyArrays(int32_t newVertexCount, const float* source, int32_t newIndexCount,
                         const int32_t* sourceIndices)
{
  if (newVertexCount <= 0 || newIndexCount <= 0 || !source || !sourceIndices)
    return false;
  float* records = AllocateVertices(newVertexCount, false);
  int32_t* order = records ? AllocateIndices(newIndexCount) : nullptr;
  if (!order)
  {
    delete[] records;
    return false;
  }
  memcpy(records, source, (size_t)newVertexCount * GRPMESH_VERTEX_BYTES);
  memcpy(order, sourceIndices, (size_t)newIndexCount * sizeof(int32_t));
  SetVertexData(records);
  SetIndexData(order);
  vertexCount = newVertexCount;
  indexCount = newIndexCount;
  SetUploaded(false);
  return true;
}

bool GRPMESH::CreateFromArrays(const KVECTOR<float>* positions, const KVECTOR<float>* normals,
                               const KVECTOR<int32_t>* triples)
{
  if (!positions || !normals || !positions->size || !normals->size)
    return false;
  uint32_t pointCount = positions->size / 3;
  uint32_t normalCount = normals->size / 3;
  // A last, incomplete triple still makes a face: 7 indices give 3 faces, and the empty slots 7
  // and 8 fall back to index 0. That index is valid because empty positions or normals are refused
  // below.
  uint32_t faceCount = triples ? triples->size / 3 + (triples->size % 3 ? 1 : 0) : 0;
  // Every index must name a position and a normal.
  for (uint32_t i = 0; triples && i < triples->size; i++)
  {
    // The whole list is checked before ReleaseFaces, so a bad index leaves the present faces and
    // arrays untouched.
    int32_t index = triples->data[i];
    if (index < 0 || (uint32_t)index >= pointCount || (uint32_t)index >= normalCount)
      return false;
  }
  if (!faceCount || !pointCount || !normalCount)
    return false;
  ReleaseFaces();
  faces.Resize(faceCount);
  for (uint32_t f = 0; f < faceCount; f++)
  {
    GRPFACE* face = new GRPFACE();
    for (int k = 0; k < GRPFACE::CORNERS; k++)
    {
      uint32_t slot = f * 3 + k;
      int32_t index = slot < triples->size ? triples->data[slot] : 0;
      const float* p = positions->data + 3 * (size_t)index;
      const float* n = normals->data + 3 * (size_t)index;
      // The index itself travels in the pointer argument as a number; it is no address and must
      // not be followed.
      void* number = (void*)(intptr_t)index;
      face->AddVertex(new GRPPOINT(p[0], p[1], p[2], number));
      face->SetVertexNormal(k, new GRPPOINT(n[0], n[1], n[2], number));
      face->SetTextureCoordinate(k, new GRPPOINT(0.0f, 0.0f, 0.0f));
      face->SetCornerIndex(k, index);
    }
    faces.Add(face);
  }
  return BuildVertexArrays();
}

void GRPMESH::SmoothNormals()
{
  if (!vertices || vertexCount <= 0)
    return;
  // Zero-filled, one count per vertex of the faces that add to it. When memory is refused, the
  // normals stay as they are.
  int32_t* counts = new (std::nothrow) int32_t[(size_t)vertexCount]();
  if (!counts)
    return;
  for (uint32_t f = 0; f < faces.size; f++)
  {
    const GRPFACE* face = faces.data[f];
    if (!face)
      continue;
    for (int k = 0; k < GRPFACE::CORNERS; k++)
    {
      int32_t i = face->GetCornerIndex(k);
      // A face that names a vertex twice adds its normal once.
      bool repeated = false;
      // Looks back at the face's earlier corners: with corner indices 4, 4, 7, the second 4 is
      // passed over, so vertices 4 and 7 each get the normal once.
      for (int j = 0; j < k; j++)
        repeated = repeated || face->GetCornerIndex(j) == i;
      if (repeated || i < 0 || i >= vertexCount)
        continue;
      float* normal = vertices + (size_t)i * GRPMESH_VERTEX_FLOATS + GRPMESH_VERTEX_NORMAL;
      normal[0] += face->GetNormal().x;
      normal[1] += face->GetNormal().y;
      normal[2] += face->GetNormal().z;
      counts[i]++;
    }
  }
  for (int32_t i = 0; i < vertexCount; i++)
  {
    // A vertex that no face names keeps its normal, and a division by zero is avoided.
    if (!counts[i])
      continue;
    float* normal = vertices + (size_t)i * GRPMESH_VERTEX_FLOATS + GRPMESH_VERTEX_NORMAL;
    for (int c = 0; c < 3; c++)
      normal[c] /= (float)counts[i];
  }
  delete[] counts;
}

bool GRPMESH::ComputeBounds(GRPAABB& box) const
{
  if (!vertices || vertexCount <= 0)
    return false;
  float lo[3], hi[3];
  // Starting from vertex 0 rather than from zero keeps the origin out of a box that does not
  // contain it; the loop below therefore stops at vertex 1.
  for (int c = 0; c < 3; c++)
    lo[c] = hi[c] = vertices[GRPMESH_VERTEX_POSITION + c];
  for (int32_t v = vertexCount - 1; v >= 1; v--)
  {
    const float* p = vertices + (size_t)v * GRPMESH_VERTEX_FLOATS + GRPMESH_VERTEX_POSITION;
    for (int c = 0; c < 3; c++)
    {
      // One branch is enough, since lo never exceeds hi: a value above hi cannot also be below lo.
      // For x values 2, 5 and -1 the result is lo -1, hi 5 and size 6.
      if (p[c] > hi[c])
        hi[c] = p[c];
      else if (p[c] < lo[c])
        lo[c] = p[c];
    }
  }
  box.min.x = lo[0];
  box.min.y = lo[1];
  box.min.z = lo[2];
  box.max.x = hi[0];
  box.max.y = hi[1];
  box.max.z = hi[2];
  box.size[0] = hi[0] - lo[0];
  box.size[1] = hi[1] - lo[1];
  box.size[2] = hi[2] - lo[2];
  return true;
}

void GRPMESH::PrefetchForPass() const
{
  // Both fields are asked for, as they may lie on different cache lines.
  KPREFETCH::Line(&uploaded);
  KPREFETCH::Line(&drawEntries);
}
