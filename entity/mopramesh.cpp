/*
 * Keeps indexed geometry in memory, uploads it when it is first bound and generates common shapes.
 * Shapes reach the mesh through SetData, which ends in AdoptStorage: new STORAGE is swapped in,
 * then counts, tangents and box are derived from it. Draw goes through Bind, and Bind calls Upload
 * while the storage is not marked uploaded. Copies of a mesh point to one STORAGE, so an upload or
 * release through one copy holds for the others, while draw mode, counts and box belong to each
 * copy.
 */
#include "entity/mopramesh.h"

// Sections:
//   shared storage
//   data: SetData, tangents, box
//   GPU side
//   the cache
//   generators

#include <cmath>
#include <cstring> // memcpy
#include <memory>  // unique_ptr
#include <vector>

#include <GL/glew.h>

#include "foundation/kformatter.h"
#include "foundation/klogsink.h"
#include "graphics/grpgl.h"
#include "graphics/grpprofiler.h"

namespace MOPRA
{
//---- shared storage

struct MESH::STORAGE
{
  std::vector<float> vertices;
  std::vector<uint32_t> indices;
  GRPGLVERTEXARRAY gl;
  bool uploaded = false;
  // The index buffer holds, after the indices, the quads as triangles.
  bool quadTriangles = false;

  STORAGE() = default;
  // Two copies would hold the same GL names and both destructors would delete them; meshes share
  // one STORAGE through a shared_ptr instead.
  STORAGE(const STORAGE&) = delete;
  STORAGE& operator=(const STORAGE&) = delete;
  // Runs when the last mesh sharing the storage lets go, so the context has to be current then if
  // GL objects still exist.
  ~STORAGE() { ReleaseGL(); }

  // The vertex array and both buffers; nothing when none was made.
  void ReleaseGL()
  {
    if (gl.vertexArray)
      GRPGL::DeleteVertexArray(gl.vertexArray);
    if (gl.vertexBuffer)
      GRPGL::DeleteBuffer(&gl.vertexBuffer);
    if (gl.indexBuffer)
      GRPGL::DeleteBuffer(&gl.indexBuffer);
    // With the names cleared, a second call does nothing, as when the destructor follows an
    // explicit release.
    gl = GRPGLVERTEXARRAY();
    uploaded = false;
    quadTriangles = false;
  }
};

// Made by Cache() on first use, so a mesh registered during static initialisation does not depend
// on construction order.
std::map<std::string, MESH*>* MESH::cache = nullptr;
std::vector<MESH*>* MESH::unnamed = nullptr;

namespace
{
// Float offsets in a vertex record.
const int POSITION = 0;
const int NORMAL = 3;
const int BINORMAL = 6;
const int TANGENT = 9;
const int TEXCOORD = 12;

// Attribute location, components, float offset: the colour on 7, the
// light-map coordinates (floats 26-27) on 8.
const int ATTRIBUTES[11][3] = {{0, 3, 0},  {1, 3, 3},  {2, 3, 6},  {3, 3, 9},  {4, 2, 12}, {5, 4, 14},
                               {6, 4, 18}, {7, 4, 22}, {8, 2, 26}, {9, 1, 28}, {10, 2, 29}};

const float PI = 3.14159265358979f;

// Quads a b c d (whole ones only) as the triangles a b c, a c d: the same
// turning, so the same faces are culled.
void AppendQuadTriangles(std::vector<uint32_t>& indices, size_t count)
{
  // Six more indices per whole quad: 8 indices need 8 + 2 * 6 = 20. With the room reserved,
  // push_back does not move the vector it is reading from.
  indices.reserve(count + count / 4 * 6);
  // An incomplete last quad is left out, and count is the size before appending, so the new
  // triangles are not read as quads. Quad 4 5 6 7 adds 4 5 6 4 6 7.
  for (size_t i = 0; i + 4 <= count; i += 4)
    for (size_t corner : {0, 1, 2, 0, 2, 3})
      indices.push_back(indices[i + corner]);
}

// One record with the fields a generator names; the rest 0.
struct RECORD
{
  // Has to stay the only member: Fill passes an array of RECORD as raw bytes, so sizeof(RECORD)
  // must equal VERTEX_BYTES.
  float f[MESH::VERTEX_FLOATS] = {};

