#ifndef MOPRA_ENTITY_MOPRAANIMABLE_H
#define MOPRA_ENTITY_MOPRAANIMABLE_H

namespace MOPRA
{
namespace ANIMATION
{
class CHANNEL;

// Something an animation channel writes its values into.
class ANIMABLE
{
public:
  virtual ~ANIMABLE() = default;
  virtual void ApplyAnimation(CHANNEL* channel) = 0;
};
} // namespace ANIMATION
} // namespace MOPRA

#endif
