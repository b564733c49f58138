// Geometry of the FBX model reader: mesh geometries and their layers, the
// 58-float triangle mesh, blend-shape offsets and lines.
#include <algorithm>
#include <cstring> // memcpy
#include <memory>
#include <new>     // std::nothrow

#include "foundation/kfbxinfluences.h"
#include "foundation/kfbxnumbers.h"
#include "geometry/grpdeformer.h"
#include "geometry/grpshape.h"
#include "geometry/grpskincluster.h"
#include "geometry/grpspline.h"
#include "graphics/grpmesh.h"
#include "import/fbxfields.h"
#include "import/grpmodelfbx.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

// Turns the geometry records of an FBX tree into layers, and those layers into a triangle mesh
// with one vertex record per triangle corner. GetGeometry reads each node once and keeps the
// result by id; BuildMesh then has FillMesh assemble the mesh from the layers. FillMesh first
// completes one record per control point (position, blend-shape offsets, skin influences), then
// copies these to the corners that Triangulate yields and lays normals and texture coordinates
// over them. Entries that point outside their arrays are counted in skippedEntries instead of
// ending the load. ReadLine stands apart and makes a shape of splines directly from a node.
FBXGEOMETRY::~FBXGEOMETRY()
{
  DropLayers();
}

void FBXGEOMETRY::DropLayers()
{
  // Layers are destroyed in place, not deleted, which frees the arrays they hold but leaves their
  // own storage alone.
  for (FBXELEMENTLAYER* layer : layers)
    layer->~FBXELEMENTLAYER();
  // Swapping with an empty vector gives the buffer back as well; clear() would keep its capacity.
  // The list ends up empty, so a second call does nothing.
  std::vector<FBXELEMENTLAYER*>().swap(layers);
}

FBXELEMENTLAYER* FBXGEOMETRY::Find(int32_t kind) const
{
  // The first layer of a kind wins, so with several UV sets the mesh gets the one read first.
  for (FBXELEMENTLAYER* layer : layers)
    if (layer->kind == kind)
      return layer;
  return nullptr;
}

namespace
{
const int FLOATS = GRPMESH_VERTEX_FLOATS;

int32_t MappingOf(std::string_view word)
{
  if (word == "ByPolygonVertex")
    return FBXELEMENTLAYER::MAPPING_BYPOLYGONVERTEX;
  if (word == "ByVertice" || word == "ByVertex" || word == "ByControlPoint")
    return FBXELEMENTLAYER::MAPPING_BYVERTICE;
  if (word == "AllSame")
    return FBXELEMENTLAYER::MAPPING_ALLSAME;
  if (word == "ByPolygon")
    return FBXELEMENTLAYER::MAPPING_BYPOLYGON;
  // CopyLayer writes nothing for this value, so an unknown mapping word leaves the mesh without
  // that layer's values.
  return FBXELEMENTLAYER::MAPPING_NONE;
}

int32_t ReferenceOf(std::string_view word)
{
  // Any other word counts as direct, in which case CopyLayer ignores the index array even if one
  // was read.
  return word == "IndexToDirect" || word == "Index" ? FBXELEMENTLAYER::REFERENCE_INDEXTODIRECT
                                                   : FBXELEMENTLAYER::REFERENCE_DIRECT;
}
} // namespace

// ---------------------------------------------------------------------------
// Geometry records

