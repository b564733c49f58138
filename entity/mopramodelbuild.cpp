// MOPRA::MODEL, build steps: nodes, their links, cameras, lights, parts and
// programs.
#include <memory> // unique_ptr

#include "entity/mopracamera.h"
#include "entity/moprafbxcamera.h"
#include "entity/moprafbxgeometry.h"
#include "entity/moprafbxlight.h"
#include "entity/moprafbxmaterials.h"
#include "entity/moprafbxnoderecord.h"
#include "entity/mopraentity.h"
#include "entity/mopralight.h"
#include "entity/mopramaterial.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopranodenames.h"
#include "entity/mopraobject.h"
#include "entity/mopraskin.h"
#include "foundation/grpmatrix.h"
#include "foundation/klogsink.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"

namespace MOPRA
{
namespace
{
bool HasTexture(MATERIAL* material, int32_t slot)
{
  auto found = material->textures.find(slot);
  return found != material->textures.end() && found->second;
}

// Node kinds by record kind: mesh 0, bone 1, empty 2.
int32_t NodeKindOf(int32_t recordKind) { return recordKind == 25 ? 1 : recordKind == 2 ? 2 : 0; }
} // namespace

bool MODEL::Build()
{
  if (readMode == 3)
  {
    BuildNodes();
    LinkNodes();
    materialRecords->LoadTextures();
    materialRecords->BuildMaterials(fileName);
    BuildCameras();
    BuildLights();
    BuildParts();
    result->SetName(fileName);
  }
  if (readMode & 2)
    BuildAnimations();
  KVECTOR<ENTITY*>* parts = result->GetParts();
  for (uint32_t i = 0; i < parts->GetSize(); i++)
    ChooseProgram(parts->Get(i));
  return true;
}

void MODEL::BuildNodes()
{
  // Two records of one name get two nodes; a node the object held before
  // this load is found by its name (several files into one object).
  const NODENAMES held(*result->GetNodes(), result->GetNodes()->GetSize());
  for (auto& entry : nodeRecords)
  {
    FBX::NODERECORD* record = entry.second.get();
    if (NODE* found = held.Find(record->name))
    {
      recordNodes[record] = found;
      continue;
    }
    NODE* node = NODE::Create();
    recordNodes[record] = node;
    node->SetName(record->name);
    node->SetPositionFloats(record->translation);
    node->SetRotationFloats(record->rotation);
    node->SetScaleFloats(record->scaling);
    node->SetRotationOrder(record->rotationOrder);
    node->SetPrePostRotation(record->preRotation, record->postRotation);
    node->UpdateLocalMatrix();
    GRPMATRIX translation, rotation, scale;
    translation.BuildTranslationMatrix(record->geometricTranslation[0], record->geometricTranslation[1],
                                       record->geometricTranslation[2]);
    rotation.BuildRotationMatrix(record->geometricRotation[0], record->geometricRotation[1],
                                 record->geometricRotation[2]);
    scale.BuildScaleMatrix(record->geometricScaling[0], record->geometricScaling[1], record->geometricScaling[2]);
    node->GetGeometricMatrix() = translation * rotation * scale;
    node->SetKind(NodeKindOf(record->kind));
    result->GetNodes()->Add(node);
  }
}

NODE* MODEL::NodeOf(const FBX::NODERECORD* record) const
{
  auto found = record ? recordNodes.find(record) : recordNodes.end();
  return found != recordNodes.end() ? found->second : nullptr;
}

void MODEL::LinkNodes()
{
  for (auto& entry : nodeRecords)
  {
    FBX::NODERECORD* record = entry.second.get();
    NODE* node = NodeOf(record);
    // A model without a parent line hangs under the file's root, as a model
    // linked to id 0 does; the root hangs under the object's root node,
    // which places the whole model.
    const FBX::NODERECORD* up = record->parent;
    auto root = nodeRecords.find(0);
    if (!up && record->id != 0 && root != nodeRecords.end())
      up = root->second.get();
    NODE* parent = up ? NodeOf(up) : result->GetRootNode();
    if (node && parent && parent != node)
      node->SetParent(parent);
    // Only a model under another model takes its inherit type: "root" and
    // the object's root node place the scene and are no FBX parents.
    bool modelParent = record->parent && record->parent->id != 0;
    if (node && record->id != 0)
      node->SetInheritType(modelParent ? record->inheritType : (uint32_t)KFBXINHERIT::RSRS);
  }
}

void MODEL::BuildCameras()
{
  for (auto& entry : cameras)
  {
    FBX::CAMERA* record = entry.second.get();
    NODE* node = NodeOf(record->model);
    if (!node)
      continue;
    std::unique_ptr<CAMERA> camera(new CAMERA());
    // A camera given no field of view keeps its own.
    if (record->fieldOfView != 0)
      camera->SetZoom(record->fieldOfView);
    // A zero height keeps the camera's own aspect.
    if (record->aspectHeight != 0)
      camera->SetAspect(record->aspectWidth / record->aspectHeight);
    camera->SetParent(node);
    camera->SetViewFromParent(true);
    auto aim = aims.find(record->model ? record->model->id : 0);
    auto aimed = aim != aims.end() ? nodeRecords.find(aim->second) : nodeRecords.end();
    if (aimed != nodeRecords.end() && NodeOf(aimed->second.get()) != node)
      camera->SetAim(NodeOf(aimed->second.get()));
    camera->SetPosition(0, 0, 0);
    camera->SetName(node->GetName());
    camera->MarkViewChanged();
    result->GetCameras()->Add(camera.get());
    camera.release();
  }
}

void MODEL::BuildLights()
{
  for (auto& entry : lights)
  {
    FBX::LIGHT* record = entry.second.get();
    NODE* node = NodeOf(record->model);
    if (!node)
      continue;
    float k = record->multiplier * unitScaleFactor * 25;
    std::unique_ptr<LIGHT> light(new LIGHT());
    light->SetNode(node);
    light->SetName(node->GetName());
    light->SetAmbient(0, 0, 0, 1);
    light->SetDiffuse(k * record->color[0], k * record->color[1], k * record->color[2], 1);
    result->GetLights()->Add(light.get());
    light.release();
  }
}

void MODEL::BuildParts()
{
  // The parts first, one after another, so that a frame walks them in
  // memory order; then each one's skin, mesh and materials.
  std::vector<ENTITY*> made(partMap.size());
  for (ENTITY*& part : made)
    part = ENTITY::Create();
  size_t at = 0;
  for (auto& entry : partMap)
  {
    const std::string& modelName = entry.second->name;
    std::string partName = modelName.size() > 7 ? modelName.substr(7) : std::string();
    // The skin first: it gives the vertices their bone places.
    NODE* node = NodeOf(entry.second);
    GRPMATRIX geometric(1);
    if (node)
      geometric = node->GetGeometricMatrix();
    // The skin is the part's once adopted.
    std::unique_ptr<SKIN> skin(entry.first->skin ? BuildSkin(entry.first, partName, geometric) : nullptr);
    const bool built = entry.first->mesh;
    MESH* mesh = entry.first->BuildMesh();
    if (!built && entry.first->leftOutPolygons)
      KLOGSINK::Log("MOPRA::MODEL::ParseDocument", 3,
                    "\"%s\": geometry \"%s\": %zu polygons with an index no 32-bit integer holds or no array reaches left out",
                    fileName.c_str(), entry.first->name.c_str(), entry.first->leftOutPolygons);
    ENTITY* part = made[at++];
    part->SetName(partName);
    part->SetMesh(mesh);
    part->SetNode(node);
    materialRecords->AssignMaterials(part, entry.second->id);
    result->GetParts()->Add(part);
    if (skin)
    {
      part->AdoptSkin(skin.get());
      skin.release()->Bind(result);
    }
  }
}

void MODEL::ChooseProgram(ENTITY* part)
{
  MESH* mesh = part ? part->GetMesh() : nullptr;
  if (!mesh)
    return;
  const char* name = mesh->HasFlags(0x80) ? "vertexcolor" : "diffuse";
  MATERIAL* material = part->GetMaterial();
  if (material)
  {
    name = mesh->HasFlags(0x200) ? "multimaterial" : "texture";
    // Samplers in arrays take constant indices: the material programs read
    // a fixed number of elements, and faces of the later ones draw black.
    const uint32_t materials = part->GetMaterials()->size;
    if (mesh->HasFlags(0x200) && materials > (uint32_t)PROGRAM::MATERIAL_ELEMENTS_LOOKED_UP)
      KLOGSINK::Log("MOPRA::MODEL::ChooseProgram", 3,
                    "part \"%s\": %u materials, the material programs draw the first %d; the faces of the others "
                    "stay black",
                    part->GetName().c_str(), materials, PROGRAM::MATERIAL_ELEMENTS_LOOKED_UP);
    // Metalness and roughness maps.
    if (HasTexture(material, 2) && HasTexture(material, 3))
      name = "pbr";
  }
  if (part->GetSkin())
    name = "skin";
  part->SetProgram(PROGRAMLIBRARY::GetProgram(name));
}
} // namespace MOPRA
