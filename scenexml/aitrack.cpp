/*
 * Plays a track's animations in order and decides what follows when a stack finishes. Update polls
 * the current animation's stack; once that is finished, OnAnimationFinished either restarts it or
 * lets Advance retire it, apply its onEnd action and start the next one. The fields current and
 * passes carry the position and the number of finished runs from step to step. Stacks and the
 * pause flag come through the state, so a track without one just holds.
 */
#include "scenexml/aitrack.h"

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationevent.h"
#include "geometry/grpanimationstack.h"
#include "scenexml/aianimation.h"
#include "scenexml/aistate.h"

namespace AI
{
namespace
{
const int EVENT_BEGUN = 10;
const int EVENT_DONE = 12;
const int EVENT_REPEATED = 13;
const int EVENT_RUNNING = 17;

void EnableEvent(GRPANIMATION::STACK* stack, int index)
{
  // The milestone comes from the description: only an event the stack has.
  if (!stack || index < 0 || (uint32_t)index >= stack->GetEvents()->size)
    return;
  GRPANIMATION::EVENT* event = stack->GetEvent((uint32_t)index);
  if (event)
    event->SetEnabled(true);
}
} // namespace

TRACK::~TRACK()
{
  animations.DeleteContents();
}

void TRACK::AddAnimation(ANIMATION* animation)
{
  if (!animation)
    return;
  // The animation takes the state the track has now, and STATE::AddTrack does not pass one on
  // later, so join the track to its state first.
  animation->SetState(state);
  animations.Add(animation);
}

ANIMATION* TRACK::GetCurrentAnimation() const
{
  return current < animations.size ? animations.data[current] : nullptr;
}

ANIMATION* TRACK::GetLastAnimation() const
{
  return animations.size ? animations.data[animations.size - 1] : nullptr;
}

GRPANIMATION::STACK* TRACK::StackOf(ANIMATION* animation) const
{
  return animation && state ? state->GetStack(animation->GetStackKey()) : nullptr;
}

int TRACK::Update()
{
  ANIMATION* animation = GetCurrentAnimation();
  if (!animation)
    return 0;
  // An animation without a stack never ends: the track holds on it.
  GRPANIMATION::STACK* stack = StackOf(animation);
  if (!stack)
    return 1;
  // A stack that is not null proves state is set, since StackOf gives null without one.
  stack->SetPaused(state->IsPaused());
  if (!stack->IsFinished())
  {
    state->Notify(EVENT_RUNNING);
    return 1;
  }
  return OnAnimationFinished(stack) ? 1 : 0;
}

void TRACK::Restart(GRPANIMATION::STACK* stack, ANIMATION* animation) const
{
  if (stack)
  {
    stack->SetActive(true);
    stack->Rewind();
    stack->Play();
  }
  if (!animation)
    return;
  // Goes down through nested sub-animations, and a missing stack at one level does not keep those
  // below from starting.
  for (uint32_t i = 0; i < animation->GetSubAnimations()->size; i++)
    Restart(StackOf(animation->GetSubAnimations()->data[i]), animation->GetSubAnimations()->data[i]);
}

void TRACK::Retire(GRPANIMATION::STACK* stack) const
{
  if (!stack)
    return;
  stack->ResetEventsAndPlay();
  stack->DeactivateLayers();
  stack->SetActive(false);
}

bool TRACK::RepeatsAgain(GRPANIMATION::STACK* stack, ANIMATION* animation) const
{
  // 0 loops means repeating for as long as the stack is not paused. Otherwise passes already
  // counts the run just finished: with loops 3 the counts 1 and 2 repeat and 3 ends it, three runs
  // in all.
  if (animation->loops == 0)
    return !stack->IsPaused();
  return passes < animation->loops;
}

bool TRACK::OnAnimationFinished(GRPANIMATION::STACK* stack)
{
  ANIMATION* animation = GetCurrentAnimation();
  if (!stack || !animation)
    return false;
  GRPANIMATION::CONTROL* control = state->GetAnimationControl();
  // Everything goes off here; Restart, Advance or the pause action switches on again what is still
  // to show.
  if (control)
    control->DeactivateAll();
  passes++;
  if (RepeatsAgain(stack, animation))
  {
    animation->Notify(EVENT_REPEATED);
    // A counted loop can come due while the stack is paused, or an observer may pause it on the
    // event above; neither restarts it.
    if (!stack->IsPaused())
    {
      Restart(stack, animation);
      return true;
    }
  }
  animation->Notify(EVENT_DONE);
  // Asked again after the event: if the stack no longer counts as finished, the track stays on
  // this animation.
  return stack->IsFinished() ? Advance(stack, animation) : true;
}

bool TRACK::Replay(GRPANIMATION::STACK* stack, ANIMATION* animation)
{
  // Unlike OnAnimationFinished this does not count a pass, so it can be called without using up a
  // loop.
  if (!stack || !animation || !RepeatsAgain(stack, animation) || stack->IsPaused())
    return false;
  animation->Notify(EVENT_REPEATED);
  Restart(stack, animation);
  return true;
}

// The onEnd action; true when it holds the track on this animation.
bool TRACK::ApplyOnEnd(GRPANIMATION::STACK* stack, ANIMATION* animation)
{
  int action = animation->onEnd;
  if (action == ACTION_FORWARD)
    stack->ApplyCurrent();
  if (action == ACTION_PAUSE)
  {
    // Set before the event, so CanLeaveTo already accepts a change of state that an observer asks
    // for.
    animation->finished = true;
    // Advance has just retired the stack, so it must be made active again to hold its pose.
    stack->SetActive(true);
    stack->ApplyCurrent();
    stack->Stop();
    state->Notify(EVENT_DONE);
    return true;
  }
  if (action == ACTION_REWIND)
    stack->Rewind();
  if (action == ACTION_DEACTIVATE)
    stack->SetActive(false);
  if (action == ACTION_FORWARD)
    stack->ApplyCurrent();
  return false;
}

bool TRACK::Advance(GRPANIMATION::STACK* stack, ANIMATION* animation)
{
  if (!stack || !animation)
    return false;
  // Retiring comes before the onEnd action, which may switch the stack on again.
  Retire(stack);
  for (uint32_t i = 0; i < animation->GetSubAnimations()->size; i++)
    Retire(StackOf(animation->GetSubAnimations()->data[i]));
  if (ApplyOnEnd(stack, animation))
    return true;
  // The count belongs to one animation; the next starts its loops from zero. The pause action
  // returns above and keeps it.
  passes = 0;
  if (current + 1 < animations.size)
  {
    current++;
    // Works on the current animation, so it has to follow the increment.
    EnableMilestones();
    ANIMATION* next = animations.data[current];
    GRPANIMATION::STACK* nextStack = StackOf(next);
    // The track holds on an animation without a stack, as Update does; its
    // sub-animations play alongside it all the same.
    if (nextStack)
    {
      nextStack->SetActive(true);
      nextStack->Rewind();
      nextStack->Play();
      next->Notify(EVENT_BEGUN);
    }
    for (uint32_t i = 0; i < next->GetSubAnimations()->size; i++)
      Restart(StackOf(next->GetSubAnimations()->data[i]), next->GetSubAnimations()->data[i]);
    return true;
  }
  animation->finished = true;
  state->Notify(EVENT_DONE);
  // Back at the first animation, while the false result makes the state's Update report 0.
  current = 0;
  return false;
}

void TRACK::EnableMilestones()
{
  ANIMATION* animation = GetCurrentAnimation();
  if (!animation)
    return;
  // A sub-animation's milestone counts with its parent's stack or without.
  EnableEvent(StackOf(animation), animation->milestone);
  for (uint32_t i = 0; i < animation->GetSubAnimations()->size; i++)
  {
    ANIMATION* sub = animation->GetSubAnimations()->data[i];
    if (sub)
      EnableEvent(StackOf(sub), sub->milestone);
  }
}
} // namespace AI
