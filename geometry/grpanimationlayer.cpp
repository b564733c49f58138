#include "geometry/grpanimationlayer.h"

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
  node->SetLayer(this);
  nodes.Add(node);
}

void LAYER::AddCurve(CURVE* curve)
{
  if (!curve || curves.Find(curve) >= 0)
    return;
  curves.Add(curve);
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

void LAYER::HandleRange()
{
  int64_t s = stack ? stack->GetLocalStart() : 0;
  int64_t e = stack ? stack->GetLocalStop() : 0;
  if (time >= e)
  {
    if (!reversed)
    {
      if (loopMode == LOOP_REPEAT)
      {
        int64_t at = time;
        finished = false;
        ApplyDefaults();
        if (state == STATE_REWOUND)
          state = STATE_PLAYING;
        time = e > s ? at - e + s : s;
      }
      else if (loopMode == LOOP_PINGPONG)
      {
        time = e;
        reversed = 1;
      }
      else
        time = e;
    }
    finished = true;
  }
  if (time <= s)
  {
    if (!reversed)
      time = s;
    else if (loopMode == LOOP_PINGPONG)
      reversed = 0;
  }
}

void LAYER::Update(int64_t d)
{
  if (!active)
    return;
  if (state == STATE_PLAYING)
  {
    previousTime = time;
    int64_t step = (int64_t)((float)d * speed);
    if (!reversed)
      time += step;
    else
      time = time <= d ? 0 : time - step;
    finished = false;
  }
  Evaluate();
  HandleRange();
}

void LAYER::Rewind()
{
  finished = false;
  time = previousTime = start;
  ApplyDefaults();
  if (stack && time < stack->GetStart())
    time = stack->GetStart();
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