  RECORD& Position(float x, float y, float z)
  {
    f[POSITION] = x;
    f[POSITION + 1] = y;
    f[POSITION + 2] = z;
    return *this;
  }
  RECORD& Normal(float x, float y, float z)
  {
    f[NORMAL] = x;
    f[NORMAL + 1] = y;
    f[NORMAL + 2] = z;
    return *this;
  }
  RECORD& UV(float u, float v)
  {
    f[TEXCOORD] = u;
    f[TEXCOORD + 1] = v;
    return *this;
  }
};

// Fills the mesh from generated records and indices.
MESH* Fill(MESH* mesh, const std::vector<RECORD>& records, const std::vector<uint32_t>& indices)
{
  mesh->SetData(records.data(), (int64_t)(records.size() * sizeof(RECORD)), indices.data(),
                (int64_t)(indices.size() * sizeof(uint32_t)));
  return mesh;
}

MESH* NewFilled(const std::vector<RECORD>& records, const std::vector<uint32_t>& indices, uint32_t mode)
{
  // Refused its data (std::bad_alloc), the mesh goes.
  std::unique_ptr<MESH> mesh(new MESH());
  Fill(mesh.get(), records, indices);
  // Set after the data, so SetData still sees the default triangle mode and runs ComputeTangents.
  // The line and point shapes span no texture area, so their frames stay zero.
  mesh->SetDrawMode(mode);
  return mesh.release();
}

// The mesh under the key in the cache; refused its name or entry
// (std::bad_alloc), the mesh goes.
MESH* Cached(std::unique_ptr<MESH> mesh, const std::string& key)
{
  // RegisterMesh files the mesh under its name, so the name comes first. The unique_ptr lets go
  // only once the map holds the mesh.
  mesh->SetName(key);
  MESH::RegisterMesh(mesh.get());
  return mesh.release();
}

// The name key of a cached shape, numbers in the "C" locale.
std::string Key(const char* format, ...)
{
  char text[256];
  va_list args;
  va_start(args, format);
  KFORMATTER::FormatNarrow(text, sizeof(text), format, args);
  va_end(args);
  return text;
}

void Subtract(const float* a, const float* b, float* out)
{
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
}

// The tangent (which 0) or binormal (which 1) of one triangle, normalised;
// zero when the texture coordinates give no frame.
GRPVECTOR TriangleFrame(const float* a, const float* b, const float* c, int which)
{
  // Solves e1 = du1 * T + dv1 * B and e2 = du2 * T + dv2 * B for tangent T or binormal B. Take a
  // at the origin with (0, 0), b at (2, 0, 0) with (1, 0), c at (0, 2, 0) with (0, 1): det is 1, T
  // is (2, 0, 0) and B is (0, 2, 0) before normalising.
  float e1[3], e2[3];
  Subtract(b + POSITION, a + POSITION, e1);
  Subtract(c + POSITION, a + POSITION, e2);
  float du1 = b[TEXCOORD] - a[TEXCOORD], dv1 = b[TEXCOORD + 1] - a[TEXCOORD + 1];
  float du2 = c[TEXCOORD] - a[TEXCOORD], dv2 = c[TEXCOORD + 1] - a[TEXCOORD + 1];
  float det = du1 * dv2 - dv1 * du2;
  // The three texture points coincide or lie on one line; dividing by det would give infinities or
  // NaN.
  if (det == 0.0f)
    return GRPVECTOR(0.0f, 0.0f, 0.0f);
  GRPVECTOR v;
  for (int k = 0; k < 3; k++)
  {
    float value = which == 0 ? (dv2 * e1[k] - dv1 * e2[k]) / det : (du1 * e2[k] - du2 * e1[k]) / det;
    (&v.x)[k] = value;
  }
  v.w = 0.0f;
  v.Normalize();
  return v;
}
} // namespace

MESH::MESH() = default;

MESH* MESH::Create()
{
  return new MESH();
}

//---- data: SetData, tangents, box

const float* MESH::GetVertices() const
{
  // The pointer stays valid only while some mesh still holds this storage; SetData replaces it.
  return storage && !storage->vertices.empty() ? storage->vertices.data() : nullptr;
}

const uint32_t* MESH::GetIndices() const
{
  return storage && !storage->indices.empty() ? storage->indices.data() : nullptr;
}

// Both SetData overloads call this before changing anything, so refused data leaves the mesh with
// its former storage, counts and box.
bool MESH::CheckData(int64_t records, const uint32_t* given, int64_t count)
{
  const char* source = "MOPRA::MESH::SetData";
  // The limits are the ranges of vertexCount and indexCount, to which AdoptStorage casts without a
  // further test.
  if (records > INT32_MAX || count > UINT32_MAX)
  {
    KLOGSINK::Log(source, 4, "mesh \"%s\": too many records", name.c_str());
    return false;
  }
  for (int64_t i = 0; i < count; i++)
  {
    uint32_t index;
    // The indices may come from a void pointer without 4-byte alignment, so each is copied out
    // instead of read in place.
    memcpy(&index, given + i, sizeof(index));
    // With 4 records, indices 0 to 3 pass and 4 is refused. ComputeTangents relies on this and
    // does not check again.
    if ((int64_t)index >= records)
    {
      KLOGSINK::Log(source, 4, "mesh \"%s\": index %u names no vertex (%lld vertices)", name.c_str(), index,
                    (long long)records);
      return false;
    }
  }
  return true;
}

void MESH::AdoptStorage(std::shared_ptr<STORAGE> fresh)
{
  // Frees the former storage with its GL objects unless a copy still shares it. The new one is not
  // marked uploaded, so the next Bind uploads.
  storage = std::move(fresh);
  // The counts come before the box, because UpdateBoundingBox loops up to vertexCount.
  vertexCount = (int32_t)(storage->vertices.size() / VERTEX_FLOATS);
  indexCount = (uint32_t)storage->indices.size();
  // Computed frames overwrite the given ones in the records the triangles use; in other modes the
  // given binormals and tangents stay.
  if (drawMode == GL_TRIANGLES)
    ComputeTangents();
  UpdateBoundingBox();
}

bool MESH::SetData(const void* vertices, int64_t vertexBytes, const void* indices, int64_t indexBytes)
{
  // Null is accepted while the size holds no whole record or index, so an empty mesh can be set
  // with null pointers.
  if (vertexBytes < 0 || indexBytes < 0 || (vertexBytes >= VERTEX_BYTES && !vertices) ||
      (indexBytes >= 4 && !indices))
  {
    KLOGSINK::Log("MOPRA::MESH::SetData", 4, "mesh \"%s\": missing data or negative size", name.c_str());
    return false;
  }
  // Rounds down to whole records: 300 bytes give 2, and the last 52 bytes are ignored.
  const int64_t records = vertexBytes / VERTEX_BYTES;
  const int64_t count = indexBytes / 4;
  if (!CheckData(records, (const uint32_t*)indices, count))
    return false;
  // New storage: copies made before keep the old arrays and GL objects.
  auto fresh = std::make_shared<STORAGE>();
  fresh->vertices.resize((size_t)records * VERTEX_FLOATS);
  // memcpy must not get a null pointer even for 0 bytes, hence the tests here and for the indices.
  if (records)
    memcpy(fresh->vertices.data(), vertices, (size_t)records * VERTEX_BYTES);
  fresh->indices.resize((size_t)count);
  if (count)
    memcpy(fresh->indices.data(), indices, (size_t)count * 4);
  AdoptStorage(std::move(fresh));
  return true;
}

bool MESH::SetData(std::vector<float>&& vertices, std::vector<uint32_t>&& indices)
{
  const int64_t records = (int64_t)(vertices.size() / VERTEX_FLOATS);
  if (!CheckData(records, indices.data(), (int64_t)indices.size()))
    return false;
  auto fresh = std::make_shared<STORAGE>();
  // 70 floats are 2 records, so 62 stay. Cutting after the check means refused vectors are left to
  // the caller unchanged.
  vertices.resize((size_t)records * VERTEX_FLOATS);
  fresh->vertices = std::move(vertices);
  fresh->indices = std::move(indices);
  AdoptStorage(std::move(fresh));
  return true;
}

void MESH::ComputeTangents()
{
  float* v = storage->vertices.data();
  const std::vector<uint32_t>& index = storage->indices;
  // One or two indices left over after the last whole triangle are ignored.
  for (size_t i = 0; i + 3 <= index.size(); i += 3)
  {
    float* a = v + (size_t)index[i] * VERTEX_FLOATS;
    float* b = v + (size_t)index[i + 1] * VERTEX_FLOATS;
    float* c = v + (size_t)index[i + 2] * VERTEX_FLOATS;
    GRPVECTOR tangent = ComputeTriangleTangent(a, b, c);
    GRPVECTOR binormal = ComputeTriangleBinormal(a, b, c);
    // A record shared by several triangles keeps the frame of the last one naming it; frames are
    // not averaged.
    for (float* record : {a, b, c})
    {
      record[TANGENT] = tangent.x;
      record[TANGENT + 1] = tangent.y;
      record[TANGENT + 2] = tangent.z;
      record[BINORMAL] = binormal.x;
      record[BINORMAL + 1] = binormal.y;
      record[BINORMAL + 2] = binormal.z;
    }
  }
}

GRPVECTOR MESH::ComputeTriangleBinormal(const float* a, const float* b, const float* c)
{
  return TriangleFrame(a, b, c, 1);
}

GRPVECTOR MESH::ComputeTriangleTangent(const float* a, const float* b, const float* c)
{
  return TriangleFrame(a, b, c, 0);
}

void MESH::UpdateBoundingBox()
{
  // Without vertices the box keeps its former values.
  if (vertexCount <= 0 || !storage)
    return;
  const float* v = storage->vertices.data();
  // Starting from the first vertex instead of 0 keeps a box away from the origin from stretching
  // to it. For x from 2 to 5, box[0] is 2, box[1] is 5 and box[6] is 3.
  for (int axis = 0; axis < 3; axis++)
    box[2 * axis] = box[2 * axis + 1] = v[POSITION + axis];
  for (int32_t i = 0; i < vertexCount; i++)
  {
    const float* p = v + (size_t)i * VERTEX_FLOATS + POSITION;
    for (int axis = 0; axis < 3; axis++)
    {
      box[2 * axis] = fminf(box[2 * axis], p[axis]);
      box[2 * axis + 1] = fmaxf(box[2 * axis + 1], p[axis]);
    }
  }
  for (int axis = 0; axis < 3; axis++)
    box[6 + axis] = box[2 * axis + 1] - box[2 * axis];
}

void MESH::FlipTextureCoordinate(int component)
{
  if (!storage || component < 0 || component > 1)
    return;
  // Works on the shared array, so copies of the mesh see the change too.
  for (int32_t i = 0; i < vertexCount; i++)
  {
    float& value = storage->vertices[(size_t)i * VERTEX_FLOATS + TEXCOORD + component];
    value = 1.0f - value;
  }
}

void MESH::Release()
{
  // The count starts at 1 and the mesh deletes itself, so it must come from new and must not be
  // touched after its last Release.
  if (--referenceCount <= 0)
    delete this;
}

//---- GPU side

uint32_t MESH::GetVertexArrayObject() const
{
  return storage ? storage->gl.vertexArray : 0;
}

void MESH::Upload()
{
  // A mesh that never got data receives empty storage here, so there is a place to keep the GL
  // names.
  if (!storage)
    storage = std::make_shared<STORAGE>();
  // The objects of an earlier upload go first, before CreateVertexArray is given the same
  // structure to fill.
  storage->ReleaseGL();
  std::vector<uint32_t> withTriangles;
  const uint32_t* indices = GetIndices();
  intptr_t indexBytes = (intptr_t)indexCount * 4;
  // Quad 0 1 2 3 goes up as 0 1 2 3 0 1 2 0 2 3: Draw uses the first four, DrawTriangles the six
  // behind them. The stored indices stay plain quads.
  if (drawMode == GL_QUADS)
  {
    withTriangles.assign(indices, indices + indexCount);
    AppendQuadTriangles(withTriangles, indexCount);
    indices = withTriangles.data();
    indexBytes = (intptr_t)withTriangles.size() * 4;
  }
  GRPGL::CreateVertexArray(&storage->gl, GetVertices(), (intptr_t)vertexCount * VERTEX_BYTES, indices,
                           indexBytes);
  // The vertex array keeps the attribute pointers: set once per upload.
  for (const int* attribute : ATTRIBUTES)
    GRPGL::SetMeshVertexAttrib((uint32_t)attribute[0], attribute[1], attribute[2]);
  storage->uploaded = true;
  storage->quadTriangles = drawMode == GL_QUADS;
}

void MESH::Bind()
{
  // The mark sits in the shared storage, so the first copy to bind uploads for the others as well.
  if (!storage || !storage->uploaded)
    Upload();
  GRPGL::BindVertexArray(storage->gl.vertexArray);
  GRPGL::BindBuffer(GL_ARRAY_BUFFER, storage->gl.vertexBuffer);
  GRPGL::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, storage->gl.indexBuffer);
}

