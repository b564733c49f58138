#ifndef MOPRA_ENTITY_MOPRAMESH_H
#define MOPRA_ENTITY_MOPRAMESH_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/grpvector.h"

namespace MOPRA
{
// Geometry of the entity layer: vertex records of 31 floats (124 bytes:
// position 0-2, normal 3-5, binormal 6-8, tangent 9-11, texture coordinates
// 12-13, bone indices 14-17, bone weights 18-21, colour 22-25, light map
// 26-27, material index 28, second coordinates 29-30) and 32-bit indices,
// uploaded to a vertex array on the first draw after SetData.
//
// Copies share the arrays and GL objects; the last copy to go frees them.
// Named meshes live in the process-wide mesh cache, which owns them until
// DeleteAll.
class MESH
{
public:
  static const int VERTEX_FLOATS = 31;
  static const int VERTEX_BYTES = VERTEX_FLOATS * 4;

  MESH();
  MESH(const MESH& other) = default;
  MESH& operator=(const MESH& other) = default;
  virtual ~MESH() = default;

  // A new empty mesh, not cached.
  static MESH* Create();

  //--- data
  // Copies the records and indices, computes tangents (triangle mode) and
  // the box; the next draw uploads. Refuses (false, one log line) negative
  // sizes, missing data and indices naming no vertex.
  bool SetData(const void* vertices, int64_t vertexBytes, const void* indices, int64_t indexBytes);
  // SetData that takes the arrays over instead of copying them (whole
  // records only; a partial last record is dropped).
  bool SetData(std::vector<float>&& vertices, std::vector<uint32_t>&& indices);
  void UpdateBoundingBox();
  // Min x, max x, min y, max y, min z, max z, then the three sizes.
  const float* GetBoundingBox() const { return box; }
  void SetDrawMode(uint32_t mode) { drawMode = mode; }
  uint32_t GetDrawMode() const { return drawMode; }
  int32_t GetVertexCount() const { return vertexCount; }
  uint32_t GetIndexCount() const { return indexCount; }
  const float* GetVertices() const;
  const uint32_t* GetIndices() const;
  void AddFlags(uint32_t bits) { flags |= bits; }
  uint32_t GetFlags() const { return flags; }
  bool HasFlags(uint32_t bits) const { return (flags & bits) != 0; }
  // Component 0 (u) or 1 (v) becomes 1 minus itself in every record.
  void FlipTextureCoordinate(int component);
  static GRPVECTOR ComputeTriangleBinormal(const float* a, const float* b, const float* c);
  static GRPVECTOR ComputeTriangleTangent(const float* a, const float* b, const float* c);
  // Lowers the count; deletes the mesh at 0.
  void Release();

  //--- GPU side
  void Upload();
  void Bind();
  // Draws with the current program; adds index count / 3 to the frame's
  // triangle counter.
  void Draw();
  // Draw for programs whose geometry stage takes triangles: a quad mesh as
  // two triangles per quad, any other with faces as Draw; points and lines
  // draw nothing.
  void DrawTriangles();
  // Triangles (lists, strips or fans) or quads.
  bool HasFaces() const;
  // Deletes the vertex array and both buffers now (the context must be
  // current); the data stays and the next draw uploads again.
  void ReleaseGLObjects();
  uint32_t GetVertexArrayObject() const;

  //--- the cache
  static MESH* FindMesh(const std::string& name);
  static MESH* GetMesh(const std::string& name);
  static void RegisterMesh(MESH* mesh);
  // Gives an unnamed mesh to the cache, which frees it in DeleteAll.
  static MESH* RegisterUnnamed(MESH* mesh);
  // Releases the GL objects of every cached mesh (before the context goes).
  static void ReleaseAllGLObjects();
  // Deletes every cached mesh and the cache itself (application end).
  static void DeleteAll();

  //--- generators
  static MESH* CreateBox(bool inverted);
  static MESH* GetSphere(uint32_t sectors, uint32_t rings, float radius);
  static MESH* CreateCylinder(uint32_t slices, uint32_t stacks, float capHeight);
  static MESH* GetPlane(float uRepeat, float vRepeat);
  static MESH* GetUnitPlane();
  static MESH* GetScreenPlane();
  static MESH* CreateBoundingBox(const float* box);
  static MESH* CreateLine(float x, float y, float z);
  static MESH* CreateAxes(float x, float y, float z);
  static MESH* CreatePointCloud(int32_t count, const float* points);
  static MESH* CreateTextMesh(const std::string& text);

  const std::string& GetName() const { return name; }
  void SetName(const std::string& text) { name = text; }
  const float* GetColor() const { return color; }
  void SetColor(const float* rgba) { for (int i = 0; i < 4; i++) color[i] = rgba[i]; }

private:
  // Arrays and GL objects shared by copies of one mesh.
  struct STORAGE;

  static std::map<std::string, MESH*>* cache;
  // Unnamed generator results pushed out of the empty name; freed with the
  // cache, as nothing else frees them.
  static std::vector<MESH*>* unnamed;
  static std::map<std::string, MESH*>& Cache();
  void ComputeTangents();
  // False, with one log line, when the sizes or an index are unusable.
  bool CheckData(int64_t records, const uint32_t* indices, int64_t count);
  // The new storage's counts, tangents and box.
  void AdoptStorage(std::shared_ptr<STORAGE> fresh);

  std::string name;
  int32_t vertexCount = 0;
  float box[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  uint32_t drawMode = 4; // GL_TRIANGLES
  uint32_t indexCount = 0;
  std::shared_ptr<STORAGE> storage;
  int32_t referenceCount = 1;
  uint32_t flags = 0;
  float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
} // namespace MOPRA

#endif
