#include "geometry/grpskin.h"

#include <algorithm> // sort, unique, lower_bound
#include <new>       // std::nothrow
#include <vector>

#include "foundation/kfbxinfluences.h"
#include "foundation/klogsink.h"
#include "geometry/grpskincluster.h"
#include "geometry/grpskinlimb.h"
#include "geometry/grpskinpose.h"
#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"

GRPSKIN::GRPSKIN()
{
  SetSubjectType(GRPSKIN_SUBJECT_TYPE);
}

GRPSKIN::~GRPSKIN()
{
  // The element observes the skin: event 2 clears its skin.
  GRPSUBJECT::Notify(GRPSUBJECT_EVENT_DELETED);
  DeleteAllObservers();
  for (uint32_t i = 0; i < subjects.size; i++)
    if (subjects.data[i])
      subjects.data[i]->RemoveObserver(this);
  ClearSubjects();
  FreeMatrices();
  clusters.DeleteContents();
}

bool GRPSKIN::AddCluster(CLUSTER* cluster)
{
  return cluster ? clusters.Add(cluster) : false;
}

bool GRPSKIN::SetPose(POSE* value)
{
  pose = value;
  return true;
}

bool GRPSKIN::AddPoseNode(GRPSUBJECT* poseNode)
{
  POSE::NODE* entry = dynamic_cast<POSE::NODE*>(poseNode);
  if (!pose || !entry)
    return false;
  SubscribeOrThrow(entry);
  return pose->AddNode(entry);
}

void GRPSKIN::FreeMatrices()
{
  delete[] boneMatrices;
  delete[] poseMatrices;
  boneMatrices = nullptr;
  poseMatrices = nullptr;
  matrixCount = 0;
}

bool GRPSKIN::AllocateMatrices()
{
  FreeMatrices();
  if (!clusters.size)
    return false;
  boneMatrices = new (std::nothrow) float[(size_t)clusters.size * 16]();
  poseMatrices = new (std::nothrow) float[(size_t)clusters.size * 16]();
  if (!boneMatrices || !poseMatrices)
  {
    FreeMatrices();
    return false;
  }
  matrixCount = clusters.size;
  return true;
}

void GRPSKIN::ComputeBoneMatrices()
{
  // The geometric transform moves the control points before the bones do.
  GRPNODE* node = element ? element->GetNode() : nullptr;
  const GRPMATRIX* geometric = node && node->IsGeometricInUse() ? node->GetGeometricMatrix() : nullptr;
  for (uint32_t i = 0; i < clusters.size && i < matrixCount; i++)
  {
    CLUSTER* cluster = clusters.data[i];
    if (!cluster)
      continue;
    if (geometric)
      (*cluster->GetTransformMatrix() * *geometric).CopyTo(poseMatrices + 16 * i);
    else
      cluster->GetTransformMatrix()->CopyTo(poseMatrices + 16 * i);
    KVECTOR<GRPNODE*>* limbs = cluster->GetLimbs();
    if (limbs->size && limbs->data[0])
      limbs->data[0]->GetWorldMatrix()->CopyTo(boneMatrices + 16 * i);
  }
}

namespace
{
// The influences of the source vertices the records name, gathered in one
// pass over the clusters' weights. A cluster gives a vertex the first
// weight it lists for it; a bone past the palette is counted, not kept.
class VERTEXINFLUENCES
{
public:
  VERTEXINFLUENCES(const KVECTOR<int32_t>& corners, uint32_t records)
      : vertices(corners.data, corners.data + (records < corners.size ? records : corners.size))
  {
    std::sort(vertices.begin(), vertices.end());
    vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
    influences.resize(vertices.size());
    lastCluster.assign(vertices.size(), UINT32_MAX);
    unaddressable.assign(vertices.size(), 0);
  }

  void AddCluster(uint32_t cluster, const KMAP<uint32_t, double>& weights)
  {
    for (uint32_t l = 0; l < weights.keys.size; l++)
    {
      // A key names the vertex whose corner index has the same 32 bits.
      const int64_t at = Place((int32_t)weights.keys.data[l]);
      if (at < 0 || lastCluster[(size_t)at] == cluster)
        continue;
      lastCluster[(size_t)at] = cluster;
      if (l >= weights.values.size)
        continue;
      if (cluster >= GRPSKIN_MAX_BONES)
        unaddressable[(size_t)at]++;
      else
        influences[(size_t)at].Add((float)cluster, weights.values.data[l]);
    }
  }

