#ifndef MOPRA_SCENEXML_AITIMER_H
#define MOPRA_SCENEXML_AITIMER_H

#include "foundation/grpstring.h"
#include "scenexml/aiscore.h"

namespace AI
{
// A clock text: elapsed time, or in mode 2 the time left of target seconds
// (0: not running); event 71 when the time is up.
class TIMER : public SCORE
{
public:
  TIMER();

  bool Update() override;
  float GetValue() const override { return target; }
  // Also restarts the clock.
  void SetTarget(float newTarget) override;
  virtual void Restart();
  virtual void SetClockText(GRPTEXTCONTAINER* value) { clockText = value; }
  virtual GRPTEXTCONTAINER* GetClockText() const { return clockText; }
  // The clock text's current text.
  virtual void GetClockString(GRPSTRING& out) const;

protected:
  GRPTEXTCONTAINER* clockText = nullptr; // not owned
};
} // namespace AI

#endif
