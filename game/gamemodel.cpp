/*
 * Helpers over the engine's objects, parts and sounds that keep no state of their own. The
 * bounding box is rebuilt in the space of the object's root node by way of GetMeshRoot. The sound
 * calls ask the factory singleton for its sound factory each time and do nothing when there is
 * none.
 */
#include "game/gamemodel.h"

#include <cmath> // fmin, fmax
#include <memory>

#include "entity/mopraentity.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "platform/moprafactory.h"
#include "platform/sndfactory.h"

MOPRA::NODE* GAMEMODEL::GetMeshRoot(MOPRA::OBJECT* object)
{
  MOPRA::NODE* root = object->FindNode("root");
  // A node named "root" deeper in the tree does not count; it must hang directly under the
  // object's root node.
  return root && root->GetParent() == object->GetRootNode() ? root : object->GetRootNode();
}

void GAMEMODEL::UpdateBoundingBox(MOPRA::OBJECT* object)
{
  object->UpdateBoundingBox();
  MOPRA::NODE* root = GetMeshRoot(object);
  if (root == object->GetRootNode())
    return;
  // The local matrix must be current before the corners go through it.
  root->UpdateLocalMatrix();
  float* box = object->GetBoundingBox();
  float low[3] = {0.0f, 0.0f, 0.0f};
  float high[3] = {0.0f, 0.0f, 0.0f};
  for (int corner = 0; corner < 8; corner++)
  {
    // The bits of corner pick min or max per axis: corner 5 (binary 101) reads box[1], box[2] and
    // box[5], so max x, min y, max z. All eight are needed, since a rotation can make any of them
    // the new extreme.
    GRPVECTOR point(box[corner & 1], box[2 + ((corner >> 1) & 1)], box[4 + ((corner >> 2) & 1)]);
    GRPVECTOR moved = root->GetLocalMatrix().TransformPoint(point);
    const float xyz[3] = {moved.x, moved.y, moved.z};
    for (int axis = 0; axis < 3; axis++)
    {
      low[axis] = corner == 0 ? xyz[axis] : std::fmin(low[axis], xyz[axis]);
      high[axis] = corner == 0 ? xyz[axis] : std::fmax(high[axis], xyz[axis]);
    }
  }
  // min and max per axis, then size, centre and half size.
  for (int axis = 0; axis < 3; axis++)
  {
    // Written only after the loop above has read every corner from this same array.
    box[2 * axis] = low[axis];
    box[2 * axis + 1] = high[axis];
    box[6 + axis] = high[axis] - low[axis];
    box[9 + axis] = (low[axis] + high[axis]) * 0.5f;
    box[12 + axis] = (high[axis] - low[axis]) * 0.5f;
  }
}

MOPRA::OBJECT* GAMEMODEL::Copy(const std::string& name)
{
  std::unique_ptr<MOPRA::OBJECT> copy(MOPRA::MODEL::Instantiate(name));
  if (!copy)
    return nullptr;
  // The unique_ptr still owns the copy here, so it is freed if Register throws; release follows
  // once the registry holds it.
  MOPRA::OBJECT::Register(copy.get());
  return copy.release();
}

MOPRA::ENTITY* GAMEMODEL::GetFirstPart(MOPRA::OBJECT* object)
{
  if (!object || object->GetParts()->GetSize() == 0)
    return nullptr;
  return object->GetParts()->Get(0);
}

void GAMEMODEL::SetMaterialSlot(MOPRA::ENTITY* part, int index, MOPRA::MATERIAL* material)
{
  if (!part || index < 0)
    return;
  KVECTOR<MOPRA::MATERIAL*>* slots = part->GetMaterials();
  // Index 2 on a part without slots adds three nulls, then fills the last.
  while (slots->size <= (uint32_t)index)
    slots->Add(nullptr);
  slots->data[index] = material;
}

void GAMEMODEL::ShowFrame(MOPRA::ENTITY* part, int frame)
{
  if (!part)
    return;
  part->SetFrameStep(0.0f);
  part->SetFrameTime((float)frame);
}

int GAMEMODEL::GetAnimationState(MOPRA::OBJECT* object, int id)
{
  return object ? object->GetPlayer()->GetState(id) : 0;
}

namespace
{
SNDFACTORY* Sounds()
{
  return MOPRA::FACTORY::GetInstance()->GetSoundFactory();
}
} // namespace

SNDELEMENT* GAMEMODEL::CreateSound(const std::string& name)
{
  SNDFACTORY* factory = Sounds();
  if (!factory)
    return nullptr;
  std::u16string wide(name.begin(), name.end());
  return factory->CreateSound(wide.c_str(), false);
}

void GAMEMODEL::PlaySound(SNDELEMENT* sound)
{
  if (sound && Sounds())
    Sounds()->PlaySound(sound);
}

void GAMEMODEL::StopSound(SNDELEMENT* sound)
{
  if (sound && Sounds())
    Sounds()->StopSound(sound);
}
