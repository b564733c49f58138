/*
 * Resets the rotation order and the pre- and post-rotation of a node whose rotation is inactive;
 * an active or null node stays untouched.
 */
#include "import/fbxrotationactive.h"

#include "foundation/kfbxrotationorder.h"
#include "graphics/grpnode.h"

namespace FBXROTATIONACTIVE
{
void Apply(GRPNODE* node, bool active)
{
  if (active || !node)
    return;
  node->SetRotationOrder(KFBXROTATIONORDER::XYZ);
  node->SetPreRotation(0.0f, 0.0f, 0.0f);
  node->SetHasPreRotation(false);
  node->SetPostRotation(0.0f, 0.0f, 0.0f);
  node->SetHasPostRotation(false);
}
} // namespace FBXROTATIONACTIVE