  // Writes the vertex's influences into the record; gives how many of them
  // were left out.
  uint32_t Write(int32_t vertex, float* record) const
  {
    const size_t at = (size_t)Place(vertex);
    influences[at].Write(record + GRPMESH_VERTEX_BONEINDICES, record + GRPMESH_VERTEX_BONEWEIGHTS);
    return unaddressable[at];
  }

private:
  // The vertex's place in the sorted list, or -1.
  int64_t Place(int32_t vertex) const
  {
    auto found = std::lower_bound(vertices.begin(), vertices.end(), vertex);
    return found != vertices.end() && *found == vertex ? found - vertices.begin() : -1;
  }

  std::vector<int32_t> vertices;
  std::vector<KFBXINFLUENCES> influences;
  // The last cluster that named each vertex: a later weight of it in that
  // cluster is not its first.
  std::vector<uint32_t> lastCluster;
  std::vector<uint32_t> unaddressable;
};
} // namespace

void GRPSKIN::WriteInfluences(const KVECTOR<int32_t>& corners)
{
  GRPMESH* mesh = element->GetMesh();
  float* records = mesh->GetVertexData();
  uint32_t count = (uint32_t)mesh->GetVertexCount();
  VERTEXINFLUENCES influences(corners, count);
  for (uint32_t c = 0; c < clusters.size; c++)
    if (clusters.data[c])
      influences.AddCluster(c, *clusters.data[c]->GetWeights());
  // The programs' palette holds 65 matrices: a later bone cannot be
  // addressed, so its influence is left out of each record.
  uint32_t unaddressable = 0;
  for (uint32_t v = 0; v < count && v < corners.size; v++)
    unaddressable += influences.Write(corners.data[v], records + (size_t)v * GRPMESH_VERTEX_FLOATS);
  if (unaddressable)
    KLOGSINK::Log("GRPSKIN::Setup", 4, "%u influences of bones past the %u the programs hold left out (%u clusters)",
                  unaddressable, GRPSKIN_MAX_BONES, clusters.size);
}

bool GRPSKIN::SetupElement()
{
  if (!element)
    return false;
  GRPNODE* node = element->GetNode();
  GRPMATERIAL* material = node ? node->GetMaterial() : nullptr;
  bool textured = material && material->GetLayerTypes()->size;
  element->SetProgram(GRPSHADERLIBRARY::GetProgram(textured ? u"Skinning" : u"SkinningDiffuse"));
  if (node)
  {
    node->SetScale(1.0f, 1.0f, 1.0f);
    node->SetHasPreRotation(false);
    node->SetHasPostRotation(false);
    node->Update();
    node->UpdateWorldMatrix();
    rootMatrix = *node->GetWorldMatrix();
  }
  return true;
}

bool GRPSKIN::Setup()
{
  if (!element)
    return false;
  GRPMESH* mesh = element->GetMesh();
  if (!mesh || mesh->GetVertexCount() <= 0 || !mesh->GetVertexData())
    return true;
  AllocateMatrices();
  KVECTOR<int32_t> corners;
  GetCornerIndices(mesh, corners);
  WriteInfluences(corners);
  mesh->SetUploaded(false);
  SetupElement();
  ComputeBoneMatrices();
  setUp = true;
  return true;
}

bool GRPSKIN::Update()
{
  if (!element)
    return true;
  if (GRPNODE* node = element->GetNode())
  {
    // The element's model matrix (world x geometric) is undone: the bones
    // alone place the vertices.
    rootMatrix = *node->GetWorldMatrix();
    if (node->IsGeometricInUse())
      rootMatrix = rootMatrix * *node->GetGeometricMatrix();
    rootMatrix.Inverse();
  }
  ComputeBoneMatrices();
  return true;
}

bool GRPSKIN::SetUniforms(GRPSHADERPROGRAM* program)
{
  // The clusters' matrices and bones place the vertices: a file without a
  // bind pose skins as well.
  if (!element || !program)
    return true;
  const GRPSHADERLOCATIONS& at = program->GetLocations();
  int32_t bones = (int32_t)(matrixCount < GRPSKIN_MAX_BONES ? matrixCount : GRPSKIN_MAX_BONES);
  if (at.boneRootMatrix != -1)
    GRPGL::SetUniformMatrix4(at.boneRootMatrix, rootMatrix.m);
  if (bones && at.bonePoseMatrices != -1)
    GRPGL::SetUniformMatrix4Array(at.bonePoseMatrices, bones, poseMatrices);
  if (bones && at.boneMatrices != -1)
    GRPGL::SetUniformMatrix4Array(at.boneMatrices, bones, boneMatrices);
  return true;
}

bool GRPSKIN::Notify(int event, GRPSUBJECT* subject)
{
  if (event == GRPSUBJECT_EVENT_DELETED && subject && pose && subject->GetSubjectType() == GRPSKIN_POSENODE_TYPE)
    pose->RemoveNode(subject);
  return true;
}
