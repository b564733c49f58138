/*
 * Turns bones into a palette of matrices for a part's program. Bind resolves the bone names to
 * node indices and finds the part; Upload then refreshes the palette from the nodes' present world
 * matrices and sends it. Bones have to be added before Bind, since it resolves the ones present at
 * that moment.
 */
#include "entity/mopraskin.h"

#include "entity/mopraentity.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "foundation/klogsink.h"
#include "graphics/mopraprogram.h"

namespace MOPRA
{
void SKIN::CopyFrom(const SKIN& other)
{
  name = other.name;
  entity = other.entity;
  object = other.object;
  for (int i = 0; i < MAX_BONES; i++)
    palette[i] = other.palette[i];
  bones = other.bones;
}

bool SKIN::AddBone(const BONE& bone)
{
  // This limit keeps UpdatePalette inside the palette and Upload inside its local array.
  if (bones.size() >= (size_t)MAX_BONES)
    return false;
  bones.push_back(bone);
  return true;
}

void SKIN::Bind(OBJECT* target)
{
  if (!target)
    return;
  for (BONE& bone : bones)
  {
    bone.node = target->FindNode(bone.name);
    // A bone without a node keeps the bind pose (an identity palette entry).
    bone.nodeIndex = bone.node ? target->FindNodeIndex(bone.name) : -1;
    // Renamed after both lookups, so that they search by the same text.
    if (bone.node)
      bone.name = bone.node->GetName();
    else
      KLOGSINK::Log("MOPRA::SKIN::Bind", 3, "skin \"%s\": no node \"%s\" for a bone; its vertices keep the bind pose",
                    name.c_str(), bone.name.c_str());
  }
  entity = target->FindEntity(name);
  object = target;
}

void SKIN::UpdatePalette()
{
  KVECTOR<NODE*>* nodes = object ? object->GetNodes() : nullptr;
  for (size_t i = 0; i < bones.size(); i++)
  {
    const BONE& bone = bones[i];
    uint32_t at = (uint32_t)bone.nodeIndex;
    // An index past the node list gives no node and leaves the palette entry as it was.
    NODE* node = nodes && bone.nodeIndex >= 0 && at < nodes->size ? nodes->data[at] : nullptr;
    if (node)
      palette[i] = node->GetWorldMatrix() * bone.transform;
    else if (bone.nodeIndex < 0)
      palette[i] = GRPMATRIX(1);
  }
}

void SKIN::Upload()
{
  PROGRAM* program = entity ? entity->GetProgram() : nullptr;
  if (!program)
    return;
  // Made current first, because the matrices go to the program in use.
  program->Use();
  UpdatePalette();
  int32_t location = program->GetUniformLocation("boneMatrices");
  if (location == -1 || bones.empty())
    return;
  // Sixteen floats a bone: bone 2 starts at 2 * 16 = 32.
  float matrices[MAX_BONES * 16];
  for (size_t i = 0; i < bones.size(); i++)
    for (int k = 0; k < 16; k++)
      matrices[i * 16 + k] = palette[i].m[k];
  PROGRAM::SetMatrixArrayAt(location, (int32_t)bones.size(), matrices);
}
} // namespace MOPRA
