#include "ui/grpwidgetaligner.h"

#include "ui/grpwidget.h"

namespace
{
GRPWIDGETALIGNER shared;
}

bool GRPWIDGETALIGNER::Align(GRPWIDGET* widget)
{
  widget->ClearDirty(GRPWIDGET_DIRTY_LAYOUT);
  return true;
}

GRPWIDGETALIGNER* GRPWIDGETALIGNER::Choose(GRPWIDGET* widget)
{
  return &shared;
}

bool GRPWIDGETALIGNER::IsShared(const GRPWIDGETALIGNER* aligner)
{
  return aligner == &shared;
}