void MESH::Draw()
{
  Bind();
  GRPGL::DrawElements(drawMode, (int32_t)indexCount, GL_UNSIGNED_INT);
  GRPPROFILER::frame.triangles += indexCount / 3;
}

bool MESH::HasFaces() const
{
  return drawMode == GL_TRIANGLES || drawMode == GL_TRIANGLE_STRIP || drawMode == GL_TRIANGLE_FAN ||
         drawMode == GL_QUADS;
}

void MESH::DrawTriangles()
{
  if (!HasFaces())
    return;
  if (drawMode != GL_QUADS)
  {
    Draw();
    return;
  }
  // Uploaded before the mode became quads: upload again with the triangles.
  if (storage && !storage->quadTriangles)
    storage->uploaded = false;
  Bind();
  // The last argument is a byte offset past the quad indices: 8 indices are 2 quads, so 12 indices
  // are drawn from byte 32.
  GRPGL::DrawElements(GL_TRIANGLES, (int32_t)(indexCount / 4 * 6), GL_UNSIGNED_INT, (intptr_t)indexCount * 4);
  GRPPROFILER::frame.triangles += indexCount / 3;
}

void MESH::ReleaseGLObjects()
{
  if (storage)
    storage->ReleaseGL();
}

//---- the cache

std::map<std::string, MESH*>& MESH::Cache()
{
  if (!cache)
    cache = new std::map<std::string, MESH*>();
  return *cache;
}

