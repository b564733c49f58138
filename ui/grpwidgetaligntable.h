#ifndef MOPRA_UI_GRPWIDGETALIGNTABLE_H
#define MOPRA_UI_GRPWIDGETALIGNTABLE_H

#include "ui/grpwidgetaligner.h"

// Places rows and cells on a grid of column widths and row heights.
class GRPWIDGETALIGNTABLE : public GRPWIDGETALIGNER
{
public:
  bool Align(GRPWIDGET* widget) override;
};

#endif