FBXGEOMETRY* GRPMODELFBX::GetGeometry(FBXNODE* node)
{
  if (!node)
    return nullptr;
  int64_t id = GetId(node);
  // One geometry per id: later calls get the same object, with its layers and its built mesh.
  if (FBXGEOMETRY* const* found = geometries.Find(id))
    return *found;
  // Holds no memory of its own until it is listed.
  FBXGEOMETRY* geometry = new (Tree().Allocate(sizeof(FBXGEOMETRY))) FBXGEOMETRY();
  // Listed before the children are read, so the geometry is already on record if a later step
  // throws.
  geometries.Insert(id, geometry);
  ParseNode(node);
  // A layer of the kind from an array child; none for an empty array.
  auto arrayLayer = [this, node, geometry](FBXNODE* array, int32_t kind, bool integers) -> FBXELEMENTLAYER* {
    int64_t count = GetArrayCount(array);
    if (count <= 0)
      return nullptr;
    std::vector<double> data;
    // The values are read inside the call, and only for non-integer arrays. This happens before
    // NewLayer, so a rejected array leaves no half-filled layer in the geometry.
    if (!integers && !HoldsArray(node, array, data = ReadDoubleArray(array)))
      return nullptr;
    FBXELEMENTLAYER* layer = NewLayer(geometry);
    layer->kind = kind;
    layer->name = array->name;
    if (integers)
      layer->indexes = ReadIntArray(array);
    else
      layer->data = std::move(data);
    return layer;
  };
  for (FBXNODE* child : node->children)
  {
    if (child->name == "Properties70:")
    {
      FBXNODE* color = FindProperty(child, "Color");
      // Value 0 of a property is its name; the three colour components are values 4, 5 and 6.
      // Alpha is fixed at 1.
      if (color && Holds(node, color))
        geometry->color = GRPCOLOR((float)PropertyNumber(color, 4), (float)PropertyNumber(color, 5),
                                   (float)PropertyNumber(color, 6), 1.0f);
    }
    else if (child->name == "Vertices:")
      arrayLayer(child, FBXELEMENTLAYER::VERTICES, false);
    else if (child->name == "PolygonVertexIndex:")
      arrayLayer(child, FBXELEMENTLAYER::POLYGONVERTEXINDEX, true);
    else if (child->name == "LayerElementNormal:" || child->name == "LayerElementUV:")
    {
      bool normals = child->name == "LayerElementNormal:";
      FBXNODE* values = FindChild(child, normals ? "Normals:" : "UV:");
      FBXELEMENTLAYER* layer =
          arrayLayer(values, normals ? FBXELEMENTLAYER::NORMALS : FBXELEMENTLAYER::UV, false);
      // Without values there is nothing to map, so the mapping, reference and index children are
      // not looked at.
      if (!layer)
        continue;
      // Replaces the name of the inner array, set by arrayLayer, with that of the layer element.
      layer->name = child->name;
      if (FBXNODE* mapping = FindChild(child, "MappingInformationType:"))
        layer->mapping = MappingOf(mapping->GetValue(0));
      if (FBXNODE* reference = FindChild(child, "ReferenceInformationType:"))
        layer->reference = ReferenceOf(reference->GetValue(0));
      FBXNODE* index = FindChild(child, normals ? "NormalsIndex:" : "UVIndex:");
      layer->indexes = ReadIntArray(index);
    }
  }
  ReadGeometryShapes(node, geometry);
  return geometry;
}

GRPSUBDEFORMER::SHAPE* GRPMODELFBX::ReadShape(FBXNODE* node, FBXGEOMETRY* geometry)
{
  if (!node)
    return nullptr;
  // Owned here until a return releases it, so a throw while the arrays are read does not leak the
  // shape. The caller owns what is returned; the layer keeps only a plain pointer.
  std::unique_ptr<GRPSUBDEFORMER::SHAPE> shape(new GRPSUBDEFORMER::SHAPE());
  shape->SetName(FBXFIELDS::Text(node->GetValue(1)));
  shape->SetID(GetId(node));
  FBXNODE* indexes = FindChild(node, "Indexes:");
  FBXNODE* vertices = FindChild(node, "Vertices:");
  // Without a geometry the shape still gets its name and id, but no offsets are stored anywhere.
  if (!geometry)
    return shape.release();
  FBXELEMENTLAYER* layer = NewLayer(geometry);
  layer->kind = FBXELEMENTLAYER::SHAPE;
  layer->name = node->GetValue(1);
  layer->indexes = ReadIntArray(indexes);
  layer->data = ReadDoubleArray(vertices);
  // Offsets no float holds leave the shape without offsets: it moves nothing.
  if (vertices && !HoldsArray(node, vertices, layer->data))
  {
    layer->data.clear();
    // Both arrays are emptied together: indexes left without data would each count as a skipped
    // entry in AddShapeOffsets.
    layer->indexes.clear();
  }
  layer->mapping = FBXELEMENTLAYER::MAPPING_BYVERTICE;
  layer->reference = FBXELEMENTLAYER::REFERENCE_SHAPE;
  layer->shape = shape.get();
  return shape.release();
}