MESH* MESH::FindMesh(const std::string& key)
{
  auto found = Cache().find(key);
  return found == Cache().end() ? nullptr : found->second;
}

MESH* MESH::GetMesh(const std::string& key)
{
  if (MESH* mesh = FindMesh(key))
    return mesh;
  // An unknown key yields an empty mesh that is already cached. It belongs to the cache, so the
  // caller must not delete it.
  return Cached(std::unique_ptr<MESH>(new MESH()), key);
}

void MESH::RegisterMesh(MESH* mesh)
{
  // A mesh already under this name is replaced in the map but not deleted; null is ignored.
  if (mesh)
    Cache()[mesh->name] = mesh;
}

MESH* MESH::RegisterUnnamed(MESH* mesh)
{
  // The map has room for one mesh under the empty name. A second cylinder first moves the earlier
  // one to the unnamed list, then takes its place, so DeleteAll still finds both.
  MESH* previous = FindMesh("");
  if (previous && previous != mesh)
  {
    if (!unnamed)
      unnamed = new std::vector<MESH*>();
    unnamed->push_back(previous);
  }
  mesh->name.clear();
  RegisterMesh(mesh);
  return mesh;
}

// A mesh outside the cache is reached only if it shares storage with a cached one. Afterwards the
// names are cleared, so deleting a mesh not bound since makes no GL calls.
void MESH::ReleaseAllGLObjects()
{
  if (cache)
    for (auto& entry : *cache)
      if (entry.second)
        entry.second->ReleaseGLObjects();
  if (unnamed)
    for (MESH* mesh : *unnamed)
      mesh->ReleaseGLObjects();
}

