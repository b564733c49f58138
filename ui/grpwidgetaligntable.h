#ifndef MOPRA_UI_GRPWIDGETALIGNTABLE_H
#define MOPRA_UI_GRPWIDGETALIGNTABLE_H

#include "ui/grpwidgetaligner.h"

// Places rows and cells on a grid of column widths and row heights.
class GRPWIDGETALIGNTABLE : public GRPWIDGETALIGNER
{
public:
  bool Align(GRPWIDGET* widget) override;

private:
  // One layout of the table; false when its columns widened it and it is
  // to be laid out again (only while it may widen).
  static bool Lay(GRPWIDGET* table, bool mayWiden);
};

#endif
