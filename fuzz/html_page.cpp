// HTML pages over arbitrary bytes: as text handed to SetHTML and as a page
// file of the "graphics" folder, then the update cycle without a view and in
// one, and the searches.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/grpstring.h"
#include "fuzz/fuzztempfile.h"
#include "platform/pathmanager.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpagehtml.h"

namespace
{
// The process's folder, with the "graphics" path set to its own subfolder.
const std::string& Folder()
{
  static std::string graphics;
  if (graphics.empty())
  {
    graphics = FuzzSubfolder("graphics");
    PATHMANAGER::GetInstance()->SetBasePath(GRPSTRING(FuzzFolder().c_str()).Get());
    PATHMANAGER::GetInstance()->AddPath(u"graphics");
  }
  return graphics;
}

// The root as large as a view of 256 x 256 makes it, so that the page is
// laid out as a shown page is.
void GiveView(GRPWIDGET* root)
{
  root->SetWidth(256);
  root->SetHeight(256);
  root->SetStyleValue(GRPWIDGETSTYLE_AVAILABLEWIDTH, 256, GRPWIDGETSTYLE_UNIT_VALUE);
  root->SetStyleValue(GRPWIDGETSTYLE_AVAILABLEHEIGHT, 256, GRPWIDGETSTYLE_UNIT_VALUE);
}

void Exercise(GRPWIDGETPAGEHTML& page)
{
  if (!page.GetRoot())
    return;
  page.GetRoot()->Update();
  GiveView(page.GetRoot());
  page.GetRoot()->Update();
  page.FindWidget(GRPSTRING("body"));
  page.FindWidget(GRPSTRING("main"));
  page.FindWidgetByTag(GRPSTRING("p"));
  page.HitTest(10, 10);
  page.ResetStates();
  page.GetRoot()->Update();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string& graphics = Folder();
  {
    GRPWIDGETPAGEHTML page;
    GRPSTRING text;
    text.Set((const char*)data, (uint32_t)size);
    page.SetHTML(text);
    page.Load();
    Exercise(page);
  }
  {
    if (WriteFuzzFile(graphics + "page.html", data, size).empty())
      return 0;
    GRPWIDGETPAGEHTML page(u"page.html");
    page.Load();
    Exercise(page);
  }
  return 0;
}