// Pays no heed to reference counts: pointers got from the cache must not be used afterwards.
void MESH::DeleteAll()
{
  if (cache)
    for (auto& entry : *cache)
      delete entry.second;
  delete cache;
  // Null again, so a later Cache() call starts a new map instead of using the deleted one.
  cache = nullptr;
  if (unnamed)
    for (MESH* mesh : *unnamed)
      delete mesh;
  delete unnamed;
  unnamed = nullptr;
}

//---- generators

MESH* MESH::CreateBox(bool inverted)
{
  const char* key = "mopra::mesh::box";
  if (MESH* cached = FindMesh(key))
    return cached;
  // Per face: normal, four positions, four texture coordinates.
  static const float faces[6][3 + 12 + 8] = {
    {0, 0, 1, -1, 1, 1, 1, 1, 1, -1, -1, 1, 1, -1, 1, 0, 1, 1, 1, 0, 0, 1, 0},
    {0, 0, -1, -1, 1, -1, 1, 1, -1, -1, -1, -1, 1, -1, -1, 1, 1, 0, 1, 1, 0, 0, 0},
    {0, 1, 0, -1, 1, 1, 1, 1, 1, -1, 1, -1, 1, 1, -1, 0, 1, 1, 1, 0, 0, 1, 0},
    {0, -1, 0, -1, -1, 1, 1, -1, 1, -1, -1, -1, 1, -1, -1, 1, 1, 0, 1, 1, 0, 0, 0},
    {1, 0, 0, 1, 1, -1, 1, 1, 1, 1, -1, -1, 1, -1, 1, 1, 1, 0, 1, 1, 0, 0, 0},
    {-1, 0, 0, -1, 1, 1, -1, 1, -1, -1, -1, 1, -1, -1, -1, 1, 1, 0, 1, 1, 0, 0, 0},
  };
  // The positions run in two rows, not round the face, so two orders are needed to make the
  // triangles turn counter-clockwise seen from the side the normal points to.
  static const uint32_t order[6][6] = {{0, 2, 1, 1, 2, 3}, {0, 1, 2, 2, 1, 3}, {0, 1, 2, 2, 1, 3},
                                       {0, 2, 1, 1, 2, 3}, {0, 1, 2, 2, 1, 3}, {0, 1, 2, 2, 1, 3}};
  // Mirrors the positions through the centre but not the normals: the +z face moves to z = -1,
  // where its normal (0, 0, 1) points inwards.
  const float s = inverted ? -1.0f : 1.0f;
  std::vector<RECORD> records;
  std::vector<uint32_t> indices;
  for (uint32_t face = 0; face < 6; face++)
  {
    const float* f = faces[face];
    for (int k = 0; k < 4; k++)
    {
      RECORD r;
      r.Position(s * f[3 + 3 * k], s * f[4 + 3 * k], s * f[5 + 3 * k]).Normal(f[0], f[1], f[2]);
      r.UV(f[15 + 2 * k], f[16 + 2 * k]);
      records.push_back(r);
    }
    for (uint32_t index : order[face])
      indices.push_back(face * 4 + index);
  }
  return Cached(std::unique_ptr<MESH>(NewFilled(records, indices, GL_TRIANGLES)), key);
}

