// The CSS reader over arbitrary bytes: every class it makes is matched
// against and applied to each widget of a small page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/grpstring.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpagehtml.h"
#include "ui/grpwidgetstylelist.h"
#include "ui/grpwidgetstylesheet.h"

namespace
{
void ApplyAll(KVECTOR<GRPWIDGETSTYLECLASS*>* classes, GRPWIDGET* widget)
{
  for (uint32_t i = 0; i < classes->size; i++)
  {
    classes->data[i]->Matches(widget);
    classes->data[i]->Apply(widget);
  }
  for (GRPWIDGET* child : *widget->GetChildren())
    ApplyAll(classes, child);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  GRPWIDGETPAGEHTML page;
  page.SetHTML(GRPSTRING("<html><body><div id='a' class='x y'><p>text</p><img/></div><ul><li/></ul></body></html>"));
  if (page.Load() != 0)
    return 0;
  std::string text((const char*)data, size);
  GRPWIDGETSTYLELIST list;
  page.GetStyleSheet()->ParseSheet(&list, text);
  ApplyAll(list.GetClasses(), page.GetRoot());
  page.GetRoot()->Update();
  page.FindWidget(GRPSTRING("a"))->SetInlineStyle(text);
  page.GetRoot()->Update();
  return 0;
}
