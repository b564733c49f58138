#ifndef MOPRA_UI_GRPWIDGETALIGNBLOCK_H
#define MOPRA_UI_GRPWIDGETALIGNBLOCK_H

#include "ui/grpwidgetaligner.h"

// Stacks the children top to bottom.
class GRPWIDGETALIGNBLOCK : public GRPWIDGETALIGNER
{
public:
  bool Align(GRPWIDGET* widget) override;
};

#endif
