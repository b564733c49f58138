#include "geometry/grpanimationstack.h"

#include "geometry/grpanimationcontrol.h"

namespace GRPANIMATION
{
STACK::~STACK()
{
  layers.DeleteContents();
}

bool STACK::AddLayer(LAYER* layer)
{
  if (!layer)
    return false;
  layer->SetStack(this);
  return layers.Add(layer);
}

void STACK::Update(int64_t delta)
{
  if (!active)
  {
    state = STATE_STOPPED;
    return;
  }
  int64_t d = 0;
  if (state == STATE_PLAYING)
  {
    speed += speedIncrease - speedDecrease;
    double effective = (1.0 - (double)brake) * (double)speed;
    d = (int64_t)(uint64_t)(effective * (double)delta);
    elapsed += d;
    elapsedCopy = elapsed;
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
  state = STATE_STOPPED;
  if (!active)
    return;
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
  double rate = control ? control->GetFrameRate() : 30.0;
  return (int64_t)(rate * (double)localStop / (double)TICKS_PER_SECOND);
}

int64_t STACK::TicksToFrames(int64_t ticks) const
{
  if (!localStop)
    return 0;
  return (int64_t)((double)GetFrameCount() * (double)ticks / (double)localStop);
}

int64_t STACK::FramesToTicks(int64_t frame) const
{
  int64_t n = GetFrameCount();
  if (!n)
    return 0;
  return (int64_t)((double)frame / (double)n * (double)localStop);
}

void STACK::SetFrame(int64_t frame)
{
  int64_t n = GetFrameCount();
  if (!n)
    n = 1;
  if (frame > n)
    frame = n;
  int64_t ticks = (int64_t)((double)frame / (double)n * (double)localStop);
  if (ticks > localStop)
    ticks = localStop;
  for (uint32_t i = 0; i < layers.size; i++)
  {
    LAYER* layer = layers.data[i];
    if (!layer)
      continue;
    layer->SetTime(ticks < layer->GetStart() ? layer->GetStart() : ticks);
    bool wasActive = layer->IsActive();
    layer->SetActive(true);
    layer->Update(0);
    layer->SetActive(wasActive);
  }
}

void STACK::SetFrameRange(int64_t startFrame, int64_t endFrame)
{
  int64_t newStart = FramesToTicks(startFrame);
  int64_t newStop = FramesToTicks(endFrame);
  localStart = newStart;
  localStop = newStop;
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
  loopMode = mode;
  for (uint32_t i = 0; i < layers.size; i++)
    if (layers.data[i])
      layers.data[i]->SetLoopMode(mode);
}
} // namespace GRPANIMATION
