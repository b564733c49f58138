#ifndef MOPRA_IMPORT_FBXROTATIONACTIVE_H
#define MOPRA_IMPORT_FBXROTATIONACTIVE_H

class GRPNODE;

// A model's "RotationActive" for both classic FBX readers: a model whose
// rotation is not active (0, the default), or whose rotation space is for
// its limits only ("RotationSpaceForLimitOnly" 1), turns X, Y, Z and has
// no pre- or post-rotation, whatever else it writes.
namespace FBXROTATIONACTIVE
{
// After the model's properties are read: an inactive node's order, pre-
// and post-rotation go back to none.
void Apply(GRPNODE* node, bool active);
} // namespace FBXROTATIONACTIVE

#endif