MESH* MESH::GetSphere(uint32_t sectors, uint32_t rings, float radius)
{
  std::string key = Key("mopra::mesh::sphere::%u-%u-%f", sectors, rings, radius);
  if (MESH* cached = FindMesh(key))
    return cached;
  std::vector<RECORD> records;
  std::vector<uint32_t> indices;
  // Rows run from the pole at y = radius to the opposite one. The last column repeats the first
  // one's positions with u = 1 instead of 0, so the texture closes without running backwards.
  for (uint32_t i = 0; i <= rings; i++)
    for (uint32_t j = 0; j <= sectors; j++)
    {
      float u = sectors ? (float)j / (float)sectors : 0.0f;
      float v = rings ? (float)i / (float)rings : 0.0f;
      float theta = 2.0f * PI * u, phi = PI * v;
      float x = radius * cosf(theta) * sinf(phi), y = radius * cosf(phi), z = radius * sinf(theta) * sinf(phi);
      RECORD r;
      records.push_back(r.Position(x, y, z).Normal(x, y, z).UV(u, v));
    }
  for (uint32_t i = 0; i < rings; i++)
    for (uint32_t j = 0; j < sectors; j++)
    {
      // k1 is in this row, k2 in the next. With 4 sectors, i = 1 and j = 2 give 7 and 12, hence
      // the triangles 12 7 8 and 12 8 13.
      uint32_t k1 = i * (sectors + 1) + j, k2 = k1 + sectors + 1;
      for (uint32_t index : {k2, k1, k1 + 1, k2, k1 + 1, k2 + 1})
        indices.push_back(index);
    }
  return Cached(std::unique_ptr<MESH>(NewFilled(records, indices, GL_TRIANGLES)), key);
}

