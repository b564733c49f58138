// HTML pages over arbitrary bytes: as text handed to SetHTML and as a page
// file of the "graphics" folder, then the update cycle and the searches.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib> // mkdtemp
#include <string>

#include "foundation/grpstring.h"
#include "platform/pathmanager.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpagehtml.h"

namespace
{
std::string Folder()
{
  static std::string folder;
  if (folder.empty())
  {
    char pattern[] = "/tmp/mopra-fuzz-html-XXXXXX";
    folder = mkdtemp(pattern) ? pattern : "/tmp";
    std::string graphics = folder + "/graphics";
    std::string command = "mkdir -p '" + graphics + "'";
    if (system(command.c_str()) != 0)
      folder = "/tmp";
    PATHMANAGER::GetInstance()->SetBasePath(GRPSTRING(folder.c_str()).Get());
    PATHMANAGER::GetInstance()->AddPath(u"graphics");
  }
  return folder;
}

void Exercise(GRPWIDGETPAGEHTML& page)
{
  if (!page.GetRoot())
    return;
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
  std::string folder = Folder();
  {
    GRPWIDGETPAGEHTML page;
    GRPSTRING text;
    text.Set((const char*)data, (uint32_t)size);
    page.SetHTML(text);
    page.Load();
    Exercise(page);
  }
  {
    std::string path = folder + "/graphics/page.html";
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
      return 0;
    fwrite(data, 1, size, file);
    fclose(file);
    GRPWIDGETPAGEHTML page(u"page.html");
    page.Load();
    Exercise(page);
  }
  return 0;
}