// ---------------------------------------------------------------------------
// Mesh

namespace
{
// Control-point records: position, normals and texture coordinates mapped
// by control point, blend-shape offsets and skin influences.
class CONTROLPOINTS
{
public:
  // Not cleared: the caller writes each record whole.
  explicit CONTROLPOINTS(size_t count) : count(count), records(new (std::nothrow) float[count * FLOATS]) {}
  ~CONTROLPOINTS() { delete[] records; }
  // The allocation does not throw, so this must be checked before records is used.
  bool IsValid() const { return records != nullptr; }
  float* Get(int64_t point) const
  {
    // Returns null outside the range. FillMesh copies from the result unchecked, which holds
    // because Triangulate emits only points below the count.
    return point >= 0 && (size_t)point < count ? records + (size_t)point * FLOATS : nullptr;
  }

  size_t count;
  float* records;
};
} // namespace

void GRPMODELFBX::CopyLayer(float* record, const FBXCORNER& corner, const FBXELEMENTLAYER* layer, int32_t n,
                            int32_t first)
{
  if (!layer)
    return;
  // Counts whole tuples of n numbers; a trailing partial tuple is not reachable. n must not be
  // zero.
  size_t values = layer->data.size() / (size_t)n;
  int64_t entry;
  switch (layer->mapping)
  {
  case FBXELEMENTLAYER::MAPPING_BYPOLYGONVERTEX: entry = corner.polygonVertex; break;
  case FBXELEMENTLAYER::MAPPING_BYVERTICE: entry = corner.point; break;
  case FBXELEMENTLAYER::MAPPING_BYPOLYGON: entry = corner.polygon; break;
  case FBXELEMENTLAYER::MAPPING_ALLSAME: entry = 0; break;
  default: return;
  }
  // The mapped position is looked up in the index array first. With n = 2, polygonVertex 5 and
  // indexes[5] = 3, the value starts at data[6]. A position outside the index array becomes -1 and
  // is skipped below.
  if (layer->reference == FBXELEMENTLAYER::REFERENCE_INDEXTODIRECT)
    entry = entry >= 0 && (size_t)entry < layer->indexes.size() ? layer->indexes[(size_t)entry] : -1;
  // Entries that name no value are skipped.
  if (entry < 0 || (size_t)entry >= values)
  {
    // The record keeps the zeros it got from its control point.
    skippedEntries++;
    return;
  }
  const double* value = layer->data.data() + (size_t)entry * (size_t)n;
  for (int32_t c = 0; c < n; c++)
    record[first + c] = (float)value[c];
}

void GRPMODELFBX::AddShapeOffsets(float* points, size_t count, const FBXGEOMETRY* geometry)
{
  int32_t read = 0;
  for (const FBXELEMENTLAYER* layer : geometry->layers)
  {
    if (layer->kind != FBXELEMENTLAYER::SHAPE)
      continue;
    // Each shape in the slot its deformer weights, else in the order read;
    // none past the twelfth slot.
    int32_t slot = geometry->morph ? geometry->morph->GetSlot(layer->shape) : read++;
    if (slot < 0 || slot >= (int32_t)GRPDEFORMER_MAX_CHANNELS)
      continue;
    // Three floats per slot: slot 2 starts 6 floats after the first morph target.
    int first = GRPMESH_VERTEX_MORPHTARGETS + 3 * slot;
    for (size_t m = 0; m < layer->indexes.size(); m++)
    {
      int64_t point = layer->indexes[m];
      // Entry m needs data[3m] to data[3m + 2]. With 6 numbers, m = 1 ends at 5 and fits, while m
      // = 2 would need 8 and is skipped.
      if (point < 0 || (size_t)point >= count || 3 * m + 2 >= layer->data.size())
      {
        skippedEntries++;
        continue;
      }
      // Offsets are assigned, not summed, so a point named twice in one slot keeps the later
      // offset.
      for (int c = 0; c < 3; c++)
        points[(size_t)point * FLOATS + (size_t)(first + c)] = (float)layer->data[3 * m + (size_t)c];
    }
  }
}

