#include "ui/htmlwidgetfactory.h"

#include <new> // nothrow
#include <string>

#include "ui/checkbox.h"
#include "ui/droplist.h"
#include "ui/inputnumber.h"
#include "ui/progress.h"
#include "ui/slider.h"

bool HTMLWIDGETFACTORY::PrefixEqual(const GRPSTRING& a, const char16_t* b)
{
  std::u16string left(a.Get() ? a.Get() : u"");
  std::u16string right(b);
  if (left.empty() || right.empty() || left[0] != right[0])
    return false;
  size_t common = std::min(left.size(), right.size());
  return left.compare(0, common, right, 0, common) == 0;
}

GRPWIDGET* HTMLWIDGETFACTORY::CreateWidget(const GRPSTRING& tag, const GRPSTRING& type)
{
  if (tag.IsEmpty())
    return new (std::nothrow) GRPWIDGET();
  if (tag == u"input" && !type.IsEmpty())
  {
    if (PrefixEqual(type, u"range"))
      return new (std::nothrow) SLIDER();
    if (PrefixEqual(type, u"number"))
      return new (std::nothrow) INPUTNUMBER();
    if (PrefixEqual(type, u"checkbox"))
      return new (std::nothrow) CHECKBOX();
  }
  if (tag == u"select")
    return new (std::nothrow) DROPLIST();
  if (tag == u"option")
    return new (std::nothrow) DROPLIST::OPTION();
  if (tag == u"progress")
    return new (std::nothrow) PROGRESS();
  return new (std::nothrow) GRPWIDGET();
}