// Rows of slices + 1 records, from the bottom: the bottom centre, the bottom
// cap's rim, the stacks + 1 side rings, the top cap's rim, the top centre.
// The caps' rows face down and up, the rings outwards; a cap's rim and the
// ring it meets share their positions, and no triangle joins them.
MESH* MESH::CreateCylinder(uint32_t slices, uint32_t stacks, float capHeight)
{
  std::vector<RECORD> records;
  std::vector<uint32_t> indices;
  // Only a divisor: 0 slices still give one record per row, and no triangles.
  const float s = slices ? (float)slices : 1.0f;
  auto ring = [&](float y, float v, bool side, float facing) {
    for (uint32_t k = 0; k <= slices; k++)
    {
      float theta = 2.0f * PI * (float)k / s;
      RECORD r;
      r.Position(cosf(theta), y, sinf(theta));
      if (side)
        r.Normal(cosf(theta), 0.0f, sinf(theta));
      else
        r.Normal(0.0f, facing, 0.0f);
      records.push_back(r.UV((float)k / s, v));
    }
  };
  auto centre = [&](float y, float facing) {
    // Repeating the centre for each column lets the caps use the same index pattern as the rings;
    // one triangle of each cap cell then has two corners on the centre and no area.
    for (uint32_t k = 0; k <= slices; k++)
    {
      RECORD r;
      records.push_back(r.Position(0.0f, y, 0.0f).Normal(0.0f, facing, 0.0f).UV((float)k / s, 0.0f));
    }
  };
  // capHeight moves only the centres: 0 makes flat caps, larger values make cones.
  centre(-1.0f - capHeight, -1.0f);
  ring(-1.0f, 0.0f, false, -1.0f);
  for (uint32_t j = 0; j <= stacks; j++)
  {
    // 2 stacks put rings at y = -1, 0 and 1; 0 stacks leave a single ring at -1.
    float y = stacks ? 2.0f * (float)j / (float)stacks - 1.0f : -1.0f;
    ring(y, stacks ? (float)j / (float)stacks : 0.0f, true, 0.0f);
  }
  ring(1.0f, stacks ? 1.0f : 0.0f, false, 1.0f);
  centre(1.0f + capHeight, 1.0f);
  // Two rows per cap plus stacks + 1 rings. One stack gives 6 rows: 0-1, 2-3 and 4-5 are joined,
  // while the pairs starting at 1 and 3 are skipped.
  const uint32_t rows = stacks + 5;
  for (uint32_t row = 0; row + 1 < rows; row++)
  {
    // Between a cap's rim and its ring.
    if (row == 1 || row == stacks + 2)
      continue;
    for (uint32_t c = 0; c < slices; c++)
    {
      uint32_t a = row * (slices + 1) + c, b = a + slices + 1;
      for (uint32_t index : {b, a + 1, a, b, b + 1, a + 1})
        indices.push_back(index);
    }
  }
  return RegisterUnnamed(NewFilled(records, indices, GL_TRIANGLES));
}

