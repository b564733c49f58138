#ifndef MOPRA_UI_CHECKBOX_H
#define MOPRA_UI_CHECKBOX_H

#include "ui/grpwidget.h"

// A check box: its text is its checked state ("true" or "false").
class CHECKBOX : public GRPWIDGET
{
public:
  // "true" or "1" checks it (when a rule allows the checked state).
  void SetText(const GRPSTRING& value) override;
  GRPSTRING* GetText() override;
  void Clear() override;

private:
  GRPSTRING shown;
};

#endif
