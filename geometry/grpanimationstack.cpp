/*
 * Drives one take by turning a time delta into layer time and running the layers, which the stack
 * owns along with its events. Update scales the delta by speed and brake, checks the events, then
 * updates the layers and folds their results into the shared state and finished flags. Seeking,
 * stopping and jumping to the end reuse the same layer update with a zero delta. Frame conversions
 * all hang on localStop and the frame rate, so changing either shifts what a frame number means.
 */
#include "geometry/grpanimationstack.h"

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationevent.h"
#include "geometry/grpanimationnode.h"

namespace GRPANIMATION
{
namespace
{
// Truncated to whole ticks or frames; beyond 64 bits at the nearest limit,
// not a number 0.
int64_t Whole(double value)
{
  // The negated test also catches not a number, which fails every comparison. Both limits are
  // tested before the cast because converting an out-of-range double to an integer is undefined.
  if (!(value > -9.2e18))
    return value != value ? 0 : INT64_MIN;
  return value < 9.2e18 ? (int64_t)value : INT64_MAX;
}
} // namespace

STACK::~STACK()
{
  events.DeleteContents();
  layers.DeleteContents();
}

bool STACK::AddEvent(EVENT* event)
{
  if (!event || !events.Add(event))
    return false;
  event->SetStack(this);
  return true;
}

void STACK::ProcessEvents()
{
  // Runs backwards and looks up both entries afresh each time, since an action may shorten either
  // list.
  for (uint32_t e = events.size; e-- > 0;)
    for (uint32_t i = layers.size; i-- > 0;)
    {
      // An action may stop the take or disable the event on the way.
      EVENT* event = e < events.size ? events.data[e] : nullptr;
      LAYER* layer = i < layers.size ? layers.data[i] : nullptr;
      if (!event || event->IsDisabled() || !layer || !layer->IsActive())
        continue;
      event->Process(layer->GetTime(), layer->GetPreviousTime());
    }
}

void STACK::RunLayersOnce()
{
  for (uint32_t i = layers.size; i-- > 0;)
  {
    LAYER* layer = layers.data[i];
    if (!layer)
      continue;
    layer->Update(0);
    if (layer->IsFinished())
      finished = true;
    else if (layer->GetState() != STATE_STOPPED)
      state = STATE_PLAYING;
  }
}

bool STACK::AddLayer(LAYER* layer)
{
  if (!layer)
    return false;
  // Listed first: a layer marked with its stack is in it.
  if (!layers.Add(layer))
    return false;
  layer->SetStack(this);
  return true;
}

void STACK::Update(int64_t delta)
{
  // An inactive take leaves its layers untouched. SetActive(true) does not restore the state, so
  // time moves again only after a zero-delta pass finds a layer that is not stopped.
  if (!active)
  {
    state = STATE_STOPPED;
    return;
  }
  int64_t d = 0;
  if (state == STATE_PLAYING)
  {
    // The change applies per update, whatever the delta: speed 1 with increase 0.5 gives 1.5, then
    // 2. With speed 1.5, brake 0.25 and delta 100, d is 112 (112.5 truncated).
    speed += speedIncrease - speedDecrease;
    double effective = (1.0 - (double)brake) * (double)speed;
    // A factor at or below 0 (speed run down, brake past 1) stands still
    // rather than converting a negative product to unsigned.
    double product = effective * (double)delta;
    d = effective > 0.0 && product > 0.0 && product < 9.2e18 ? (int64_t)(uint64_t)product : 0;
    elapsed += d;
    elapsedCopy = elapsed;
    // Comes before the layer loop, so events see the layer times left by the previous update.
    ProcessEvents();
  }
  for (uint32_t i = layers.size; i-- > 0;)
  {
    LAYER* layer = layers.data[i];
    if (!layer)
      continue;
    layer->Update(d);
    if (layer->IsFinished())
      finished = true;
    else if (layer->GetState() != STATE_STOPPED)
      state = STATE_PLAYING;
  }
}

void STACK::Play()
{
  paused = false;
  for (uint32_t i = 0; i < layers.size; i++)
    if (layers.data[i])
      layers.data[i]->Play();
}

void STACK::Stop()
{
  for (uint32_t i = 0; i < layers.size; i++)
    if (layers.data[i])
      layers.data[i]->Stop();
  // Set before the zero-delta pass, which may put it back to playing if a layer still is not
  // stopped.
  state = STATE_STOPPED;
  if (active)
    RunLayersOnce();
}

void STACK::GoToFrameAndStop(int64_t frame)
{
  SetFrame(frame);
  Stop();
}

void STACK::Rewind()
{
  brake = 0.0f;
  finished = false;
  for (uint32_t i = 0; i < layers.size; i++)
    if (layers.data[i])
      layers.data[i]->Rewind();
}

void STACK::ResetEventsAndPlay()
{
  brake = 0.0f;
  for (uint32_t i = 0; i < events.size; i++)
    if (events.data[i])
      events.data[i]->SetEnabled(events.data[i]->GetType() == EVENTTYPE_NOTIFY);
  paused = false;
  for (uint32_t i = 0; i < layers.size; i++)
    if (layers.data[i] && layers.data[i]->IsActive())
      layers.data[i]->Play();
  finished = false;
}

void STACK::ApplyCurrent()
{
  finished = false;
  for (uint32_t i = 0; i < layers.size; i++)
  {
    if (!layers.data[i])
      continue;
    layers.data[i]->GoToEnd();
    layers.data[i]->Update(0);
  }
}

int64_t STACK::GetFrameCount() const
{
  // Subtracts as doubles, so far-apart limits cannot overflow a 64-bit integer.
  double span = (double)localStop - (double)localStart;
  return span > 0.0 ? Whole(FrameRate() * span / (double)TICKS_PER_SECOND) : 0;
}

int64_t STACK::GetLastFrame() const
{
  return Whole(FrameRate() * (double)localStop / (double)TICKS_PER_SECOND);
}

double STACK::FrameRate() const
{
  return control ? control->GetFrameRate() : 30.0;
}

int64_t STACK::TicksToFrames(int64_t ticks) const
{
  if (!localStop)
    return 0;
  return Whole((double)GetLastFrame() * (double)ticks / (double)localStop);
}

int64_t STACK::FramesToTicks(int64_t frame) const
{
  int64_t n = GetLastFrame();
  if (!n)
    return 0;
  return Whole((double)frame / (double)n * (double)localStop);
}

int32_t STACK::GetAutomaticInstead()
{
  int32_t count = 0;
  for (uint32_t l = 0; l < layers.size; l++)
    for (uint32_t c = 0; layers.data[l] && c < layers.data[l]->GetCurves()->size; c++)
      count += layers.data[l]->GetCurves()->data[c]->GetAutomaticInstead();
  return count;
}

void STACK::SetFrame(int64_t frame)
{
  // A last frame of 0 becomes 1 to avoid dividing by zero. Only the upper end is clamped here; a
  // negative frame gives negative ticks, which each layer's start then raises. With last frame 60,
  // frame 15 lands at a quarter of localStop.
  int64_t n = GetLastFrame();
  if (!n)
    n = 1;
  if (frame > n)
    frame = n;
  int64_t ticks = Whole((double)frame / (double)n * (double)localStop);
  if (ticks > localStop)
    ticks = localStop;
  for (uint32_t i = 0; i < layers.size; i++)
  {
    LAYER* layer = layers.data[i];
    if (!layer)
      continue;
    layer->SetTime(ticks < layer->GetStart() ? layer->GetStart() : ticks);
    bool wasActive = layer->IsActive();
    // Active just for this update, then restored, so seeking poses inactive layers too without
    // switching them on.
    layer->SetActive(true);
    layer->Update(0);
    layer->SetActive(wasActive);
  }
}

void STACK::SetFrameRange(int64_t startFrame, int64_t endFrame)
{
  // Both ends are converted before either is stored, because FramesToTicks reads localStop. With
  // localStop 600 at frame 60, frames 10 to 30 become ticks 100 to 300.
  int64_t newStart = FramesToTicks(startFrame);
  int64_t newStop = FramesToTicks(endFrame);
  localStart = newStart;
  localStop = newStop;
}

NODE* STACK::FindNode(const char16_t* targetName, int32_t propertyType, uint32_t component)
{
  for (uint32_t l = 0; l < layers.size; l++)
  {
    LAYER* layer = layers.data[l];
    for (uint32_t n = 0; layer && n < layer->GetNodes()->size; n++)
    {
      NODE* node = layer->GetNodes()->data[n];
      if (node && node->GetPropertyType() == propertyType && *node->GetTargetName() == targetName &&
          node->GetCurves()->Find(component) >= 0)
        return node;
    }
  }
  return nullptr;
}

void STACK::FitStackRange()
{
  for (uint32_t i = 0; i < layers.size; i++)
    if (layers.data[i])
      layers.data[i]->FitStackRange();
}

void STACK::DeactivateLayers()
{
  for (uint32_t i = 0; i < layers.size; i++)
    if (layers.data[i])
      layers.data[i]->SetActive(false);
}

void STACK::ToggleReversed()
{
  for (uint32_t i = 0; i < layers.size; i++)
    if (layers.data[i])
      layers.data[i]->ToggleReversed();
}

void STACK::SetActive(bool value)
{
  active = value;
  for (uint32_t i = 0; i < layers.size; i++)
    if (layers.data[i])
      layers.data[i]->SetActive(value);
}

void STACK::SetLoopMode(int32_t mode)
{
  // Reaches the layers listed now; AddLayer does not pass the mode on.
  loopMode = mode;
  for (uint32_t i = 0; i < layers.size; i++)
    if (layers.data[i])
      layers.data[i]->SetLoopMode(mode);
}
} // namespace GRPANIMATION
