#include "ui/grpwidgetaligntablerow.h"

#include "ui/grpwidget.h"

bool GRPWIDGETALIGNTABLEROW::Align(GRPWIDGET* widget)
{
  widget->ClearDirty(GRPWIDGET_DIRTY_LAYOUT);
  // The table places a row's cells: a cell laid out again (one that fitted
  // its height to its blocks) takes its row's height back there.
  if (widget->GetParent())
    widget->GetParent()->SetDirty(GRPWIDGET_DIRTY_LAYOUT);
  return true;
}
