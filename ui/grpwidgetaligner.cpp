/*
 * Keeps one block, inline and table aligner for all widgets, so a layout kind can be told by
 * comparing pointers.
 */
#include "ui/grpwidgetaligner.h"

#include "ui/grpwidget.h"
#include "ui/grpwidgetalignblock.h"
#include "ui/grpwidgetaligninline.h"
#include "ui/grpwidgetaligntable.h"

namespace
{
// Layout re-enters these objects, as when a table's cell holds a table, so per-widget state
// belongs in locals or the widget.
GRPWIDGETALIGNBLOCK sharedBlock;
GRPWIDGETALIGNINLINE sharedInline;
GRPWIDGETALIGNTABLE sharedTable;
} // namespace

bool GRPWIDGETALIGNER::Align(GRPWIDGET* widget)
{
  // Places nothing: a row's cells are placed by the table's aligner.
  widget->ClearDirty(GRPWIDGET_DIRTY_LAYOUT);
  return true;
}

GRPWIDGETALIGNER* GRPWIDGETALIGNER::GetBlock()
{
  return &sharedBlock;
}

GRPWIDGETALIGNER* GRPWIDGETALIGNER::GetInline()
{
  return &sharedInline;
}

GRPWIDGETALIGNER* GRPWIDGETALIGNER::GetTable()
{
  return &sharedTable;
}

bool GRPWIDGETALIGNER::IsShared(const GRPWIDGETALIGNER* aligner)
{
  // Compares addresses, not types, so a row's own aligner or null gives false.
  return aligner == &sharedBlock || aligner == &sharedInline || aligner == &sharedTable;
}
