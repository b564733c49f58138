#ifndef MOPRA_UI_GRPWIDGETALIGNINLINE_H
#define MOPRA_UI_GRPWIDGETALIGNINLINE_H

#include "ui/grpwidgetaligner.h"

// Flows the children left to right in lines wrapped at the available width,
// aligned by text-align and vertical-align.
class GRPWIDGETALIGNINLINE : public GRPWIDGETALIGNER
{
public:
  bool Align(GRPWIDGET* widget) override;
};

#endif
