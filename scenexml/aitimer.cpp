/*
 * Shows a running clock from whole elapsed seconds and announces when the target is passed. The
 * target doubles as the running flag: while it is 0, each Update restarts the timer, so a later
 * run starts from zero.
 */
#include "scenexml/aitimer.h"

#include "geometry/grptextcontainer.h"
#include "platform/mopratimer.h"

namespace AI
{
TIMER::TIMER()
{
  factor = 1.0f;
}

void TIMER::Restart()
{
  if (timer)
    timer->Reset();
}

void TIMER::SetTarget(float newTarget)
{
  INTERPOLATOR::SetTarget(newTarget);
  Restart();
}

bool TIMER::Update()
{
  if (target == 0.0f || !timer)
  {
    Restart();
    return false;
  }
  int64_t elapsed = (int64_t)timer->GetElapsedSeconds();
  int64_t seconds = mode == INTERPOLATOR_DOWNWARDS ? (int64_t)target - elapsed : elapsed;
  // The step that ends a count-down shows "00:00", not a negative time.
  if (seconds < 0)
    seconds = 0;
  // A count-down from 90 with 25 seconds gone shows "01:05"; 3725 seconds show " 1:02:05".
  if (clockText && seconds < 3600)
    clockText->SetTextFormatNarrow("%02d:%02d", (int)(seconds / 60), (int)(seconds % 60));
  else if (clockText)
    clockText->SetTextFormatNarrow("%2d:%02d:%02d", (int)(seconds / 3600), (int)(seconds / 60 % 60),
                                   (int)(seconds % 60));
  // Whole seconds must exceed the target, so a target of 90 ends at 91.
  if ((float)elapsed > target)
  {
    Restart();
    // Cleared before the event, so a target set by an observer is kept.
    target = 0.0f;
    GRPSUBJECT::Notify(EVENT_MAXIMUM_REACHED);
  }
  return true;
}

void TIMER::GetClockString(GRPSTRING& out) const
{
  if (clockText)
    out.Set(*clockText->GetText());
  else
    out.Set(u"");
}
} // namespace AI