void GRPMODELFBX::AddInfluences(float* points, size_t count, const FBXGEOMETRY* geometry)
{
  if (!geometry->skin)
    return;
  // Weights are stored per cluster but needed per point, so they are gathered here for all
  // clusters before any record is written.
  std::vector<KFBXINFLUENCES> influences(count);
  KVECTOR<GRPSKIN::CLUSTER*>* clusterList = geometry->skin->GetClusters();
  for (uint32_t c = 0; c < clusterList->size; c++)
  {
    KMAP<uint32_t, double>* weights = clusterList->data[c]->GetWeights();
    for (uint32_t l = 0; l < weights->keys.size; l++)
    {
      uint32_t point = weights->keys.data[l];
      if (point >= count)
      {
        skippedEntries++;
        continue;
      }
      // The bone index written to the vertex is the cluster's position in the skin's list, so that
      // order must match the order in which bones are supplied. A key without a value counts as
      // weight 0.
      influences[point].Add((float)c, l < weights->values.size ? weights->values.data[l] : 0.0);
    }
  }
  // Points no cluster names keep the zero indices and weights set by FillMesh.
  for (size_t point = 0; point < count; point++)
    if (influences[point].GetAdded())
    {
      float* record = points + point * FLOATS;
      influences[point].Write(record + GRPMESH_VERTEX_BONEINDICES, record + GRPMESH_VERTEX_BONEWEIGHTS);
    }
}

std::vector<FBXCORNER> GRPMODELFBX::Triangulate(const std::vector<int32_t>& polygons, size_t points)
{
  std::vector<FBXCORNER> corners;
  // Only a starting size: a quad has 4 indexes but yields 6 corners, so the vector may still grow.
  corners.reserve(polygons.size());
  int32_t polygon = 0;
  size_t start = 0;
  for (size_t l = 0; l < polygons.size(); l++)
  {
    // A negative index closes its polygon; so does the end of the list.
    if (polygons[l] >= 0 && l + 1 < polygons.size())
      continue;
    size_t corners_ = l + 1 - start;
    auto pointOf = [&polygons](size_t at) -> int64_t {
      int32_t index = polygons[at];
      // The closing index is stored as -(i + 1), so -4 means point 3. Widening to 64 bits first
      // keeps the negation from overflowing.
      return index < 0 ? -(int64_t)index - 1 : index;
    };
    // A polygon with an index no 32-bit integer holds is left out whole.
    bool named = true;
    for (size_t c = start; c <= l; c++)
      named = named && !KFBXNUMBERS::IsNoIndex(polygons[c]);
    // A fan over the polygon's corners.
    for (size_t k = 1; corners_ >= 3 && k + 1 < corners_; k++)
    {
      size_t at[3] = {start, start + k, start + k + 1};
      bool valid = named;
      for (size_t c : at)
        valid = valid && (size_t)pointOf(c) < points;
      if (!valid)
      {
        skippedEntries++;
        continue;
      }
      // Keeps the position in the index list, the point and the polygon, since a layer may be
      // mapped by any of the three.
      for (size_t c : at)
        corners.push_back(FBXCORNER{(int32_t)c, (int32_t)pointOf(c), polygon});
    }
    // Advances for dropped polygons too; otherwise values mapped by polygon would shift onto the
    // wrong faces.
    polygon++;
    start = l + 1;
  }
  return corners;
}

GRPMESH* GRPMODELFBX::BuildMesh(FBXGEOMETRY* geometry)
{
  if (!geometry)
    return nullptr;
  // Built once per geometry. A mesh that FillMesh left empty is kept as well, so a later call does
  // not try again.
  if (geometry->mesh)
    return geometry->mesh;
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  std::unique_ptr<GRPMESH> mesh(factory ? factory->CreateMesh() : nullptr);
  if (!mesh)
    mesh.reset(new GRPMESH());
  // Held here until filled as far as memory allows.
  FillMesh(geometry, mesh.get());
  return geometry->mesh = mesh.release();
}

