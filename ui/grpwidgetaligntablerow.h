#ifndef MOPRA_UI_GRPWIDGETALIGNTABLEROW_H
#define MOPRA_UI_GRPWIDGETALIGNTABLEROW_H

#include "ui/grpwidgetaligner.h"

// A table row's own aligner: the table places rows and cells, so this hands
// the row's layout request to its table.
class GRPWIDGETALIGNTABLEROW : public GRPWIDGETALIGNER
{
public:
  bool Align(GRPWIDGET* widget) override;
};

#endif
