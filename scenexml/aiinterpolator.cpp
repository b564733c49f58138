/*
 * Moves a number towards its target and shows the progress on an animation stack and through a
 * sound. Each Update reads and resets the timer, lets Advance move the value by mode, hands the
 * whole part to the stack as its frame, and then starts or stops the sound. It replaces the
 * controller's Update, so states and overlays are not stepped here. The sound slot is shared by
 * all instances.
 */
#include "scenexml/aiinterpolator.h"

#include <algorithm> // clamp

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationstack.h"
#include "platform/grpsettings.h"
#include "platform/moprafactory.h"
#include "platform/mopratimer.h"
#include "platform/sndelement.h"
#include "platform/sndfactory.h"
#include "platform/sndinstance.h"
#include "platform/sndsource.h"

namespace AI
{
namespace
{
// The one playing sound of all counters. Only tested against null after the
// play call: the voice owns the instance and may delete it.
SNDINSTANCE* soundSlot = nullptr;

SNDFACTORY* SoundManager()
{
  MOPRA::FACTORY* factory = MOPRA::FACTORY::GetInstance();
  return factory ? factory->GetSoundFactory() : nullptr;
}
} // namespace

INTERPOLATOR::INTERPOLATOR(int mode) : mode(mode)
{
  SetSubjectType(INTERPOLATOR_SUBJECT_TYPE);
  MOPRA::FACTORY* factory = MOPRA::FACTORY::GetInstance();
  timer = factory ? factory->CreateTimer() : nullptr;
}

INTERPOLATOR::~INTERPOLATOR()
{
  delete timer;
}

void INTERPOLATOR::SetTimer(MOPRA::TIMER* value)
{
  if (!value)
    return;
  delete timer;
  timer = value;
}

void INTERPOLATOR::SetStackKey(int key)
{
  stackKey = key;
  GRPANIMATION::CONTROL* control = GetAnimationControl();
  // The pointer is kept and not looked up again, so the object must be set before the key, and the
  // key set again after the object changes. A key of -1 means no stack.
  stack = control && key != -1 ? control->GetStack((uint32_t)key) : nullptr;
}

void INTERPOLATOR::GetRange(uint32_t* outValue, uint32_t* outTarget, float* outSpeed) const
{
  *outValue = (uint32_t)value;
  *outTarget = (uint32_t)target;
  *outSpeed = speed;
}

void INTERPOLATOR::SetRange(uint32_t newValue, uint32_t newTarget, float newSpeed)
{
  // Neither the limits nor the changed flag are touched here. A float holds whole numbers exactly
  // only up to 16777216, so larger ones may be rounded.
  value = (float)newValue;
  target = (float)newTarget;
  speed = newSpeed;
}

void INTERPOLATOR::SetValue(float newValue)
{
  value = newValue;
  // A negative scale turns the scaled range round.
  float scale = GetScale();
  // With factor 100 and maximum 5 the value is capped at 500. With factor -2 and limits 0 to 10
  // the range is -20 to 0, so -30 becomes -20.
  auto below = [scale](float a, float b) { return scale < 0.0f ? b < a : a < b; };
  if ((limits & LIMIT_MAXIMUM) && below(scale * maximum, value))
    value = scale * maximum;
  if ((limits & LIMIT_MINIMUM) && below(value, scale * minimum))
    value = scale * minimum;
  changed = true;
}

float INTERPOLATOR::GetScale() const
{
  // A factor of 0.5 truncates to 0 and gives 1, while 2.5 is used as it is.
  return Whole(factor) == 0 ? 1.0f : factor;
}

int64_t INTERPOLATOR::Whole(double number)
{
  // 2^63 is the first double past INT64_MAX.
  const double LIMIT = 9223372036854775808.0;
  // Only NaN differs from itself. It and the range are tested first because converting a double
  // that does not fit is undefined.
  if (!(number == number))
    return 0;
  if (number >= LIMIT)
    return INT64_MAX;
  // INT64_MIN is avoided because dividing it by -1 would overflow.
  if (number <= -LIMIT)
    return -INT64_MAX;
  return (int64_t)number;
}

void INTERPOLATOR::SetTarget(float newTarget)
{
  if ((limits & LIMIT_MAXIMUM) && newTarget > maximum)
    target = maximum;
  else if ((limits & LIMIT_MINIMUM) && newTarget < minimum)
    target = minimum;
  else
  {
    target = newTarget;
    changed = true;
  }
}

void INTERPOLATOR::SetVolume(float value)
{
  volume = value;
  if (sound)
    sound->SetVolume(value);
}

bool INTERPOLATOR::Update()
{
  // Without a timer this stays 0, so the curves stand still while the other modes work as usual.
  uint64_t elapsed = 0;
  if (timer)
  {
    elapsed = timer->GetElapsedMilliseconds();
    timer->Reset();
  }
  int64_t before = Whole(value);
  Advance(elapsed);
  if (stackKey != -1 && stack)
    stack->SetFrame(std::clamp(Whole(value), (int64_t)INT32_MIN, (int64_t)INT32_MAX));
  UpdateSound();
  // Only whole steps count as a change: 7.2 to 7.9 sends nothing, 7.9 to 8.1 sends the event. This
  // return leaves the changed flag set for a later update.
  if (Whole(value) != before)
  {
    GRPSUBJECT::Notify(EVENT_VALUE_CHANGED);
    return true;
  }
  if (!changed)
    return false;
  changed = false;
  return true;
}

bool INTERPOLATOR::Advance(uint64_t elapsed)
{
  switch (mode)
  {
  case INTERPOLATOR_AT_ONCE:
    value = target;
    break;
  case INTERPOLATOR_DOWNWARDS:
    if (value > target)
      value = target;
    // Written as a negated test so that NaN also becomes 0.
    if (!(value > 0.0f))
      value = 0.0f;
    break;
  case INTERPOLATOR_CURVE:
    Step(elapsed);
    // Direction 1 makes only rises gradual: at 80 with target 20, the value lands on 20 in one
    // update. Direction 2 does the same for falls. This holds even when Step did nothing.
    if (direction == 1 && value > target)
      value = target;
    else if (direction == 2 && value < target)
      value = target;
    break;
  default:
    break;
  }
  return false;
}

bool INTERPOLATOR::Step(uint64_t elapsed)
{
  if (!active || value == target)
    return false;
  if (curve == CURVE_LINEAR)
    return StepLinear(elapsed);
  if (curve == CURVE_EXPONENTIAL)
    return StepExponential(elapsed);
  return false;
}

bool INTERPOLATOR::StepLinear(uint64_t elapsed)
{
  // Tenths of a second, as a float: whole tenths would freeze a counter
  // stepped more often than ten times a second.
  float t = (float)elapsed / 100.0f;
  if (target > value)
  {
    // At speed 6.75, 200 ms make t equal to 2 and move the value by 13.5.
    if (elapsed)
      value += t * speed;
    if (value >= target)
    {
      remainder = 0.0f;
      // Observers are told before the value is set to the target, so they may read one slightly
      // past it.
      NotifyReached();
      if (target == maximum)
        NotifyMaximum();
      value = target;
    }
  }
  else
  {
    if (elapsed)
      value -= t * speed;
    if (value <= target)
    {
      remainder = 0.0f;
      NotifyReached();
      value = target;
    }
  }
  return true;
}

bool INTERPOLATOR::StepExponential(uint64_t elapsed)
{
  float t = (float)elapsed / 100.0f;
  bool rising = target > value;
  if (elapsed)
  {
    float carried = remainder < 1e-7f ? 0.0f : remainder;
    float distance = rising ? target - value : value - target;
    // Speed is a percentage of the remaining distance per 100 ms, and only whole units are moved.
    // At speed 10 with 25 to go, the step is 2.5: the value moves 2 and 0.5 is carried. Next, 2.3
    // plus 0.5 moves 2 again and carries 0.8. Without the carry, steps below 1 would never add up.
    float step = speed / 100.0f * t * distance + carried;
    float whole = (float)(int64_t)step;
    remainder = step - whole;
    value += rising ? whole : -whole;
  }
  if (rising ? value > target : value < target)
  {
    NotifyReached();
    if (rising && target == maximum)
      NotifyMaximum();
    remainder = 0.0f;
    value = target;
  }
  return true;
}

int32_t INTERPOLATOR::SoundOffset(int32_t samples) const
{
  if (!(maximum > 0.0f) || samples <= 0)
    return 0;
  float ratio = value / maximum;
  if (!(ratio > 0.0f))
    return 0;
  if (ratio > 1.0f)
    ratio = 1.0f;
  // With maximum 200, value 50 and 44100 samples, the ratio is 0.25 and the offset 11025.
  return (int32_t)((double)samples * ratio);
}

void INTERPOLATOR::UpdateSound()
{
  SNDFACTORY* manager = SoundManager();
  if (!sound || !GRPAPPLICATION_SOUNDENABLED || !manager)
    return;
  // A filled slot blocks the start, so a moving counter does not start its sound anew each frame.
  if (value != target && !soundSlot)
  {
    int32_t offset = SoundOffset(sound->GetSamples());
    soundSlot = manager->PlaySound(sound);
    SNDSOURCE* voice = soundSlot ? soundSlot->GetSource() : nullptr;
    if (voice)
    {
      voice->SetVolume(volume);
      voice->SetSampleOffset(offset);
    }
  }
  else if (value == target && soundSlot)
  {
    // Emptied before the stop, so that the slot does not outlive the instance.
    soundSlot = nullptr;
    manager->StopSound(sound);
  }
}
} // namespace AI
