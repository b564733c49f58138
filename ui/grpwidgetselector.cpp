/*
 * Tests one selector part against one widget: the state a pseudo-class requires is compared first,
 * then kind and name, and a kind without its own case, such as "@", matches nothing.
 */
#include "ui/grpwidgetselector.h"

#include "ui/grpwidget.h"

bool GRPWIDGETSELECTOR::MatchesName(GRPWIDGET* widget) const
{
  switch (kind)
  {
  case GRPWIDGETSELECTOR_KIND_TAG:
    return *widget->GetTag() == name;
  case GRPWIDGETSELECTOR_KIND_ID:
    return *widget->GetName() == name;
  case GRPWIDGETSELECTOR_KIND_CLASS:
    return widget->HasClassToken(name);
  case GRPWIDGETSELECTOR_KIND_ANY:
    return true;
  default:
    return false;
  }
}

bool GRPWIDGETSELECTOR::Matches(GRPWIDGET* widget) const
{
  if (flags != 0 && widget->GetState() != flags)
    return false;
  return MatchesName(widget);
}
