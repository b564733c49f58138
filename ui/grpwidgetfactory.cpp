/*
 * Makes a plain widget whatever the tag or type are.
 */
#include "ui/grpwidgetfactory.h"

#include <new> // nothrow

#include "ui/grpwidget.h"

GRPWIDGET* GRPWIDGETFACTORY::CreateWidget(const GRPSTRING& tag, const GRPSTRING& type)
{
  return new (std::nothrow) GRPWIDGET();
}