void GRPMODELFBX::FillMesh(const FBXGEOMETRY* geometry, GRPMESH* mesh)
{
  const FBXELEMENTLAYER* positions = geometry->Find(FBXELEMENTLAYER::VERTICES);
  const FBXELEMENTLAYER* polygons = geometry->Find(FBXELEMENTLAYER::POLYGONVERTEXINDEX);
  if (!positions || !polygons)
    return;
  const FBXELEMENTLAYER* normals = geometry->Find(FBXELEMENTLAYER::NORMALS);
  const FBXELEMENTLAYER* uvs = geometry->Find(FBXELEMENTLAYER::UV);
  size_t count = positions->data.size() / 3;
  CONTROLPOINTS points(count);
  if (!points.IsValid())
  {
    lacking.Note("a mesh's control points");
    return;
  }
  // Each record once: its position, the rest cleared for the layers added on.
  for (size_t i = 0; i < count; i++)
  {
    float* record = points.records + i * FLOATS;
    for (int c = 0; c < 3; c++)
      record[c] = (float)positions->data[i * 3 + (size_t)c];
    // The zeros matter: the steps below write only the slots and points they have data for, and
    // the storage starts uninitialised.
    std::fill(record + 3, record + FLOATS, 0.0f);
  }
  // Offsets and influences must be complete before the corners are made, because each corner takes
  // a full copy of its point's record.
  AddShapeOffsets(points.records, count, geometry);
  AddInfluences(points.records, count, geometry);
  std::vector<FBXCORNER> corners = Triangulate(polygons->indexes, count);
  if (corners.empty())
    return;
  float* vertices = new (std::nothrow) float[corners.size() * FLOATS];
  int32_t* indices = new (std::nothrow) int32_t[corners.size()];
  if (!vertices || !indices)
  {
    // Either allocation may have succeeded alone; deleting the null one is harmless.
    delete[] vertices;
    delete[] indices;
    lacking.Note("a mesh's records");
    return;
  }
  // One pass over the records: each is written while it is in the cache.
  for (size_t v = 0; v < corners.size(); v++)
  {
    float* record = vertices + v * FLOATS;
    memcpy(record, points.Get(corners[v].point), FLOATS * sizeof(float));
    CopyLayer(record, corners[v], normals, 3, GRPMESH_VERTEX_NORMAL);
    CopyLayer(record, corners[v], uvs, 2, GRPMESH_VERTEX_TEXCOORD);
    // Corners are not shared, so the index list simply counts up. Two faces meeting at a point can
    // then carry different normals and texture coordinates.
    indices[v] = (int32_t)v;
  }
  mesh->SetVertexData(vertices);
  mesh->SetIndexData(indices);
  mesh->SetVertexCount((int32_t)corners.size());
  mesh->SetIndexCount((int32_t)corners.size());
  mesh->SetVerticesPerFace(3);
}

// ---------------------------------------------------------------------------
// Lines

GRPSHAPE* GRPMODELFBX::ReadLine(FBXNODE* node)
{
  FBXNODE* pointsNode = FindChild(node, "Points:");
  FBXNODE* indexNode = FindChild(node, "PointsIndex:");
  std::vector<int32_t> indexes = ReadIntArray(indexNode);
  if (indexes.empty())
    return nullptr;
  std::vector<double> points = ReadDoubleArray(pointsNode);
  auto* shape = new GRPSHAPE();
  for (size_t k = 0; k < indexes.size(); k++)
  {
    // Same encoding as polygon indexes: -3 stands for point 2.
    int64_t index = indexes[k] < 0 ? -(int64_t)indexes[k] - 1 : indexes[k];
    if ((size_t)index * 3 + 2 >= points.size())
      skippedEntries++;
    else
      shape->AddPoint((float)points[(size_t)index * 3], (float)points[(size_t)index * 3 + 1],
                      (float)points[(size_t)index * 3 + 2]);
    // A negative index ends a spline; another one follows.
    if (indexes[k] < 0 && k + 1 < indexes.size())
      shape->AddSpline(new GRPSPLINE());
  }
  return shape;
}
