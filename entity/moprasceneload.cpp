// SCENE::Load: a JSON scene description read into a record, then built.
#include "entity/moprascene.h"

#include "entity/moprabloom.h"
#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopralight.h"
#include "entity/mopramaterial.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascenedescription.h"
#include "entity/moprascreensize.h"
#include "entity/mopratexturecache.h"
#include "foundation/kjsonfile.h"
#include "foundation/klogsink.h"
#include "graphics/mopraprogramlibrary.h"

namespace MOPRA
{
namespace
{
// Point and spot lights have four entries each in the "lightning" block.
const uint32_t LIGHT_ENTRIES = 4;

// An unknown name gives null. ObjectWithMesh hands that on to SetMesh, so the entity is still
// made, named and placed.
MESH* MeshByName(const std::string& text)
{
  if (text == "cube")
    return MESH::CreateBox(false);
  if (text == "plane")
    return MESH::GetUnitPlane();
  if (text == "cylinder")
    return MESH::CreateCylinder(64, 64, 0.0f);
  if (text == "sphere")
    return MESH::GetSphere(64, 64, 1.0f);
  return nullptr;
}

// One part with the mesh on a node below the object's root, "texture".
OBJECT* ObjectWithMesh(const std::string& text)
{
  OBJECT* object = OBJECT::Create();
  ENTITY* part = ENTITY::Create();
  part->SetMesh(MeshByName(text));
  NODE* node = NODE::Create();
  // The part's node hangs below the root, because Place applies the entity's transform to the root
  // node.
  node->SetParent(object->GetRootNode());
  part->SetNode(node);
  part->SetProgram(PROGRAMLIBRARY::GetProgram("texture"));
  object->AddEntity(part);
  return object;
}

// Applies only the keys the description gives; an instantiated model otherwise keeps the name and
// root transform it came with.
void Place(OBJECT* object, const SCENEDESCRIPTION::ENTITY& item)
{
  if (item.name.present)
    object->SetName(item.name.text);
  NODE* root = object->GetRootNode();
  if (item.position.present)
    root->Move(item.position.v[0], item.position.v[1], item.position.v[2]);
  if (item.rotation.present)
    root->Rotate(item.rotation.v[0], item.rotation.v[1], item.rotation.v[2]);
  if (item.scale.present)
    root->Scale(item.scale.v[0], item.scale.v[1], item.scale.v[2]);
}
} // namespace

bool SCENE::Load(const std::string& text)
{
  const std::string path = TEXTURECACHE::GetInstance()->GetGraphicsRoot() + text;
  SCENEDESCRIPTION description;
  std::string failure;
  const std::string content = KJSONFILE(path).ReadFile();
  if (content.empty())
    failure = "cannot be read or is empty";
  // An empty failure means the file was read, and only then is its content parsed. Both kinds of
  // error return here, before the scene has been touched.
  if (!failure.empty() || !description.Read(content, failure))
  {
    KLOGSINK::Log("MOPRA::SCENE::Load", 3, "\"%s\": %s", path.c_str(), failure.c_str());
    return false;
  }
  // The cameras and stages it makes at the window's size then follow the
  // screen from that size.
  FollowScreen();
  // Cameras come first because SetSkybox reaches only cameras already added and lights look up
  // their "attach" camera by name. Entities come before lights, so "attach" can also name a camera
  // that a model brought in. Lights that models brought in are retired with the rest when the
  // description has its own "lights".
  LoadCameras(description);
  if (description.environment.present)
    if (MATERIAL* sky = TEXTURECACHE::GetInstance()->GetEnvironment(description.environment.text))
      SetSkybox(sky);
  LoadEntities(description);
  LoadLights(description);
  LoadPostProcesses(description);
  return true;
}

// Replaces the camera list when the description has one, otherwise keeps it. Either way the first
// camera listed becomes current, so loading can change the current camera even without a "cameras"
// key.
void SCENE::LoadCameras(const SCENEDESCRIPTION& description)
{
  if (description.hasCameras)
  {
    // The old cameras are retired rather than deleted: they leave the list but stay owned by the
    // scene until it is destroyed.
    RetireCameras();
    for (const SCENEDESCRIPTION::CAMERA& item : description.cameras)
    {
      CAMERA* camera = new CAMERA();
      camera->SetViewport(WINDOWWIDTH, WINDOWHEIGHT);
      camera->SetName(item.name);
      if (item.position.present)
        camera->SetPosition(item.position.v[0], item.position.v[1], item.position.v[2]);
      if (item.angles.present)
        camera->SetAngles(item.angles.v[0], item.angles.v[1], item.angles.v[2]);
      if (!CAMERA::GetCurrent())
        CAMERA::SetCurrent(camera);
      cameras.Add(camera);
    }
  }
  // Without cameras the current ones stay as they were.
  if (cameras.size)
    SetCurrentCamera(cameras.data[0]);
}

// Adds to the objects already in the scene; nothing is removed first. An item with both "mesh" and
// "model" adds two objects, and the name and transform go to the model. If the model cannot be
// instantiated, they go to the mesh object.
void SCENE::LoadEntities(const SCENEDESCRIPTION& description)
{
  for (const SCENEDESCRIPTION::ENTITY& item : description.entities)
  {
    OBJECT* made = nullptr;
    if (item.mesh.present)
    {
      made = ObjectWithMesh(item.mesh.text);
      Add(made);
    }
    if (item.model.present)
      if (OBJECT* model = MODEL::Instantiate(item.model.text))
      {
        Add(model);
        made = model;
      }
    if (made)
      Place(made, item);
  }
}

void SCENE::LoadLights(const SCENEDESCRIPTION& description)
{
  if (!description.hasLights)
    return;
  RetireLights();
  for (size_t i = 0; i < description.lights.size(); i++)
  {
    const SCENEDESCRIPTION::LIGHT& item = description.lights[i];
    // The index is the position in the whole list, not a count per type. A point light at position
    // 3 is kept and one at 4 is skipped, while a directional light at 4 is still made. Skipping
    // does not renumber the lights that follow.
    if (item.type != LIGHT::DIRECTIONAL && i >= LIGHT_ENTRIES)
    {
      KLOGSINK::Log("MOPRA::SCENE::Load", 3, "light %u: index past the %u entries of its type, skipped",
                    (unsigned)i, (unsigned)LIGHT_ENTRIES);
      continue;
    }
    LIGHT* light = new LIGHT(item.type);
    // Defaults go in first, so that the "diffuse" and "attenuation" keys handled below can
    // override them.
    light->SetDiffuse(300, 300, 300, 1);
    light->SetAttenuation(1, 0, 0);
    if (item.texture.present)
      if (MATERIAL* material = TEXTURECACHE::GetInstance()->LoadMaterial(item.texture.text))
        light->SetTexture(material->textures[MATERIAL_SLOT_ALBEDO]);
    // The search does not stop at the first match: with two cameras of the same name, the light
    // ends up on the node of the later one. A name that matches none leaves the light on its own
    // node.
    if (item.attach.present)
      for (uint32_t c = 0; c < cameras.size; c++)
        if (cameras.data[c]->GetName() == item.attach.text)
          light->SetNode(cameras.data[c]->GetNode());
    // Runs after the attachment, so the position is written to the node the light holds by then.
    if (item.position.present)
      light->GetNode()->SetPosition(item.position.v[0], item.position.v[1], item.position.v[2]);
    if (item.direction.present)
      light->SetDirection(item.direction.v[0], item.direction.v[1], item.direction.v[2]);
    if (item.cut.present)
      light->SetCone(item.cut.v[0], item.cut.v[1]);
    if (item.diffuse.present)
      light->SetDiffuse(item.diffuse.v[0], item.diffuse.v[1], item.diffuse.v[2], 1);
    if (item.attenuation.present)
      light->SetAttenuation(item.attenuation.v[0], item.attenuation.v[1], item.attenuation.v[2]);
    light->SetIndex((int32_t)i);
    lights.Add(light);
  }
}

// Stages join the chain in the order of the list, behind those already there; unlike cameras and
// lights, the old ones are not retired.
void SCENE::LoadPostProcesses(const SCENEDESCRIPTION& description)
{
  for (const SCENEDESCRIPTION::POSTPROCESS& item : description.postProcesses)
  {
    FRAMEBUFFER* made = nullptr;
    // For "hdr" a zero means not given: gamma 0 becomes 2.2 and exposure 0 becomes 0.22, even when
    // the description spells out the zero. Each value is defaulted on its own, so gamma 1.8
    // without an exposure gives 1.8 and 0.22.
    if (item.type == "bloom")
      made = BLOOM::Create(WINDOWWIDTH, WINDOWHEIGHT);
    else if (item.type == "hdr")
      made = HDRFIX::Create(WINDOWWIDTH, WINDOWHEIGHT, item.gamma == 0.0f ? 2.2f : item.gamma,
                            item.exposure == 0.0f ? 0.22f : item.exposure);
    AddPostProcess(made);
  }
}
} // namespace MOPRA
