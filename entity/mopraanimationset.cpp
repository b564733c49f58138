#include "entity/mopraanimationset.h"

#include "entity/mopraanimationclip.h"

namespace MOPRA
{
namespace ANIMATION
{
SET::~SET()
{
  for (auto& entry : clips)
    delete entry.second;
}

void SET::AddAnimation(CLIP* clip)
{
  if (!clip)
    return;
  CLIP*& slot = clips[clip->GetID()];
  if (slot != clip)
    delete slot;
  slot = clip;
}

CLIP* SET::GetAnimation(int32_t id) const
{
  auto found = clips.find(id);
  return found == clips.end() ? nullptr : found->second;
}
} // namespace ANIMATION
} // namespace MOPRA
