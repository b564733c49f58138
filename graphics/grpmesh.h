#ifndef MOPRA_GRAPHICS_GRPMESH_H
#define MOPRA_GRAPHICS_GRPMESH_H

#include <cstdint>
#include <string>

#include "foundation/grpbb.h"
#include "foundation/grpnamed.h"
#include "foundation/kvector.h"
#include "graphics/grpdrawentry.h"
#include "graphics/grpface.h"
#include "graphics/grpfaceblocks.h"

// Floats of one vertex record.
const int GRPMESH_VERTEX_FLOATS = 58;
const int GRPMESH_VERTEX_BYTES = GRPMESH_VERTEX_FLOATS * 4;

// Offsets (in floats) of the parts of a vertex record.
enum GRPMESH_VERTEX_OFFSET
{
  GRPMESH_VERTEX_POSITION = 0,
  GRPMESH_VERTEX_NORMAL = 3,
  GRPMESH_VERTEX_BINORMAL = 6,
  GRPMESH_VERTEX_TANGENT = 9,
  GRPMESH_VERTEX_TEXCOORD = 12,
  GRPMESH_VERTEX_BONEINDICES = 14,
  GRPMESH_VERTEX_BONEWEIGHTS = 18,
  GRPMESH_VERTEX_MORPHTARGETS = 22, // twelve channels of three floats
};

const int GRPMESH_NAMED_TYPE = 9;

// Plane orientations of GRPMESH::SetPlane (and GRPOBJECTBUILDER::CreatePlane).
enum GRPOBJECTBUILDER_PLANE : int32_t
{
  GRPOBJECTBUILDER_PLANE_XY = 1, // z = 0, facing +z
  GRPOBJECTBUILDER_PLANE_YZ = 2, // x = 0, facing -x
  // any other type: y = 0, facing +y
};

// Triangle mesh of the classic scene graph, kept twice: as a list of faces
// that builders and readers fill, and as the flat arrays the GL layer
// uploads (one 58-float record per face corner, fields a face lacks 0, no
// welding but by WeldRecords, and 32-bit indices). Faces in the list are heap objects it
// deletes, or faces of its blocks (readers' faces by the million), which
// die with the blocks. Arrays are allocated with new[] and owned by the mesh;
// the Set...Data operations take over arrays allocated the same way.
//
// Every mesh is entered in a process-wide set while it lives; the set has a
// lock of its own, as meshes are made and destroyed on the loader thread too.
class GRPMESH : public virtual GRPNAMED
{
public:
  GRPMESH();
  GRPMESH(const GRPMESH&) = delete;
  GRPMESH& operator=(const GRPMESH&) = delete;
  ~GRPMESH() override;

  //--- faces
  KVECTOR<GRPFACE*>* GetFaces() { return &faces; }
  // Where faces listed in GetFaces may also come from.
  GRPFACEBLOCKS* GetFaceBlocks() { return &blocks; }
  // Replaces the faces by copies of the given ones taken from the last to
  // the first, then builds the arrays. The caller keeps its faces.
  bool SetFaces(const KVECTOR<GRPFACE*>& source);
  // The faces of a 2 x 2 plane through the origin (type: see
  // GRPOBJECTBUILDER_PLANE), with the opposite side when backSide is set.
  bool SetPlane(int32_t type, bool backSide);
  // One record per face corner; false without faces (arrays untouched) or
  // when an allocation fails.
  bool BuildVertexArrays();
  // BuildVertexArrays, then each corner's texture coordinate is written into
  // the record its corner index names.
  bool BuildWithIndexedTextureCoordinates();
  // Three floats per vertex in each array; u, v are the first two of each
  // texture triple.
  bool SetVertexArrays(int32_t count, const float* positions, const float* normals,
                       const float* textureCoordinates);
  bool CopyArrays(int32_t vertexCount, const float* vertices, int32_t indexCount, const int32_t* indices);
  // Positions and normals three floats at a time, faces from index triples.
  bool CreateFromArrays(const KVECTOR<float>* positions, const KVECTOR<float>* normals,
                        const KVECTOR<int32_t>* indices);
  // Records equal in every byte become one, kept where it was first named;
  // the indices name the kept records, in their order. The triangles drawn
  // stay the same. False (the mesh unchanged) without indices that name
  // the records, or when memory is refused.
  bool WeldRecords();
  // Averages the face normals over the faces whose corner indices name each
  // vertex (not normalised).
  void SmoothNormals();
  // Releases buffers, faces and arrays; the mesh stays in the set.
  void Clear();

