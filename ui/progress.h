#ifndef MOPRA_UI_PROGRESS_H
#define MOPRA_UI_PROGRESS_H

#include "ui/grpwidget.h"

// A progress bar: drawn as a plain widget whose width is value / maximum.
class PROGRESS : public GRPWIDGET
{
public:
  bool BuildControlPart() override { return true; }
  // The value, at most the maximum; a maximum of 0 gives width 0.
  void SetValue(float n);
  void SetMaximum(float n) { maximum = n; }
  float GetValue() const { return value; }

private:
  float value = 0;
  float maximum = 0;
};

#endif
