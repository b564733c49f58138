#include "scenexml/aianimation.h"

#include "geometry/grpanimationstack.h"
#include "scenexml/aistate.h"

namespace AI
{
ANIMATION::ANIMATION(uint32_t stackKey, int loops, int milestone) : loops(loops), milestone(milestone), stackKey(stackKey)
{
  SetSubjectType(ANIMATION_SUBJECT_TYPE);
}

ANIMATION::~ANIMATION()
{
  subAnimations.DeleteContents();
}

void ANIMATION::Pause()
{
  GRPANIMATION::STACK* stack = state ? state->GetCurrentStack() : nullptr;
  if (stack)
    stack->Pause();
}

void ANIMATION::Rewind()
{
  GRPANIMATION::STACK* stack = state ? state->GetCurrentStack() : nullptr;
  if (stack)
    stack->Rewind();
}
} // namespace AI
