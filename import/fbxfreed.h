#ifndef MOPRA_IMPORT_FBXFREED_H
#define MOPRA_IMPORT_FBXFREED_H

class GRPANIMATABLE;
class GRPDEFORMER;
class GRPOBJECT;

// What an FBX reader frees at the end of a load (a channel or blend shape
// no element took): the target's animations let it go first, so that no
// curve node keeps it as its target.
namespace FBXFREED
{
// The animations of the target (null: none) forget the object.
void Forget(GRPOBJECT* target, GRPANIMATABLE* freed);
// The same for every channel of the deformer.
void ForgetChannels(GRPOBJECT* target, GRPDEFORMER* deformer);
} // namespace FBXFREED

#endif