// Callers with the same repeats share one cached mesh, and a FlipTextureCoordinate done on it is
// lost at the next call.
MESH* MESH::GetPlane(float uRepeat, float vRepeat)
{
  std::vector<RECORD> records(4);
  records[0].Position(1, 0, 1).Normal(0, 1, 0).UV(uRepeat, 0);
  records[1].Position(-1, 0, 1).Normal(0, 1, 0).UV(0, 0);
  records[2].Position(-1, 0, -1).Normal(0, 1, 0).UV(0, vRepeat);
  records[3].Position(1, 0, -1).Normal(0, 1, 0).UV(uRepeat, vRepeat);
  // Written again on every call: the next draw uploads the same content.
  return Fill(GetMesh(Key("plane %fx%f", uRepeat, vRepeat)), records, {0, 2, 1, 0, 3, 2});
}

MESH* MESH::GetUnitPlane()
{
  return GetPlane(1.0f, 1.0f);
}

MESH* MESH::GetScreenPlane()
{
  const char* key = "mopra::mesh::screenplane";
  if (MESH* cached = FindMesh(key))
    return cached;
  // Each corner is x, y, u, v, with v = 0 at y = 1. Records 0 and 3 are the same corner, so the
  // indices 1 2 3 and 3 4 5 cover the whole rectangle.
  static const float corners[6][4] = {{-1, 1, 0, 0}, {-1, -1, 0, 1}, {1, -1, 1, 1},
                                      {-1, 1, 0, 0}, {1, -1, 1, 1},  {1, 1, 1, 0}};
  std::vector<RECORD> records(6);
  for (int i = 0; i < 6; i++)
    records[i].Position(corners[i][0], corners[i][1], 0.0f).UV(corners[i][2], corners[i][3]);
  return Cached(std::unique_ptr<MESH>(NewFilled(records, {1, 2, 3, 3, 4, 5}, GL_TRIANGLES)), key);
}

MESH* MESH::CreateBoundingBox(const float* b)
{
  std::vector<RECORD> records(8);
  // Each entry picks from b in the order of GetBoundingBox: {1, 3, 5} is the corner of the three
  // maxima. Corners 4-7 repeat 0-3 at max z, so the edges i to i + 4 run along z.
  const int corners[8][3] = {{0, 2, 4}, {1, 2, 4}, {1, 3, 4}, {0, 3, 4}, {0, 2, 5}, {1, 2, 5}, {1, 3, 5}, {0, 3, 5}};
  for (int i = 0; i < 8; i++)
    records[i].Position(b[corners[i][0]], b[corners[i][1]], b[corners[i][2]]);
  return NewFilled(records, {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7}, GL_LINES);
}

MESH* MESH::CreateLine(float x, float y, float z)
{
  std::vector<RECORD> records(2);
  records[1].Position(x, y, z).UV(1.0f, 0.0f);
  // Not registered, so the caller owns the mesh and DeleteAll does not reach it; the same goes for
  // CreateBoundingBox and CreateAxes.
  return NewFilled(records, {0, 1}, GL_LINES);
}

MESH* MESH::CreateAxes(float x, float y, float z)
{
  // Records 0, 2 and 4 stay at the origin, one starting point per axis.
  std::vector<RECORD> records(6);
  records[1].Position(x, 0, 0);
  records[3].Position(0, y, 0);
  records[5].Position(0, 0, z);
  return NewFilled(records, {0, 1, 2, 3, 4, 5}, GL_LINES);
}

MESH* MESH::CreatePointCloud(int32_t count, const float* points)
{
  std::vector<RECORD> records;
  std::vector<uint32_t> indices;
  // Null points or a count of 0 or less give an empty mesh, which is registered like any other.
  for (int32_t i = 0; points && i < count; i++)
  {
    RECORD r;
    records.push_back(r.Position(points[3 * i], points[3 * i + 1], points[3 * i + 2]));
    indices.push_back((uint32_t)i);
  }
  return RegisterUnnamed(NewFilled(records, indices, GL_POINTS));
}

MESH* MESH::CreateTextMesh(const std::string&)
{
  return new MESH();
}
} // namespace MOPRA
