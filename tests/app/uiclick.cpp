// A program that shows one page with the "UI" pass and prints the name of
// every widget whose click reaches it ("click NAME"), for the click test.
#include <cstdio>
#include <new> // nothrow

#include "app/mopraapplication.h"
#include "app/windows/kwindowsmain.h"
#include "graphics/grpscene.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpass.h"

namespace
{
class CLICKAPPLICATION : public MOPRA::APPLICATION
{
public:
  bool OnStart() override
  {
    GRPSCENE* scene = GetMainScene();
    GRPWIDGETPASS* pass = scene ? dynamic_cast<GRPWIDGETPASS*>(scene->CreatePass("widget", 200, true)) : nullptr;
    if (!pass)
      return false;
    pass->AddObserver(this);
    pass->AddPage(0, u"click.html");
    return MOPRA::APPLICATION::OnStart();
  }

  bool OnEvent(int event, GRPSUBJECT* subject) override
  {
    GRPWIDGET* widget = event == GRPWIDGET_EVENT_CLICK ? dynamic_cast<GRPWIDGET*>(subject) : nullptr;
    if (widget)
    {
      printf("click %s\n", widget->GetName()->ConvertToStdString().c_str());
      fflush(stdout);
    }
    return MOPRA::APPLICATION::OnEvent(event, subject);
  }
};
} // namespace

GRPAPPLICATION* CreateApplication()
{
  return new (std::nothrow) CLICKAPPLICATION();
}

int main(int argc, char** argv)
{
  KWINDOWSMAIN cycle(argc, argv);
  return cycle.RunCycle();
}
