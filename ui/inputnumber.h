#ifndef MOPRA_UI_INPUTNUMBER_H
#define MOPRA_UI_INPUTNUMBER_H

#include "ui/grpwidget.h"

// A number input: its text holds digits and at most one "." ("0" when
// empty or set to anything with a letter).
class INPUTNUMBER : public GRPWIDGET
{
public:
  void SetText(const GRPSTRING& value) override;
  void Clear() override;
  void ApplyAttributes() override;
  bool OnKey(int code) override;
};

#endif
