#ifndef MOPRA_UI_GRPWIDGETFACTORY_H
#define MOPRA_UI_GRPWIDGETFACTORY_H

#include "foundation/grpstring.h"

class GRPWIDGET;

// Makes the widget for an element's tag and type. The plain factory makes a
// plain widget for every element.
class GRPWIDGETFACTORY
{
public:
  virtual ~GRPWIDGETFACTORY() = default;
  virtual GRPWIDGET* CreateWidget(const GRPSTRING& tag, const GRPSTRING& type);
};

#endif
