#ifndef MOPRA_SCENEXML_AITRACK_H
#define MOPRA_SCENEXML_AITRACK_H

#include <cstdint>

#include "foundation/grpstring.h"
#include "foundation/kvector.h"

namespace GRPANIMATION
{
class STACK;
}

namespace AI
{
class ANIMATION;
class STATE;

// A sequence of animations of a state, played one after another. Owns them.
class TRACK
{
public:
  TRACK() = default;
  TRACK(const TRACK&) = delete;
  TRACK& operator=(const TRACK&) = delete;
  ~TRACK();

  void AddAnimation(ANIMATION* animation);
  KVECTOR<ANIMATION*>* GetAnimations() { return &animations; }
  ANIMATION* GetCurrentAnimation() const;
  ANIMATION* GetLastAnimation() const;

  // Step 1 of the state's update for this track: 1 running (or holding on
  // an animation without stack), 0 run out.
  int Update();
  bool OnAnimationFinished(GRPANIMATION::STACK* stack);
  bool Replay(GRPANIMATION::STACK* stack, ANIMATION* animation);
  bool Advance(GRPANIMATION::STACK* stack, ANIMATION* animation);
  void EnableMilestones();

  uint32_t current = 0;
  int passes = 0;
  float speed = 1.0f;
  float weight = 1.0f;
  GRPSTRING name;
  STATE* state = nullptr;

private:
  GRPANIMATION::STACK* StackOf(ANIMATION* animation) const;
  // Active, rewound and playing: the animation's stack and its sub-animations'.
  void Restart(GRPANIMATION::STACK* stack, ANIMATION* animation) const;
  void Retire(GRPANIMATION::STACK* stack) const;
  bool RepeatsAgain(GRPANIMATION::STACK* stack, ANIMATION* animation) const;
  bool ApplyOnEnd(GRPANIMATION::STACK* stack, ANIMATION* animation);

  KVECTOR<ANIMATION*> animations;
};
} // namespace AI

#endif
