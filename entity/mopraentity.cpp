/*
 * Updates and draws parts, each a mesh placed by a node. Update refreshes the node's matrices and
 * advances the frame time; a later draw sends both on, as the model matrix and as the materials'
 * frame. Within an object's frame, UpdateInFrame lends the caller's round number to Update, so
 * that the parts share world matrices already made. Created entities sit in one static registry in
 * order of creation, and the three programs are shared by all entities.
 */
#include "entity/mopraentity.h"

#include <memory> // unique_ptr
#include <typeinfo>

#include <GL/glew.h>

#include "entity/mopramaterial.h"
#include "entity/mopramesh.h"
#include "entity/mopranode.h"
#include "entity/mopraskin.h"
#include "foundation/kprefetch.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogram.h"

namespace MOPRA
{
KVECTOR<ENTITY*> ENTITY::registry;

namespace
{
// The default entity program and the two shadow programs.
PROGRAM programs[3];

// Half visible or less is hidden.
const float VISIBILITY_THRESHOLD = 0.5f;
} // namespace

// Does not register the entity: one built directly, such as a camera's sky, belongs to whoever
// holds it.
ENTITY::ENTITY() : program(&programs[0]), depthFunction(GL_LESS), cullFace(GL_BACK)
{
}

ENTITY::~ENTITY()
{
  if (ownsSkin)
    delete skin;
}

void ENTITY::AdoptSkin(SKIN* value)
{
  // Adopting the skin already held must not delete it. Passing null frees an owned skin and ends
  // the ownership.
  if (ownsSkin && skin != value)
    delete skin;
  skin = value;
  ownsSkin = value != nullptr;
}

ENTITY* ENTITY::Create()
{
  // Refused its entry (std::bad_alloc), the part goes.
  std::unique_ptr<ENTITY> made(new ENTITY());
  Register(made.get());
  return made.release();
}

// The registry takes over the entity: it must come from new, stand in the list once and not be
// deleted elsewhere, since DeleteAll deletes each entry.
ENTITY* ENTITY::Register(ENTITY* entity)
{
  registry.Add(entity);
  return entity;
}

void ENTITY::DeleteAll()
{
  for (uint32_t i = 0; i < registry.size; i++)
    delete registry.data[i];
  registry.Resize(0);
}

// Works from the end, so the older entries keep their places: with 13 registered and a count of
// 10, entries 12, 11 and 10 go. Each leaves the list before it is deleted.
void ENTITY::DeleteFrom(uint32_t count)
{
  while (registry.size > count)
  {
    ENTITY* entity = registry.data[registry.size - 1];
    registry.DeleteIndex(registry.size - 1);
    delete entity;
  }
}

PROGRAM* ENTITY::GetDefaultProgram()
{
  return &programs[0];
}

PROGRAM* ENTITY::GetShadowProgram(int which)
{
  return (which == 0 || which == 1) ? &programs[1 + which] : nullptr;
}

// The program objects themselves stay, so the pointers entities hold to them remain valid.
void ENTITY::ReleaseProgramGLObjects()
{
  for (PROGRAM& record : programs)
    record.ReleaseGLObjects();
}

void ENTITY::CreateNode()
{
  node = NODE::Create();
}

bool ENTITY::SetSelected(bool on)
{
  // Selecting and deselecting both reset the colour to green, so a custom selection colour has to
  // be set afterwards.
  selectionColor = COLOR(0.0f, 1.0f, 0.0f, 1.0f);
  selectionValue = 1.0f;
  selected = on;
  return true;
}

bool ENTITY::Draw()
{
  return DrawWithProgram(program);
}

bool ENTITY::Update()
{
  UpdateNodeMatrices();
  // Time advances by a fixed step per call, not by the clock.
  frameTime += frameStep;
  return true;
}

bool ENTITY::UpdateInFrame(uint32_t& worldPass)
{
  // Update takes no argument, so the round reaches UpdateNodeMatrices through this member. It is
  // cleared afterwards because it points at the caller's variable; a later plain Update then works
  // from the top of the chain.
  frameWorldPass = &worldPass;
  const bool done = Update();
  frameWorldPass = nullptr;
  return done;
}

void ENTITY::UpdateAllInFrame(KVECTOR<ENTITY*>& entities, uint32_t& worldPass, uint32_t from)
{
  for (uint32_t i = from; i < entities.size; i++)
  {
    PrefetchFrame(entities, i);
    if (entities.data[i])
      entities.data[i]->UpdateInFrame(worldPass);
  }
}

void ENTITY::PrefetchFrame(const KVECTOR<ENTITY*>& entities, uint32_t at)
{
  // Finding a node means reading its entity first, so the entity is fetched one lead earlier. If
  // the lead were 4, position 10 would fetch entity 18 and the node of entity 14.
  const uint32_t ahead = NODE::FRAME_AHEAD;
  if (at + 2 * ahead < entities.size && entities.data[at + 2 * ahead])
  {
    const ENTITY* entity = entities.data[at + 2 * ahead];
    KPREFETCH::Line(entity);
    KPREFETCH::Line(&entity->node);
  }
  if (at + ahead < entities.size && entities.data[at + ahead] && entities.data[at + ahead]->node)
    entities.data[at + ahead]->node->PrefetchFrame();
}

// Stops at the first entity that does not qualify, even if later ones would, so the list is still
// updated in order. The caller keeps next and can go on from there after another node.
void ENTITY::UpdatePlacedBy(const NODE* made, KVECTOR<ENTITY*>& entities, uint32_t& next, uint32_t& worldPass)
{
  for (; next < entities.size; next++)
  {
    ENTITY* entity = entities.data[next];
    // An update of another class may look at nodes not made yet.
    if (entity && (entity->node != made || typeid(*entity) != typeid(ENTITY)))
      return;
    if (entity)
      entity->UpdateInFrame(worldPass);
  }
}

void ENTITY::UpdateNodeMatrices()
{
  if (!node)
    return;
  const bool moved = node->UpdateLocalMatrix();
  if (!frameWorldPass)
  {
    node->UpdateWorldMatrix();
    return;
  }
  // The round's matrices below this node were made from its old local one.
  if (moved && node->MayHaveMadeBelow(*frameWorldPass))
    *frameWorldPass = NODE::BeginWorldPass();
  node->UpdateWorldMatrix(*frameWorldPass);
}

// Writes to the program in use, so Use must come first. Without a current program or a model
// uniform it does nothing.
void ENTITY::SetModelUniforms()
{
  PROGRAM* current = PROGRAM::GetCurrent();
  if (!current)
    return;
  const int32_t modelAt = current->GetLocation(PROGRAM::LOCATION_MODEL);
  if (modelAt == -1)
    return;
  GRPMATRIX model(1);
  // The geometric matrix acts on the mesh first, then the world matrix places it.
  if (node)
    model.Multiply(node->GetWorldMatrix(), node->GetGeometricMatrix());
  PROGRAM::SetMatrixAt(modelAt, model.m);
  // Normals need the inverse transpose to stay perpendicular under uneven scaling: where x is
  // stretched by 2, a normal's x is halved.
  const int32_t normalAt = current->GetLocation(PROGRAM::LOCATION_TRANSPOSEINVERSEMODEL);
  if (normalAt == -1)
    return;
  // A singular matrix stays as it is: its transpose is sent.
  GRPMATRIX inverse(model);
  inverse.Inverse();
  GRPMATRIX transposed;
  inverse.GetTransposed(transposed);
  PROGRAM::SetMatrixAt(normalAt, transposed.m);
}

void ENTITY::BindMaterials(PROGRAM* target)
{
  // The main material decides: without it the entity colour is used even if the array has entries.
  // The array counts only from two entries on.
  if (!material)
  {
    PROGRAM::SetVector4At(target->GetMaterial().locations[MATERIALUNIFORMS::COLOR], color.GetRed(),
                          color.GetGreen(), color.GetBlue(), color.GetAlpha());
    // Lit as a material made in code would be.
    PROGRAM::SetFloatAt(target->GetMaterial().locations[MATERIALUNIFORMS::SHININESS], MATERIAL::DEFAULT_SHININESS);
    MATERIAL::BindOnly(nullptr, 0);
    return;
  }
  if (materials.size > 1)
  {
    // The game fills slots by index: an empty slot is skipped and still counts.
    for (uint32_t i = 0; i < materials.size; i++)
    {
      if (materials[i])
        materials[i]->SetFrame(frameTime);
      MATERIAL::BindOnly(materials[i], (int)i);
    }
    return;
  }
  material->SetFrame(frameTime);
  MATERIAL::BindOnly(material, 0);
}

bool ENTITY::IsShown() const
{
  return visible && !(node && node->GetVisibility() < VISIBILITY_THRESHOLD);
}

bool ENTITY::DrawWithProgram(PROGRAM* with)
{
  if (!IsShown() || !mesh || !with)
    return false;
  // Comes before the uniforms below, which go to the program in use.
  with->Use();
  SetModelUniforms();
  PROGRAM::SetVector4At(with->GetMaterial().locations[MATERIALUNIFORMS::SELECTIONCOLOR], selectionColor.GetRed(),
                        selectionColor.GetGreen(), selectionColor.GetBlue(), selectionColor.GetAlpha());
  BindMaterials(with);
  if (overlayMaterial)
    overlayMaterial->Bind(0);
  if (skin)
    skin->Upload();
  // Depth, wireframe and culling are set for every draw, so no state carries over from the
  // previous entity. A cull face of 0 turns culling off.
  GRPGL::SetDepthFunc(depthFunction);
  GRPGL::SetWireframe(wireframe);
  GRPGL::SetCulling(cullFace != 0, GL_BACK, GL_CCW);
  mesh->Draw();
  return true;
}

// Mesh, materials and program are shared, while the node and skin are the clone's own. What is not
// set here, such as the colour, overlay and depth function, starts at its default.
ENTITY* ENTITY::Clone()
{
  ENTITY* clone = Create();
  clone->visible = visible;
  clone->name = name;
  clone->material = material;
  for (uint32_t i = 0; i < materials.size; i++)
    clone->materials.Add(materials[i]);
  clone->mesh = mesh;
  clone->program = program;
  if (node)
  {
    clone->node = NODE::Create();
    clone->node->CopyTransform(node);
  }
  if (skin)
  {
    clone->skin = new SKIN();
    clone->skin->CopyFrom(*skin);
    // The copied skin must refer to the clone, not to the entity it was copied from.
    clone->skin->SetEntity(clone);
    clone->ownsSkin = true;
  }
  return clone;
}
} // namespace MOPRA
