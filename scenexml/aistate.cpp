/*
 * Plays a state's tracks on the animation stacks of its controller's object. Stacks are looked up
 * by key through the controller at each use, so without a controller the lookups give null and
 * nothing plays. Entering rewinds the stacks, starts each track's current animation and then
 * notifies; Update steps the tracks until one runs out; Exit notifies, stops and sets the tracks
 * back to their start. The position is each track's current index, which this code and TRACK both
 * write.
 */
#include "scenexml/aistate.h"

#include <memory>

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationstack.h"
#include "scenexml/aianimation.h"
#include "scenexml/aicontroller.h"
#include "scenexml/aitrack.h"
#include "scenexml/aiunsubscribe.h"

namespace AI
{
namespace
{
const int EVENT_ENTERED = 10;
const int EVENT_LEFT = 12;
} // namespace

STATE::STATE(uint32_t id) : id(id)
{
  SetSubjectType(STATE_SUBJECT_TYPE);
}

STATE::~STATE()
{
  // The animations listened to belong to the tracks, so leave them before the tracks delete them.
  UnsubscribeAll(this);
  tracks.DeleteContents();
}

bool STATE::Notify(int event, GRPSUBJECT* subject)
{
  if (!controller)
    return true;
  // The cast calls Notify through the observer base, so overloads of that name in CONTROLLER
  // cannot hide it or make the call ambiguous.
  return static_cast<GRPOBSERVER*>(controller)->Notify(event, subject);
}

void STATE::AddTrack(TRACK* track)
{
  if (!track)
    return;
  // The track reaches its stacks and the pause flag through this pointer.
  track->state = this;
  tracks.Add(track);
}

// Appends to the track added last and makes one if there is none, so the order of AddTrack and
// AddAnimation calls decides where an animation lands.
void STATE::AddAnimation(ANIMATION* animation)
{
  if (!animation)
    return;
  if (!tracks.size)
  {
    // Held here until the list has taken it: if adding throws, the new track is freed.
    std::unique_ptr<TRACK> track(new TRACK());
    AddTrack(track.get());
    track.release();
  }
  // Subscribing comes before the list takes the animation, so a throw here leaves it with the
  // caller.
  SubscribeOrThrow(animation);
  TRACK* track = tracks.data[tracks.size - 1];
  animation->SetState(track->state);
  track->GetAnimations()->Add(animation);
}

GRPANIMATION::CONTROL* STATE::GetAnimationControl() const
{
  return controller ? controller->GetAnimationControl() : nullptr;
}

GRPANIMATION::STACK* STATE::GetStack(uint32_t key) const
{
  GRPANIMATION::CONTROL* control = GetAnimationControl();
  return control ? control->GetStack(key) : nullptr;
}

bool STATE::CanLeaveTo(STATE* target)
{
  if (!target)
    return false;
  // With nothing to wait for, any target passes, even one that is not among the accepted ids.
  if (!tracks.size || !tracks.data[0])
    return true;
  // Only the first track's last animation decides; an empty track lets go.
  ANIMATION* last = tracks.data[0]->GetLastAnimation();
  if (!last)
    return true;
  // Both passing cases still need the target's id among the accepted ones. The finished flag is
  // set by TRACK, when the track runs out or when the pause action holds it.
  switch (last->accept)
  {
  case ACCEPT_ALWAYS:
    return Accepts(target->GetId());
  case ACCEPT_FINISHED:
    return last->finished && Accepts(target->GetId());
  default:
    return false;
  }
}

bool STATE::Rejects(STATE* target)
{
  return target && TRANSITION::Rejects(target->GetId());
}

void STATE::EnterTracks(uint32_t index)
{
  for (uint32_t i = 0; i < tracks.size; i++)
  {
    TRACK* track = tracks.data[i];
    if (!track)
      continue;
    // Flags left from an earlier visit would let CanLeaveTo pass an ACCEPT_FINISHED animation
    // before it has played.
    for (uint32_t j = 0; j < track->GetAnimations()->size; j++)
      if (track->GetAnimations()->data[j])
        track->GetAnimations()->data[j]->finished = false;
    // An index past the end is allowed: with index 2 a track of two animations has no current one,
    // starts nothing and reports 0 at its next update.
    track->current = index;
    ANIMATION* animation = track->GetCurrentAnimation();
    if (!animation || animation->GetStackKey() == NO_STACK)
      continue;
    GRPANIMATION::STACK* stack = GetStack(animation->GetStackKey());
    if (!stack)
      continue;
    stack->SetActive(true);
    stack->ResetEventsAndPlay();
  }
  // Play must come after RewindAll, which leaves the sub-animations' stacks inactive; Play
  // activates those of the current animations again.
  RewindAll();
  Play();
  for (uint32_t i = 0; i < tracks.size; i++)
    if (tracks.data[i])
      tracks.data[i]->EnableMilestones();
  // Sent last, so observers find the stacks started and the milestones enabled.
  GRPSUBJECT::Notify(EVENT_ENTERED);
}

void STATE::Enter()
{
  EnterTracks(0);
}

void STATE::EnterAt(uint32_t index)
{
  EnterTracks(index);
}

void STATE::RewindAll()
{
  for (uint32_t i = 0; i < tracks.size; i++)
  {
    if (!tracks.data[i])
      continue;
    KVECTOR<ANIMATION*>* animations = tracks.data[i]->GetAnimations();
    for (uint32_t j = 0; j < animations->size; j++)
    {
      ANIMATION* animation = animations->data[j];
      if (!animation)
        continue;
      // Sub-animations start over with their parent, stack or none.
      if (GRPANIMATION::STACK* stack = GetStack(animation->GetStackKey()))
        stack->Rewind();
      for (uint32_t k = 0; k < animation->GetSubAnimations()->size; k++)
      {
        ANIMATION* sub = animation->GetSubAnimations()->data[k];
        GRPANIMATION::STACK* subStack = sub ? GetStack(sub->GetStackKey()) : nullptr;
        if (!subStack)
          continue;
        // Active for the rewind only; Play switches on the ones that are needed.
        subStack->SetActive(true);
        subStack->Rewind();
        subStack->SetActive(false);
      }
    }
  }
}

void STATE::StartStacks(ANIMATION* animation)
{
  GRPANIMATION::STACK* stack = animation ? GetStack(animation->GetStackKey()) : nullptr;
  if (!stack)
    return;
  stack->SetActive(true);
  stack->Play();
}

void STATE::Play()
{
  // TRACK::Update copies this flag to its stack at each step. Play itself does not rewind, so
  // after a pause it goes on from where the stack stands.
  paused = false;
  for (uint32_t i = 0; i < tracks.size; i++)
  {
    ANIMATION* animation = tracks.data[i] ? tracks.data[i]->GetCurrentAnimation() : nullptr;
    if (!animation)
      continue;
    StartStacks(animation);
    for (uint32_t k = 0; k < animation->GetSubAnimations()->size; k++)
      StartStacks(animation->GetSubAnimations()->data[k]);
  }
}

// Works on each track's current animation and leaves the index alone; Exit is what sets it back to
// 0.
void STATE::Stop()
{
  for (uint32_t i = 0; i < tracks.size; i++)
  {
    ANIMATION* animation = tracks.data[i] ? tracks.data[i]->GetCurrentAnimation() : nullptr;
    if (!animation)
      continue;
    GRPANIMATION::STACK* stack = GetStack(animation->GetStackKey());
    if (!stack)
      return;
    stack->Rewind();
    stack->DeactivateLayers();
    for (uint32_t k = 0; k < animation->GetSubAnimations()->size; k++)
    {
      ANIMATION* sub = animation->GetSubAnimations()->data[k];
      GRPANIMATION::STACK* subStack = sub ? GetStack(sub->GetStackKey()) : nullptr;
      if (!subStack)
        continue;
      subStack->ResetEventsAndPlay();
      subStack->Rewind();
      subStack->DeactivateLayers();
    }
  }
}

void STATE::Exit()
{
  // Sent while the tracks still point at the animations being left.
  GRPSUBJECT::Notify(EVENT_LEFT);
  // Has to run before the indexes are reset below, because it finds its stacks through them.
  Stop();
  for (uint32_t i = 0; i < tracks.size; i++)
  {
    TRACK* track = tracks.data[i];
    if (!track || !track->GetAnimations()->size)
      continue;
    ANIMATION* animation = track->GetCurrentAnimation();
    // Only an animation with onStart set has its stack rewound and switched off here.
    GRPANIMATION::STACK* stack = animation && animation->onStart ? GetStack(animation->GetStackKey()) : nullptr;
    if (stack)
    {
      stack->Rewind();
      stack->SetActive(false);
    }
    track->current = 0;
  }
}

void STATE::Pause()
{
  // Only the first track's stack is paused at once; the other tracks pass the flag to theirs at
  // their next update.
  paused = true;
  GRPANIMATION::STACK* stack = GetCurrentStack();
  if (stack)
    stack->Pause();
}

int STATE::Update()
{
  // Ends at the first track that has run out, so the tracks after it are not stepped in this call.
  // A state without tracks returns 1.
  for (uint32_t i = 0; i < tracks.size; i++)
    if (!tracks.data[i] || !tracks.data[i]->Update())
      return 0;
  return 1;
}

bool STATE::JumpTo(uint32_t stateId, uint32_t index)
{
  if (!controller)
    return false;
  STATE* now = controller->GetCurrentState();
  if (now)
    now->Stop();
  controller->JumpToState(stateId, 0);
  // Asked for again, since the index belongs to the tracks of the state the jump ended in.
  STATE* next = controller->GetCurrentState();
  if (next)
    for (uint32_t i = 0; i < next->tracks.size; i++)
      if (next->tracks.data[i])
        next->tracks.data[i]->current = index;
  return false;
}

ANIMATION* STATE::FirstTrackAnimation(uint32_t offset)
{
  if (!tracks.size || !tracks.data[0])
    return nullptr;
  TRACK* track = tracks.data[0];
  uint32_t index = track->current + offset;
  return index < track->GetAnimations()->size ? track->GetAnimations()->data[index] : nullptr;
}

ANIMATION* STATE::GetCurrentAnimation()
{
  return FirstTrackAnimation(0);
}

ANIMATION* STATE::GetPreviousAnimation()
{
  // Adding this offset wraps round to minus one: current 3 gives 2, while current 0 gives
  // 0xFFFFFFFF, which fails the size test and returns null.
  return FirstTrackAnimation(0xFFFFFFFFu);
}

ANIMATION* STATE::GetNextAnimation()
{
  return FirstTrackAnimation(1);
}

GRPANIMATION::STACK* STATE::GetCurrentStack()
{
  ANIMATION* animation = GetCurrentAnimation();
  return animation ? GetStack(animation->GetStackKey()) : nullptr;
}
} // namespace AI
