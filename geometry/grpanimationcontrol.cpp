/*
 * Plays the animation stacks of one object from a single timer. Start, Idle and StopAll set the
 * state that Update reads; while playing, Update turns the time since the last timer reset into
 * ticks, resets the timer and hands the ticks to each stack. Nodes get their targets by name
 * through LinkTargets, and RemoveTarget clears those pointers again, which has to happen before a
 * target is destroyed. Stacks belong to the control once added, and their table may hold null
 * entries, so the loops check for them.
 */
#include "geometry/grpanimationcontrol.h"

#include <new> // std::nothrow

#include "geometry/grpanimationnode.h"
#include "geometry/grpanimationstack.h"
#include "graphics/grpobject.h"
#include "platform/moprafactory.h"
#include "platform/mopratimer.h"

namespace GRPANIMATION
{
namespace
{
// A frame number truncated to 32 bits, those outside them at the nearest
// limit (not a number: 0).
int64_t Frame32(double frame)
{
  // The negated comparison also catches not-a-number, which fails every ordering test and is the
  // one value unequal to itself. Limits are tested before the cast because converting an
  // out-of-range double to an integer is undefined.
  if (!(frame > (double)INT32_MIN))
    return frame != frame ? 0 : INT32_MIN;
  return frame < (double)INT32_MAX ? (int64_t)(int32_t)frame : INT32_MAX;
}
} // namespace

GRPANIMATIONPLAYER* CONTROL::Make()
{
  // A failed allocation gives null instead of an exception.
  return new (std::nothrow) CONTROL();
}

CONTROL::CONTROL()
{
  timer = MOPRA::FACTORY::GetInstance()->CreateTimer();
  ResetTimer();
}

CONTROL::~CONTROL()
{
  // Only the stacks and the timer are deleted; the targets and nodes in the other map are left
  // alone.
  for (uint32_t i = 0; i < stacks.values.size; i++)
    delete stacks.values.data[i];
  delete timer;
}

bool CONTROL::AddStack(STACK* stack, uint32_t key)
{
  if (!stack)
    return false;
  stack->SetControl(this);
  stack->SetKey(key);
  int at = stacks.Find(key);
  if (at >= 0)
  {
    // Adding the same stack again under its key must not delete it, or the table would keep a
    // dangling pointer.
    if (stacks.values.data[at] != stack)
      delete stacks.values.data[at];
    stacks.values.data[at] = stack;
    return true;
  }
  return stacks.Add(key, stack);
}

STACK* CONTROL::GetStack(uint32_t key)
{
  return stacks.Get(key, nullptr);
}

STACK* CONTROL::FindStack(const char16_t* name)
{
  // With duplicate names the first in table order is returned.
  for (uint32_t i = 0; i < stacks.values.size; i++)
    if (stacks.values.data[i] && *stacks.values.data[i]->GetName() == name)
      return stacks.values.data[i];
  return nullptr;
}

void CONTROL::AddTarget(GRPANIMATABLE* target, NODE* node)
{
  targets.Add(target, node);
}

bool CONTROL::RemoveTarget(GRPANIMATABLE* target)
{
  int at;
  // A target may be listed once for each node it was added with, so the search repeats until none
  // is left.
  while ((at = targets.Find(target)) >= 0)
  {
    NODE* node = targets.values.data[at];
    // The node may have been given another target since it was listed; that newer one is kept.
    if (node && node->GetTarget() == target)
      node->SetTarget(nullptr);
    // Keys and values are parallel arrays: both lose the same index, or later pairs would no
    // longer match.
    targets.keys.DeleteIndex((uint32_t)at);
    targets.values.DeleteIndex((uint32_t)at);
  }
  // Properties bound without passing through the map let it go too.
  for (uint32_t s = 0; s < stacks.values.size; s++)
  {
    STACK* stack = stacks.values.data[s];
    for (uint32_t l = 0; stack && l < stack->GetLayers()->size; l++)
    {
      LAYER* layer = stack->GetLayers()->data[l];
      for (uint32_t n = 0; layer && n < layer->GetNodes()->size; n++)
      {
        NODE* node = layer->GetNodes()->data[n];
        if (node && node->GetTarget() == target)
          node->SetTarget(nullptr);
      }
    }
  }
  return true;
}

// Modes without a case, among them the initial 6, run at 30, as does mode 14 until a custom rate
// is set.
double CONTROL::GetFrameRate() const
{
  switch (timeMode)
  {
  case 1: return 120.0;
  case 2: return 100.0;
  case 3: return 60.0;
  case 4: return 50.0;
  case 5: return 48.0;
  case 10: return 25.0;
  case 11: return 24.0;
  case 12: return 1000.0;
  case 13: return 23.976;
  case 14: return customFrameRate > 0.0 ? customFrameRate : 30.0;
  case 15: return 96.0;
  case 16: return 72.0;
  case 17: return 59.94;
  default: return 30.0;
  }
}

bool CONTROL::SetCustomFrameRate(double rate)
{
  // Written as a negated range so that not-a-number, failing both comparisons, is rejected along
  // with infinity.
  if (!(rate > 0.0 && rate <= MAX_CUSTOM_FRAME_RATE))
    return false;
  customFrameRate = rate;
  return true;
}

void CONTROL::ResetTimer()
{
  if (timer)
    timer->Reset();
}

void CONTROL::Start()
{
  // Time that passed before playing began must not enter the first update.
  ResetTimer();
  state = STATE_PLAYING;
  for (uint32_t i = 0; i < stacks.values.size; i++)
  {
    STACK* stack = stacks.values.data[i];
    if (stack && stack->IsActive())
      stack->Play();
  }
}

void CONTROL::Idle()
{
  ResetTimer();
  state = STATE_IDLE;
  for (uint32_t i = 0; i < stacks.values.size; i++)
  {
    STACK* stack = stacks.values.data[i];
    for (uint32_t l = 0; stack && l < stack->GetLayers()->size; l++)
      if (stack->GetLayers()->data[l])
        stack->GetLayers()->data[l]->SetState(STATE_IDLE);
  }
}

// Playing passes on the scaled time, while idle still updates the stacks with a delta of 0. Any
// other state returns before the timer is reset.
void CONTROL::Update()
{
  int64_t delta = 0;
  if (state == STATE_PLAYING)
  {
    // For example, 16000 microseconds make about 739 million ticks, and a speed of 0.5 halves
    // that. lastElapsed keeps the microseconds before scaling.
    uint64_t e = timer ? timer->GetElapsedMicroseconds() : 0;
    lastElapsed = (int64_t)e;
    // Single-precision products, as the tick rate 46186.15625 per microsecond.
    delta = (int64_t)((float)e * 46186.15625f);
    delta = (int64_t)((float)delta * speed);
  }
  else if (state != STATE_IDLE)
    return;
  ResetTimer();
  uint32_t count = stacks.values.size;
  for (uint32_t i = 0; i < count; i++)
  {
    // In reverse order three stacks are visited as 2, 1, 0.
    STACK* stack = stacks.values.data[reverseOrder ? count - 1 - i : i];
    if (stack)
      stack->Update(delta);
  }
}

// Converts the current layer's times to frames by proportion, with the stack's last frame standing
// at its local stop. With last frame 100, local stop 2000 and a layer from 500 to 1000, the range
// becomes 25 to 50.
void CONTROL::UpdateFrames()
{
  for (uint32_t i = 0; i < stacks.values.size; i++)
  {
    STACK* stack = stacks.values.data[i];
    if (!stack)
      continue;
    LAYER* layer = stack->GetCurrentLayer();
    int64_t localStop = stack->GetLocalStop();
    // A local stop of 0 can't be divided by, so such a stack gets an empty range at 0.
    if (!localStop || !layer)
    {
      stack->SetStart(0);
      stack->SetStop(0);
      continue;
    }
    // Frame numbers are kept in 32 bits: farther ones stop at the limit.
    double n = (double)stack->GetLastFrame();
    stack->SetStop(Frame32(n * ((double)layer->GetStop() / (double)localStop)));
    stack->SetStart(Frame32(n * ((double)layer->GetStart() / (double)localStop)));
  }
}

void CONTROL::DeactivateAll()
{
  for (uint32_t i = 0; i < stacks.values.size; i++)
    if (stacks.values.data[i])
    {
      stacks.values.data[i]->SetActive(false);
      stacks.values.data[i]->DeactivateLayers();
    }
}

void CONTROL::SetTimer(MOPRA::TIMER* value)
{
  // Setting the current timer again must not delete it. A null timer is accepted, and Update then
  // measures 0 elapsed time.
  if (value == timer)
    return;
  delete timer;
  timer = value;
  ResetTimer();
}

void CONTROL::StopAll()
{
  state = STATE_STOPPED;
  for (uint32_t s = 0; s < stacks.values.size; s++)
  {
    STACK* stack = stacks.values.data[s];
    for (uint32_t l = 0; stack && l < stack->GetLayers()->size; l++)
      if (stack->GetLayers()->data[l])
        stack->GetLayers()->data[l]->SetState(STATE_STOPPED);
  }
  Update();
}

void CONTROL::StopAllAtFrame(int64_t frame)
{
  for (uint32_t s = 0; s < stacks.values.size; s++)
    if (stacks.values.data[s] && stacks.keys.data[s] == s)
      stacks.values.data[s]->SetFrame(frame);
  StopAll();
}

void CONTROL::FitStackRange()
{
  for (uint32_t s = 0; s < stacks.values.size; s++)
    if (stacks.values.data[s])
      stacks.values.data[s]->FitStackRange();
}

// Indices are table positions, so a skipped null stack leaves a gap in the numbering.
GRPSTRING CONTROL::DumpOutput()
{
  GRPSTRING out;
  out.Add(u"\n\nShowing Animation Output:");
  for (uint32_t s = 0; s < stacks.values.size; s++)
  {
    STACK* stack = stacks.values.data[s];
    if (!stack)
      continue;
    out.AddFormat(u"\n\tStack[%d]:", (int)s);
    out.Add(stack->GetName());
    for (uint32_t l = 0; l < stack->GetLayers()->size; l++)
    {
      LAYER* layer = stack->GetLayers()->data[l];
      out.AddFormat(u"\n\t\tLayer[%d]", (int)l);
      for (uint32_t n = 0; layer && n < layer->GetNodes()->size; n++)
      {
        NODE* node = layer->GetNodes()->data[n];
        out.AddFormat(u"\n\t\t\tNode[%d] ", (int)n);
        if (node)
          out.Add(node->GetTargetName());
      }
    }
  }
  return out;
}

void CONTROL::SetFrame(int64_t frame)
{
  for (uint32_t i = 0; i < stacks.values.size; i++)
    if (stacks.values.data[i])
      stacks.values.data[i]->SetFrame(frame);
}
// Can be called repeatedly with different objects: a node whose name isn't found stays unbound for
// a later call, and one that already has a target keeps it. A null object binds nothing and still
// returns true.
bool CONTROL::LinkTargets(GRPOBJECT* object)
{
  for (uint32_t s = 0; object && s < stacks.values.size; s++)
  {
    STACK* stack = stacks.values.data[s];
    for (uint32_t l = 0; stack && l < stack->GetLayers()->size; l++)
    {
      LAYER* layer = stack->GetLayers()->data[l];
      for (uint32_t n = 0; layer && n < layer->GetNodes()->size; n++)
      {
        NODE* node = layer->GetNodes()->data[n];
        if (!node || node->GetTarget() || node->IsUnbindable() || node->GetTargetName()->IsEmpty())
          continue;
        // A node without a target ID or curves is marked, so later calls pass over it before
        // searching by name.
        if (!node->GetTargetID() || !node->GetCurves()->GetSize())
        {
          node->SetUnbindable(true);
          continue;
        }
        GRPANIMATABLE* target = object->FindAnimationTarget(node->GetTargetName());
        if (target)
          node->SetTarget(target);
      }
    }
  }
  return true;
}

// Prepares the layers first, as Start plays only active stacks and relies on what was set before
// it. Each layer is made active and set to repeat, whatever its earlier loop mode.
bool CONTROL::Rewind()
{
  for (uint32_t s = 0; s < stacks.values.size; s++)
  {
    STACK* stack = stacks.values.data[s];
    for (uint32_t l = 0; stack && l < stack->GetLayers()->size; l++)
    {
      LAYER* layer = stack->GetLayers()->data[l];
      if (!layer)
        continue;
      layer->SetActive(true);
      layer->SetLoopMode(LOOP_REPEAT);
      layer->Rewind();
    }
  }
  for (uint32_t s = 0; s < stacks.values.size; s++)
    if (stacks.values.data[s])
      stacks.values.data[s]->ResetEventsAndPlay();
  SetPlayFlag(1);
  Start();
  // Start resets the timer before it plays the stacks; this second reset leaves the time those
  // calls took out of the first update.
  ResetTimer();
  return true;
}
} // namespace GRPANIMATION
