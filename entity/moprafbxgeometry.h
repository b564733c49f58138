#ifndef MOPRA_ENTITY_MOPRAFBXGEOMETRY_H
#define MOPRA_ENTITY_MOPRAFBXGEOMETRY_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "entity/moprafbxelementlayer.h"
#include "foundation/kfbxinfluences.h"

namespace MOPRA
{
class MESH;

namespace FBX
{
struct SKIN;

// Up to four (bone, weight) pairs of one control point.
// The vertex records of one geometry, ready for MESH::SetData.
struct MESHDATA
{
  std::vector<float> records; // 31 floats per corner
  std::vector<uint32_t> indices;
  uint32_t drawMode = 9;
  uint32_t flags = 0;
  size_t leftOut = 0; // polygons with an index no 32-bit integer holds
};

// One FBX Geometry object: its layers and the mesh built from them once.
class GEOMETRY
{
public:
  virtual ~GEOMETRY() = default;

  // Corners from the polygon-vertex indices. Polygons end at a negative
  // index; when all have the first one's size (2, 3 or 4) they keep their
  // primitive, else every polygon is fan-triangulated. A polygon with an
  // index written as no 32-bit integer holds is left out. No read or write
  // leaves the layers' arrays or the records.
  MESHDATA BuildMeshData() const;
  // The cached mesh "meshName", filled from BuildMeshData; built once.
  MESH* BuildMesh();

  // Adds one influence to the control point (outside the control points
  // it is dropped); the four largest are kept.
  void AddInfluence(int64_t controlPoint, int32_t bone, double weight);
  size_t GetControlPointCount() const;

  float colour[4] = {0, 0, 0, 0};
  SKIN* skin = nullptr; // the reader's record
  std::vector<KFBXINFLUENCES> influences; // by control point; bones 14-17, weights 18-21
  std::map<int32_t, FBXELEMENTLAYER> layers;
  MESH* mesh = nullptr;
  std::string meshName;
  std::string name; // the file's ("Geometry::M")
  size_t leftOutPolygons = 0; // by the last BuildMesh

private:
  const FBXELEMENTLAYER* FindLayer(int32_t kind) const;
  // layersBySlot: the layer of each record slot (null when absent), found
  // once per mesh.
  void WriteCorner(float* record, int64_t corner, int64_t polygon, int64_t controlPoint,
                   const std::vector<const FBXELEMENTLAYER*>& layersBySlot) const;
};
} // namespace FBX
} // namespace MOPRA

#endif
