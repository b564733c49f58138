#include "ui/progress.h"

void PROGRESS::SetValue(float n)
{
  value = n > maximum ? maximum : n;
  SetStyleValue(GRPWIDGETSTYLE_WIDTH, maximum == 0 ? 0 : value / maximum, GRPWIDGETSTYLE_UNIT_VALUE);
  SetDirty(GRPWIDGET_DIRTY_BUILDBACKGROUND);
  SetClassesChanged(true);
}
