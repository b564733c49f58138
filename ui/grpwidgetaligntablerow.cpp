#include "ui/grpwidgetaligntablerow.h"

#include "ui/grpwidget.h"

bool GRPWIDGETALIGNTABLEROW::Align(GRPWIDGET* widget)
{
  widget->ClearDirty(GRPWIDGET_DIRTY_LAYOUT);
  return true;
}
