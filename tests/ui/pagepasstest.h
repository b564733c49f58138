#ifndef MOPRA_TESTS_UI_PAGEPASSTEST_H
#define MOPRA_TESTS_UI_PAGEPASSTEST_H

#include <gtest/gtest.h>

#include "geometry/grpobjectbuilder.h"
#include "graphics/grpcamera.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grppassmanager.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/testrenderer.h"
#include "tests/ui/pagefontfolder.h"
#include "ui/grpwidgetpage.h"
#include "ui/grpwidgetpass.h"

class GRPSCENE;
class GRPWIDGET;
class GRPWIDGETPASS;

// A GL test of pages that a widget pass draws: the renderer and scene the
// fixture makes, its pass and the page under test.
class PAGEPASSTEST : public GLTEST
{
protected:
  // The renderer and its scene cleared to black, a camera, a widget pass,
  // and the font in a folder of the group's.
  void SetUpWidgetPass(const char* group)
  {
    GLTEST::SetUp();
    MakePageFontFolder(group);
    GRPPASSMANAGER::RegisterType("widget", GRPWIDGETPASS::Make);
    StartWidgetPass();
  }
  // A new renderer, scene, camera and widget pass.
  void StartWidgetPass()
  {
    renderer = TESTRENDERER::Create(window, scene);
    ASSERT_NE(renderer, nullptr);
    renderer->SetClearColor(GRPCOLOR(0.0f, 0.0f, 0.0f, 1.0f));
    GRPCAMERA* camera = scene->CreateCamera();
    camera->SetPosition(0.0f, 0.0f, 10.0f);
    scene->SelectCamera(camera);
    pass = dynamic_cast<GRPWIDGETPASS*>(scene->CreatePass("widget", 200, true));
    ASSERT_NE(pass, nullptr);
  }
  // The renderer and the material library go.
  void EndWidgetPass()
  {
    delete renderer;
    renderer = nullptr;
    GRPMATERIALLIBRARY::DelInstance();
  }
  // Then the object builder too, with the fonts the words loaded.
  void TearDownWidgetPass()
  {
    EndWidgetPass();
    GRPOBJECTBUILDER::DelInstance();
  }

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
