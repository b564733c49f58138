/*
 * Rolls a failed load back by list lengths and noted pointers. Mark records how long the target's
 * lists are, the load reports materials, textures and node moves as it goes, and then either Undo
 * or Clear ends the round. Undo relies on the load adding its members at the end of the lists,
 * since whatever lies past the mark is deleted. Anything that may need memory is done while
 * noting, so that a rollback after a refused allocation can still run.
 */
#include "import/grploadundo.h"

#include <new> // std::bad_alloc
#include <type_traits> // is_base_of

#include "foundation/knomemory.h"
#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationstack.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grpowneditem.h"
#include "graphics/grptexture.h"

namespace
{
// The library's RemoveMaterial of a material (not of a name).
constexpr bool (GRPMATERIALLIBRARY::*REMOVE_MATERIAL)(GRPMATERIAL*) = &GRPMATERIALLIBRARY::RemoveMaterial;

// Null when the object has no animation control or one of another type, so callers test the
// result.
GRPANIMATION::CONTROL* ControlOf(GRPOBJECT* object)
{
  return dynamic_cast<GRPANIMATION::CONTROL*>(object->GetAnimationControl());
}

// Deletes the members listed past the mark, the last first. A member the
// object watches leaves every list of the object as it goes.
template <typename T>
void DeletePast(KVECTOR<T*>* list, uint32_t mark)
{
  // With a mark of 5 and 8 members now, indices 7, 6 and 5 go and 0 to 4 stay. The size is read
  // anew each round, as a deleted member may take itself out of other lists.
  while (list->size > mark)
  {
    T* member = list->data[list->size - 1];
    list->DeleteIndex(list->size - 1);
    // A node leaves its parent first, which counts it no more.
    if constexpr (std::is_base_of_v<GRPNODE, T>)
      member->Detach();
    delete member;
  }
}
} // namespace

void GRPLOADUNDO::Mark(GRPOBJECT* object)
{
  Clear();
  if (!object)
    return;
  root = object->GetRootNode();
  if (root)
    rootName = *root->GetName();
  // Set only after the root's name is copied: if that copy throws, target is still null and
  // UndoTarget does nothing.
  target = object;
  elements = object->GetElements()->size;
  cameras = object->GetCameras()->size;
  lights = object->GetLights()->size;
  nodes = object->GetNodes()->size;
  poses = object->GetPoses()->size;
  shapes = object->GetShapes()->size;
  GRPANIMATION::CONTROL* control = ControlOf(object);
  // A target without a control is marked 0, so Undo removes all stacks of a control the load gives
  // it.
  stacks = control ? control->GetStacks()->keys.size : 0;
}

void GRPLOADUNDO::FileHeld()
{
  if (filed)
    return;
  held.Reserve((size_t)nodes + cameras + lights);
  auto file = [this](auto* list, uint32_t mark) {
    for (uint32_t i = 0; i < mark && i < list->size; i++)
      if (list->data[i])
        held.Emplace(list->data[i], false);
  };
  file(target->GetNodes(), nodes);
  file(target->GetCameras(), cameras);
  file(target->GetLights(), lights);
  // Reached only when all are filed; after a throw it stays false, Moving empties the map, and the
  // next move files again.
  filed = true;
}

void GRPLOADUNDO::Moving(GRPNODE* node)
{
  if (!target || !node)
    return;
  try
  {
    FileHeld();
  }
  catch (const std::bad_alloc&)
  {
    held.Clear();
    throw;
  }
  // Null means a node the target did not hold at the mark, true one already noted. A held node
  // moved from A to B and then to C is noted once, with A, and goes back to A.
  bool* noted = held.Find(node);
  if (!noted || *noted)
    return;
  // Watched once more: hung back there on Undo, it takes that watch for
  // the link.
  GRPNODE* parent = node->GetAttachedTo();
  moved.emplace_back(node, parent);
  if (parent && !node->Subscribe(parent))
  {
    moved.pop_back();
    throw std::bad_alloc();
  }
  *noted = true;
}

