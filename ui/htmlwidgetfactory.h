#ifndef MOPRA_UI_HTMLWIDGETFACTORY_H
#define MOPRA_UI_HTMLWIDGETFACTORY_H

#include "ui/grpwidgetfactory.h"

// The factory of HTML pages: form controls for "input" of the types
// "range", "number" and "checkbox", "select", "option" and "progress"; a
// plain widget for everything else.
class HTMLWIDGETFACTORY : public GRPWIDGETFACTORY
{
public:
  GRPWIDGET* CreateWidget(const GRPSTRING& tag, const GRPSTRING& type) override;
  // Equal first characters and one text a prefix of the other.
  static bool PrefixEqual(const GRPSTRING& a, const char16_t* b);
};

#endif
