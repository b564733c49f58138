/*
 * Takes objects out of a target's animation control before they are deleted. ForgetChannels reads
 * the deformer's own channel list, so it must run while the deformer still exists; a missing
 * target, control or object makes Forget do nothing.
 */
#include "import/fbxfreed.h"

#include "geometry/grpdeformer.h"
#include "geometry/grpsubdeformer.h"
#include "graphics/grpanimationplayer.h"
#include "graphics/grpobject.h"

namespace FBXFREED
{
void Forget(GRPOBJECT* target, GRPANIMATABLE* freed)
{
  GRPANIMATIONPLAYER* control = target ? target->GetAnimationControl() : nullptr;
  if (control && freed)
    control->RemoveTarget(freed);
}

void ForgetChannels(GRPOBJECT* target, GRPDEFORMER* deformer)
{
  KMAP<uint64_t, GRPSUBDEFORMER*>* channels = deformer ? deformer->GetSubDeformers() : nullptr;
  for (uint32_t k = 0; channels && k < channels->values.size; k++)
    Forget(target, channels->values.data[k]);
}
} // namespace FBXFREED