void GRPLOADUNDO::RestoreParents()
{
  for (auto& [node, parent] : moved)
  {
    // Three cases: a node back on its old parent only drops the extra watch; one elsewhere rejoins
    // the parent if it still watches it; one with no noted parent, or none it still watches, is
    // just detached.
    GRPNODE* now = node->GetAttachedTo();
    if (parent && now == parent)
      node->Unsubscribe(parent);
    else if (parent && node->FindSubject(parent) >= 0)
      node->Rejoin(parent);
    else if (now)
      node->Detach();
  }
  moved.clear();
}

void GRPLOADUNDO::ForgetParents()
{
  for (auto& [node, parent] : moved)
    if (parent && node->FindSubject(parent) >= 0)
      node->Unsubscribe(parent);
  moved.clear();
  held = KFLATMAP<GRPNODE*, bool>();
  filed = false;
}

template <typename T>
void GRPLOADUNDO::Note(std::set<T*>& made, T* object, bool (GRPMATERIALLIBRARY::*remove)(T*))
{
  try
  {
    made.insert(object);
  }
  catch (const std::bad_alloc&)
  {
    (GRPMATERIALLIBRARY::GetInstance()->*remove)(object);
    delete object;
    throw;
  }
}

template <typename T>
void GRPLOADUNDO::Unlist(std::set<T*>& made, bool (GRPMATERIALLIBRARY::*remove)(T*))
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  for (T* object : made)
  {
    (library->*remove)(object);
    delete object;
  }
}

void GRPLOADUNDO::Made(GRPMATERIAL* material)
{
  Note(materials, material, REMOVE_MATERIAL);
}

void GRPLOADUNDO::Made(GRPTEXTURE* texture)
{
  Note(textures, texture, &GRPMATERIALLIBRARY::RemoveTexture);
}

void GRPLOADUNDO::Undo()
{
  // The target goes first, so the scan in UndoMaterials meets only nodes that stay. Clear comes
  // last because that scan still needs target and the noted sets.
  UndoTarget();
  UndoMaterials();
  Clear();
}

void GRPLOADUNDO::UndoTarget()
{
  if (!target)
    return;
  // Held nodes back where they hung before the members made go.
  RestoreParents();
  GRPANIMATION::CONTROL* control = ControlOf(target);
  while (control && control->GetStacks()->keys.size > stacks)
  {
    // Fetched before Remove, which drops the entry that leads to it.
    GRPANIMATION::STACK* stack = control->GetStacks()->values.data[control->GetStacks()->keys.size - 1];
    control->GetStacks()->Remove(control->GetStacks()->keys.data[control->GetStacks()->keys.size - 1]);
    delete stack;
  }
  DeletePast(target->GetElements(), elements);
  DeletePast(target->GetCameras(), cameras);
  DeletePast(target->GetLights(), lights);
  DeletePast(target->GetNodes(), nodes);
  DeletePast(target->GetPoses(), poses);
  DeletePast(target->GetShapes(), shapes);
  target->SetRootNode(root);
  // Its name back where there is memory for it.
  if (root && !(*root->GetName() == rootName))
    KNOMEMORY::Run([&] { root->SetName(rootName); }, [] {});
}

void GRPLOADUNDO::UndoMaterials()
{
  // No target is needed here: materials noted without a marked object are still taken back.
  if (materials.empty() && textures.empty())
    return;
  // A node the target keeps lets go of a material that goes.
  for (uint32_t k = 0; target && k < target->GetNodes()->size; k++)
  {
    GRPNODE* node = target->GetNodes()->data[k];
    if (node->GetMaterial() && IsMade(node->GetMaterial()))
      node->SetMaterial(nullptr);
  }
  // The materials first: they borrow the textures.
  Unlist(materials, REMOVE_MATERIAL);
  Unlist(textures, &GRPMATERIALLIBRARY::RemoveTexture);
}

void GRPLOADUNDO::Clear()
{
  ForgetParents();
  target = nullptr;
  root = nullptr;
  rootName.Set(u"");
  elements = cameras = lights = nodes = poses = shapes = stacks = 0;
  materials.clear();
  textures.clear();
}
