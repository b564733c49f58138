/*
 * Expands an FBX geometry's layers into one flat vertex record per polygon corner. BuildMeshData
 * cuts the corner array into polygons, picks a draw mode from their sizes, lists the corners in
 * drawing order and has WriteCorner fill a record for each, reading values through
 * FBXELEMENTLAYER::GetSlot. BuildMesh hands the result to the MESH and keeps the pointer, so
 * layers and influences have to be complete before its first call.
 */
#include "entity/moprafbxgeometry.h"

#include <iterator> // size

#include "entity/mopramesh.h"
#include "foundation/kfbxnumbers.h"

namespace MOPRA
{
namespace FBX
{
namespace
{
// Where each layer lands in the vertex record, and its attribute bit.
struct SLOT
{
  int32_t kind;
  int offset;
  int components;
  uint32_t flag;
};

// Offsets and counts are in floats of the record; floats 0 to 2 hold the position and 14 to 21 the
// influences, written apart from this table. A change here must keep the ranges disjoint and
// inside MESH::VERTEX_FLOATS.
const SLOT SLOTS[] = {
  {FBXELEMENTLAYER::NORMALS, 3, 3, 0x2},   {FBXELEMENTLAYER::BINORMALS, 6, 3, 0x4},
  {FBXELEMENTLAYER::TANGENTS, 9, 3, 0x8},  {FBXELEMENTLAYER::UV, 12, 2, 0x10},
  {FBXELEMENTLAYER::COLORS, 22, 4, 0x80},  {FBXELEMENTLAYER::MATERIALS, 28, 1, 0x200},
  {FBXELEMENTLAYER::UV2, 29, 2, 0x400},
};

const uint32_t MODE_LINES = 1, MODE_TRIANGLES = 4, MODE_QUADS = 7, MODE_POLYGON = 9;

struct POLYGON
{
  size_t first;
  size_t size;
  size_t number; // in the file, for the layers mapped by polygon
};

// The polygons of the corners; one with an index written as no 32-bit
// integer holds is left out and counted.
std::vector<POLYGON> SplitPolygons(const std::vector<int32_t>& corners, size_t& leftOut)
{
  std::vector<POLYGON> polygons;
  size_t first = 0, number = 0;
  bool named = true;
  for (size_t j = 0; j < corners.size(); j++)
  {
    named = named && !KFBXNUMBERS::IsNoIndex(corners[j]);
    // The last corner closes its polygon even without a negative index. Corners 0, 1, 2, -4, 4, 5,
    // -7 yield first 0, size 4, number 0 and then first 4, size 3, number 1.
    if (corners[j] < 0 || j + 1 == corners.size())
    {
      if (named)
        polygons.push_back({first, j + 1 - first, number});
      else
        leftOut++;
      first = j + 1;
      // Left-out polygons are numbered too, so the later ones still read their own entry in layers
      // mapped by polygon.
      number++;
      named = true;
    }
  }
  return polygons;
}

uint32_t UniformMode(const std::vector<POLYGON>& polygons)
{
  if (polygons.empty())
    return MODE_POLYGON;
  size_t size = polygons[0].size;
  for (const POLYGON& polygon : polygons)
    if (polygon.size != size)
      return 0;
  // 0 tells BuildMeshData to cut fans, here for uniform sizes without a primitive, such as 5.
  return size == 2 ? MODE_LINES : size == 3 ? MODE_TRIANGLES : size == 4 ? MODE_QUADS : 0;
}
} // namespace

const FBXELEMENTLAYER* GEOMETRY::FindLayer(int32_t kind) const
{
  auto found = layers.find(kind);
  return found == layers.end() ? nullptr : &found->second;
}

size_t GEOMETRY::GetControlPointCount() const
{
  const FBXELEMENTLAYER* vertices = FindLayer(FBXELEMENTLAYER::VERTICES);
  return vertices ? vertices->data.size() / 3 : 0;
}

void GEOMETRY::AddInfluence(int64_t controlPoint, int32_t bone, double weight)
{
  if (controlPoint < 0 || (uint64_t)controlPoint >= GetControlPointCount())
    return;
  if (influences.size() < GetControlPointCount())
    influences.resize(GetControlPointCount());
  influences[(size_t)controlPoint].Add((float)bone, weight);
}

void GEOMETRY::WriteCorner(float* record, int64_t corner, int64_t polygon, int64_t controlPoint,
                           const std::vector<const FBXELEMENTLAYER*>& layersBySlot) const
{
  if (const FBXELEMENTLAYER* vertices = layersBySlot[0])
    if (controlPoint >= 0 && (uint64_t)controlPoint < vertices->data.size() / 3)
      for (int i = 0; i < 3; i++)
        record[i] = (float)vertices->data[(size_t)controlPoint * 3 + i];
  if (controlPoint >= 0 && (uint64_t)controlPoint < influences.size())
    influences[(size_t)controlPoint].Write(record + 14, record + 18);
  for (size_t k = 0; k < std::size(SLOTS); k++)
  {
    const SLOT& slot = SLOTS[k];
    // Entry 0 is the vertices, so row k of SLOTS has its layer at k + 1.
    const FBXELEMENTLAYER* layer = layersBySlot[k + 1];
    if (!layer)
      continue;
    int64_t at = layer->GetSlot(corner, polygon, controlPoint);
    if (slot.kind == FBXELEMENTLAYER::MATERIALS)
    {
      // Material layers carry the material number as their index.
      record[slot.offset] = at >= 0 && layer->mapping != FBXELEMENTLAYER::ALLSAME ? (float)at : 0.0f;
      continue;
    }
    // The record came zeroed, so a corner without a value keeps zeros. The division drops an
    // incomplete last value: 5 doubles of UV make 2 slots, 0 and 1.
    if (at < 0 || (uint64_t)at >= layer->data.size() / slot.components)
      continue;
    for (int i = 0; i < slot.components; i++)
      record[slot.offset + i] = (float)layer->data[(size_t)at * slot.components + i];
  }
}

MESHDATA GEOMETRY::BuildMeshData() const
{
  MESHDATA out;
  const FBXELEMENTLAYER* indexLayer = FindLayer(FBXELEMENTLAYER::POLYGONVERTEXINDEX);
  static const std::vector<int32_t> none;
  const std::vector<int32_t>& corners = indexLayer ? indexLayer->index : none;
  if (FindLayer(FBXELEMENTLAYER::VERTICES) || indexLayer)
    out.flags |= 0x1;
  for (const SLOT& slot : SLOTS)
    if (FindLayer(slot.kind))
      out.flags |= slot.flag;

  std::vector<POLYGON> polygons = SplitPolygons(corners, out.leftOut);
  uint32_t mode = UniformMode(polygons);
  out.drawMode = mode ? mode : MODE_TRIANGLES;
  // Corner order: each polygon's corners, or a fan of triangles.
  std::vector<std::pair<size_t, size_t>> order; // (corner, polygon)
  order.reserve(corners.size());
  for (size_t p = 0; p < polygons.size(); p++)
  {
    const POLYGON& polygon = polygons[p];
    // A fan shares the polygon's first corner: 5 corners give (0,1,2), (0,2,3), (0,3,4), and a
    // polygon under 3 corners gives nothing.
    if (mode)
      for (size_t k = 0; k < polygon.size; k++)
        order.push_back({polygon.first + k, polygon.number});
    else
      for (size_t k = 1; k + 1 < polygon.size; k++)
      {
        order.push_back({polygon.first, polygon.number});
        order.push_back({polygon.first + k, polygon.number});
        order.push_back({polygon.first + k + 1, polygon.number});
      }
  }
  // Each record is made whole on the stack and appended: the records'
  // memory is had once and written once, never cleared first.
  // The vertices, then the layer of each slot.
  std::vector<const FBXELEMENTLAYER*> layersBySlot{FindLayer(FBXELEMENTLAYER::VERTICES)};
  for (const SLOT& slot : SLOTS)
    layersBySlot.push_back(FindLayer(slot.kind));
  out.records.reserve(order.size() * MESH::VERTEX_FLOATS);
  out.indices.resize(order.size());
  for (size_t v = 0; v < order.size(); v++)
  {
    int32_t i = corners[order[v].first];
    // A negative index is the one's complement of the control point: -4 stands for 3. Widening
    // first keeps the negation of the smallest 32-bit value from overflowing.
    int64_t controlPoint = i >= 0 ? i : -(int64_t)i - 1;
    float record[MESH::VERTEX_FLOATS] = {};
    WriteCorner(record, (int64_t)order[v].first, (int64_t)order[v].second, controlPoint, layersBySlot);
    out.records.insert(out.records.end(), record, record + MESH::VERTEX_FLOATS);
    // Corners are not shared between polygons, so the indices just count up.
    out.indices[v] = (uint32_t)v;
  }
  return out;
}

MESH* GEOMETRY::BuildMesh()
{
  if (mesh)
    return mesh;
  MESHDATA data = BuildMeshData();
  leftOutPolygons = data.leftOut;
  mesh = MESH::GetMesh(meshName);
  mesh->SetDrawMode(data.drawMode);
  mesh->AddFlags(data.flags);
  mesh->SetData(std::move(data.records), std::move(data.indices));
  // The geometry supplies red, green and blue; the alpha stays the mesh's own.
  float rgba[4] = {colour[0], colour[1], colour[2], mesh->GetColor()[3]};
  mesh->SetColor(rgba);
  return mesh;
}
} // namespace FBX
} // namespace MOPRA
