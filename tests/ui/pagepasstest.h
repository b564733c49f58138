#ifndef MOPRA_TESTS_UI_PAGEPASSTEST_H
#define MOPRA_TESTS_UI_PAGEPASSTEST_H

#include "graphics/grprenderer.h"
#include "tests/support/gltestwindow.h"
#include "ui/grpwidgetpage.h"

class GRPSCENE;
class GRPWIDGET;
class GRPWIDGETPASS;

// A GL test of pages that a widget pass draws: the renderer and scene the
// fixture makes, its pass and the page under test.
class PAGEPASSTEST : public GLTEST
{
protected:
  // One whole frame: cleared, then every scene rendered.
  void Frame()
  {
    renderer->Clear();
    renderer->Render();
  }

  // The page's widget of that name, or null.
  GRPWIDGET* Find(const char* name) { return page->FindWidget(GRPSTRING(name)); }

  GRPRENDERER* renderer = nullptr;
  GRPSCENE* scene = nullptr;
  GRPWIDGETPASS* pass = nullptr;
  GRPWIDGETPAGE* page = nullptr;
};

#endif
