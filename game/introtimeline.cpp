/*
 * Steps through a queue of timed steps, telling the listener as each begins and once at the end.
 * Update moves on by at most one step per call, so even steps of no duration take a call each.
 */
#include "game/introtimeline.h"

#include <cstdint> // uint64_t

namespace MOPRA
{
void INTROTIMELINE::AddStep(int duration, int type, const std::string& resource)
{
  STEP step;
  step.duration = duration;
  step.type = type;
  step.resource = resource;
  steps.push_back(step);
}

void INTROTIMELINE::Begin(GAMECLOCK::TIME now, LISTENER& listener)
{
  // NextStep adds one first, so this enters step 0.
  index = -1;
  NextStep(now, listener);
  started = true;
}

void INTROTIMELINE::NextStep(GAMECLOCK::TIME now, LISTENER& listener)
{
  index += 1;
  if (index >= (int)steps.size())
  {
    if (!finished)
    {
      finished = true;
      listener.OnFinished();
    }
    return;
  }
  const STEP& step = steps[index];
  if (step.type == STEP_PAGE)
    fade = 1.0f;
  listener.OnStepBegin(step);
  // The caller's time, not a fresh reading: whatever OnStepBegin takes counts towards the step.
  stepStart = now;
}

// Both widened with their sign and compared unsigned: -1 never ends, 0 ends
// once 1 ms has passed.
bool INTROTIMELINE::HasEnded(long long elapsed, int duration)
{
  return (uint64_t)(int64_t)elapsed > (uint64_t)(int64_t)duration;
}

bool INTROTIMELINE::Update(GAMECLOCK::TIME now, LISTENER& listener)
{
  if (!started)
    Begin(now, listener);
  // Must come before steps[index]: once finished, index is past the last step.
  if (finished)
    return false;
  const STEP& step = steps[index];
  long long elapsed = GAMECLOCK::Milliseconds(stepStart, now);
  if (HasEnded(elapsed, step.duration))
  {
    NextStep(now, listener);
    return false;
  }
  // A step of no duration counts as fully elapsed.
  float p = step.duration == 0 ? 1.0f : (float)elapsed / (float)step.duration;
  // At 750 of 3000 ms a fade-in gives 0.25 and a fade-out 0.75; other types leave the fade as it
  // was.
  if (step.type == STEP_FADE_IN)
    fade = p;
  else if (step.type == STEP_FADE_OUT)
    fade = 1.0f - p;
  return true;
}
} // namespace MOPRA
