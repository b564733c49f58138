#ifndef MOPRA_SCENEXML_AIANIMATION_H
#define MOPRA_SCENEXML_AIANIMATION_H

#include <cstdint>

#include "foundation/grpnamed.h"
#include "foundation/grpsubject.h"
#include "foundation/kvector.h"

namespace AI
{
class STATE;

const int ANIMATION_SUBJECT_TYPE = 43;

// Action codes of onStart and onEnd.
enum
{
  ACTION_NONE = 0,
  ACTION_PAUSE = 2,
  ACTION_REWIND = 4,
  ACTION_FORWARD = 8,
  ACTION_DEACTIVATE = 16,
  ACTION_NOTIFY = 64
};

// Accept modes of a track's last animation.
enum
{
  ACCEPT_NEVER = 0,
  ACCEPT_ALWAYS = 1,
  ACCEPT_FINISHED = 2
};

// One animation stack of the object played by a track, with its passes.
// Owns its sub-animations.
class ANIMATION : public GRPSUBJECT, public virtual GRPNAMED
{
public:
  ANIMATION(uint32_t stackKey, int loops, int milestone);
  ~ANIMATION() override;

  uint32_t GetStackKey() const { return stackKey; }
  void SetStackKey(uint32_t value) { stackKey = value; }
  STATE* GetState() const { return state; }
  void SetState(STATE* value) { state = value; }
  KVECTOR<ANIMATION*>* GetSubAnimations() { return &subAnimations; }
  void AddSubAnimation(ANIMATION* animation) { subAnimations.Add(animation); }

  // Pause or rewind the stack of the owning state's current animation.
  void Pause();
  void Rewind();

  float speed = 1.0f;
  bool finished = false;
  int loops;
  int milestone;
  int onStart = ACTION_REWIND;
  int onEnd = ACTION_NONE;
  int accept = ACCEPT_NEVER;

private:
  KVECTOR<ANIMATION*> subAnimations;
  STATE* state = nullptr;
  uint32_t stackKey;
};
} // namespace AI

#endif
