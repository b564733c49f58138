#include "geometry/grpanimationlayer.h"

#include <new> // std::bad_alloc

#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationnode.h"
#include "geometry/grpanimationstack.h"

namespace GRPANIMATION
{
LAYER::~LAYER()
{
  nodes.DeleteContents();
  curves.DeleteContents();
}

void LAYER::AddNode(NODE* node)
{
  if (!node)
    return;
  // Listed first: a node marked with its layer is in it.
  nodes.Add(node);
  node->SetLayer(this);
}

void LAYER::AddCurve(CURVE* curve)
{
  if (!curve || listed.Find(curve))
    return;
  // Listed and filed, or neither (std::bad_alloc goes on).
  curves.Add(curve);
  try
  {
    listed.Emplace(curve, true);
  }
  catch (const std::bad_alloc&)
  {
    curves.DeleteIndex(curves.size - 1);
    throw;
  }
  int64_t first = curve->GetFirstKeyTime() < 0 ? curve->GetFirstKeyTime() : 0;
  int64_t last = curve->GetLastKeyTime() > 0 ? curve->GetLastKeyTime() : 0;
  if (first < start)
    start = first;
  if (last > stop)
    stop = last;
}

void LAYER::Evaluate()
{
  for (uint32_t i = curves.size; i-- > 0;)
    if (curves.data[i])
      curves.data[i]->Evaluate(time);
  for (uint32_t i = nodes.size; i-- > 0;)
    if (nodes.data[i])
      nodes.data[i]->Apply();
}

void LAYER::ApplyDefaults()
{
  for (uint32_t i = 0; i < nodes.size; i++)
    if (nodes.data[i])
      nodes.data[i]->ApplyDefaults();
}

void LAYER::HandleRange(bool moved)
{
  int64_t s = stack ? stack->GetLocalStart() : 0;
  int64_t e = stack ? stack->GetLocalStop() : 0;
  if (time >= e)
  {
    // A layer set to the stop (a seek, a stopped take) holds the stop's
    // pose; one that ran to it comes round.
    if (!reversed && loopMode == LOOP_REPEAT && (moved || time > e))
    {
      finished = false;
      ApplyDefaults();
      if (state == STATE_REWOUND)
        state = STATE_PLAYING;
      time = e > s ? time - e + s : s;
      // The frame shows the pose of the time it came round to.
      Evaluate();
    }
    else if (!reversed && loopMode == LOOP_PINGPONG)
    {
      // The turn reflects the overshoot, so the run back starts at once.
      time = e - (time - e);
      if (time < s)
        time = s;
      reversed = 1;
    }
    else if (!reversed)
      time = e;
    finished = true;
  }
  if (time <= s)
  {
    if (!reversed)
      time = s;
    else if (loopMode == LOOP_PINGPONG)
      reversed = 0;
    else if (loopMode == LOOP_REPEAT)
      WrapBackward(s, e);
  }
}

void LAYER::WrapBackward(int64_t s, int64_t e)
{
  // A reversed repeating layer starts over at the end: whole range lengths
  // forward, without running the update again.
  finished = false;
  ApplyDefaults();
  if (state == STATE_REWOUND)
    state = STATE_PLAYING;
  int64_t range = e - s;
  if (range <= 0)
    time = s;
  else
  {
    int64_t behind = s - time;
    time += (behind / range + 1) * range;
    if (time > e)
      time = e;
  }
  // The frame shows the pose of the time it came round to.
  Evaluate();
}

void LAYER::FitStackRange()
{
  int64_t last = 0;
  for (uint32_t i = 0; i < curves.size; i++)
    if (curves.data[i] && curves.data[i]->GetLastKeyTime() > last)
      last = curves.data[i]->GetLastKeyTime();
  if (!stack)
    return;
  stack->SetLocalStop(last);
  stack->SetStop(stack->GetLastFrame());
}

void LAYER::Update(int64_t d)
{
  if (!active)
    return;
  bool moved = false;
  if (state == STATE_PLAYING)
  {
    previousTime = time;
    int64_t step = (int64_t)((float)d * speed);
    if (!reversed)
      time += step;
    else
      time = time <= d ? 0 : time - step;
    finished = false;
    moved = time != previousTime;
  }
  Evaluate();
  HandleRange(moved);
}

void LAYER::Rewind()
{
  finished = false;
  time = previousTime = start;
  ApplyDefaults();
  // The take plays from its LocalStart (ticks, as the layer's time).
  if (stack && time < stack->GetLocalStart())
    time = previousTime = stack->GetLocalStart();
  if (state == STATE_REWOUND)
    state = STATE_PLAYING;
}

void LAYER::Play()
{
  if (!active)
    return;
  state = STATE_PLAYING;
  finished = false;
}

void LAYER::Stop()
{
  state = STATE_STOPPED;
  finished = false;
}

void LAYER::GoToEnd()
{
  finished = false;
  time = previousTime = stop;
  if (state == STATE_REWOUND)
    state = STATE_PLAYING;
}
} // namespace GRPANIMATION
