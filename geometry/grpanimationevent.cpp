/*
 * Turns a layer's moving time into actions on its stack. Process compares the new and previous
 * time with the interval in ticks and, unless an observer refuses, goes on to Trigger, Update or
 * Leave; the first and last pick their action by type in ActAtStart and ActAtEnd. The entered flag
 * carries the state between calls. SetStack has to come before the times mean anything, since the
 * ticks stay 0 without a stack.
 */
#include "geometry/grpanimationevent.h"

#include "geometry/grpanimationstack.h"

namespace GRPANIMATION
{
namespace
{
// The brake limit 0.997 as single precision stores it.
const double BRAKE_LIMIT = 0.996999999973923;
} // namespace

EVENT::EVENT()
{
  SetSubjectType(EVENT_SUBJECT_TYPE);
}

void EVENT::SetEnabled(bool flag)
{
  if (type == EVENTTYPE_NOTIFY)
  {
    disabled = false;
    return;
  }
  // Set before Notify, so an observer that asks IsDisabled gets the new state.
  disabled = !flag;
  Notify(flag ? EVENT_NOTIFY_ENABLED : EVENT_NOTIFY_DISABLED);
  DisabledChanged(!flag);
  triggerCounter = 0;
}

void EVENT::SetStartFrame(float frame)
{
  startFrame = frame;
  if (stack)
    start = stack->FramesToTicks((int64_t)frame);
}

void EVENT::SetEndFrame(float frame)
{
  endFrame = frame;
  if (stack)
    end = stack->FramesToTicks((int64_t)frame);
}

void EVENT::SetStack(STACK* value)
{
  stack = value;
  // The cast drops the fraction, so 12.7 counts as frame 12. Leaving a stack zeroes the ticks but
  // keeps the frames for the next one.
  start = stack ? stack->FramesToTicks((int64_t)startFrame) : 0;
  end = stack ? stack->FramesToTicks((int64_t)endFrame) : 0;
  length = end - start;
  frameLength = endFrame - startFrame;
}

void EVENT::Process(int64_t t, int64_t p)
{
  layerTime = t;
  previousLayerTime = p;
  if (!entered)
  {
    // A crossing: the layer came from at or before the start, or wrapped.
    if (t >= start && (p <= start || p >= t) && Notify(EVENT_NOTIFY_START))
      Trigger(t);
    if (!entered)
      return;
  }
  // Reached in the same call as Trigger too, so one long step over the whole interval also leaves
  // it. A refused end keeps entered set, and the next Process asks again.
  if (t < end)
  {
    if (Notify(EVENT_NOTIFY_INSIDE))
      Update(t);
  }
  else if (Notify(EVENT_NOTIFY_END))
    Leave(t);
}

void EVENT::Trigger(int64_t t)
{
  (void)t;
  if (disabled)
    return;
  triggerCounter++;
  // With a hit count of 3, crossings 1 and 2 are just counted and the third acts; 0 and 1 both act
  // on the first.
  if (triggerCounter < hitCount)
  {
    entered = false;
    return;
  }
  entered = true;
  triggerCounter = 0;
  ActAtStart();
}

void EVENT::Update(int64_t t)
{
  if (disabled || !entered || type != EVENTTYPE_BRAKE || !length || !stack)
    return;
  // The brake is the share covered: start 100, length 400 and t 300 give 0.5.
  if ((double)stack->GetBrake() < BRAKE_LIMIT)
    stack->SetBrake((float)(uint64_t)(t - start) / (float)(uint64_t)length);
  else
    stack->SetFrame((int64_t)endFrame);
}

void EVENT::Leave(int64_t t)
{
  (void)t;
  if (disabled || !entered)
    return;
  triggerCounter = 0;
  entered = false;
  ActAtEnd();
}

void EVENT::StopAt(float frame)
{
  stack->GoToFrameAndStop((int64_t)frame);
}

void EVENT::ActAtStart()
{
  if (!stack)
  {
    if (type == EVENTTYPE_NOTIFY)
      Notify(EVENT_NOTIFY_FIRED);
    return;
  }
  switch (type)
  {
  case EVENTTYPE_STOPATSTART:
    StopAt(startFrame);
    break;
  case EVENTTYPE_GOTOEND:
    stack->ApplyCurrent();
    stack->SetFinished(true);
    break;
  case EVENTTYPE_STOPFINISHED:
    StopAt(startFrame);
    stack->SetFinished(true);
    break;
  case EVENTTYPE_STOPATEND:
  case EVENTTYPE_BRAKE:
    // Kept for ActAtEnd, which restores it after stopping.
    savedSpeed = stack->GetSpeed();
    break;
  case EVENTTYPE_REVERSE:
    stack->ToggleReversed();
    break;
  case EVENTTYPE_NOTIFY:
    Notify(EVENT_NOTIFY_FIRED);
    break;
  default:
    break;
  }
}

void EVENT::ActAtEnd()
{
  if (!stack)
    return;
  switch (type)
  {
  case EVENTTYPE_STOPATSTART:
    stack->Stop();
    break;
  case EVENTTYPE_STOPFINISHED:
    stack->SetFinished(true);
    break;
  case EVENTTYPE_STOPATEND:
  case EVENTTYPE_BRAKE:
    StopAt(endFrame);
    stack->SetSpeed(savedSpeed);
    stack->SetFinished(true);
    break;
  case EVENTTYPE_REVERSE:
    stack->ToggleReversed();
    break;
  default:
    break;
  }
}
} // namespace GRPANIMATION