  //--- arrays
  // Arrays of count records / entries for the Set...Data operations,
  // zero-filled when asked (else each is written whole after); null on
  // failure or overflow.
  static float* AllocateVertices(int64_t count, bool zeroed);
  static int32_t* AllocateIndices(int64_t count);
  float* GetVertexData() { return vertices; }
  int32_t GetVertexCount() const { return vertexCount; }
  int32_t GetNumberOfVertices() const { return vertexCount; }
  int32_t* GetIndexData() { return indices; }
  int32_t GetIndexCount() const { return indexCount; }
  void SetVertexData(float* data);
  void SetIndexData(int32_t* data);
  void SetVertexCount(int32_t count) { vertexCount = count; }
  void SetIndexCount(int32_t count) { indexCount = count; }
  // True when there are indices and each names one of the vertex records.
  bool IndicesNameVertices() const;
  int32_t GetFaceCount() const { return verticesPerFace > 0 ? indexCount / verticesPerFace : 0; }
  int32_t GetVerticesPerFace() const { return verticesPerFace; }
  void SetVerticesPerFace(int32_t value) { verticesPerFace = value; }
  int32_t GetBuiltVertexCount() const { return builtVertexCount; }
  void SetBuiltVertexCount(int32_t value) { builtVertexCount = value; }
  // Bounds of the vertex positions, as the drawing element keeps them: min
  // and max start at the first vertex; size = max - min. False (box
  // untouched) without vertices.
  bool ComputeBounds(GRPAABB& box) const;
  GRPBB* GetBoundingBox() { return &boundingBox; }

  //--- GL side (written by the drawing element)
  bool IsUploaded() const { return uploaded; }
  // Draw lists order uploaded elements by buffer: both setters tell the
  // entries of the elements drawn with this mesh.
  void SetUploaded(bool value);
  // A mesh only drawn once uploaded (a text's) frees its vertex and index
  // arrays at the upload, keeping its buffer names and counts; baking,
  // merging and own copies of it are refused after that.
  void SetFreedAtUpload(bool value) { freedAtUpload = value; }
  bool IsFreedAtUpload() const { return freedAtUpload; }
  // The arrays go; the counts stay (they name the buffers' contents).
  void FreeArrays();
  uint32_t GetVertexBuffer() const { return vertexBuffer; }
  uint32_t GetIndexBuffer() const { return indexBuffer; }
  void SetVertexBuffer(uint32_t name);
  void SetIndexBuffer(uint32_t name) { indexBuffer = name; }
  uint32_t GetVertexArrayObject() const { return vertexArrayObject; }
  void SetVertexArrayObject(uint32_t name) { vertexArrayObject = name; }
  int32_t GetIndexTotal() const { return indexTotal; }
  void SetIndexTotal(int32_t value) { indexTotal = value; }
  // The chain of draw-list entries of the elements drawn with this mesh.
  GRPDRAWENTRY** GetDrawEntries() { return &drawEntries; }
  // Asks ahead for the lines a pass's add reads.
  void PrefetchForPass() const;

  //--- the process-wide mesh set
  // One line per live mesh: number, name, identity, index and vertex buffer.
  static std::string ListMeshes();
  static uint32_t GetLiveCount();
  // Meshes made since the start (the statistics line's last "M:").
  static uint32_t GetCreatedCount();

private:
  void ReleaseGL();
  void ReleaseFaces();
  void ReleaseArrays();
  GRPBB boundingBox;
  int32_t vertexCount = 0;
  float* vertices = nullptr;
  int32_t indexCount = 0;
  int32_t* indices = nullptr;
  int32_t verticesPerFace = 3;
  KVECTOR<GRPFACE*> faces;
  GRPFACEBLOCKS blocks;
  int32_t builtVertexCount = 0;
  bool uploaded = false;
  bool freedAtUpload = false;
  uint32_t vertexBuffer = 0;
  uint32_t indexBuffer = 0;
  uint32_t vertexArrayObject = 0;
  int32_t indexTotal = 0;
  uint32_t setPlace = UINT32_MAX; // in the set of live meshes
  GRPDRAWENTRY* drawEntries = nullptr;
};

#endif
