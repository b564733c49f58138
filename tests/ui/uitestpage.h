#ifndef MOPRA_TESTS_UI_UITESTPAGE_H
#define MOPRA_TESTS_UI_UITESTPAGE_H

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/grpstring.h"
#include "graphics/grpscene.h"
#include "graphics/grpscreen.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpagehtml.h"
#include "ui/grpwidgetpass.h"

// A screen of a fixed size without a window.
class UITESTSCREEN : public GRPSCREEN
{
public:
  UITESTSCREEN(int width, int height) { SetSize(width, height); }
  bool Create() override { return true; }
  bool Update() override { return true; }
  bool Destroy() override { return true; }
  bool ShowCursor(bool show) override { return true; }
  bool Show(bool show) override { return true; }
  void* GetHandle() const override { return nullptr; }
};

// A page pass on a 300 x 200 screen; pages made from text load in it.
class UITESTPAGE : public ::testing::Test
{
protected:
  UITESTSCREEN screen{300, 200};
  GRPSCENE scene{&screen};
  GRPWIDGETPASS pass;
  std::unique_ptr<GRPWIDGETPAGEHTML> page;

  UITESTPAGE() { pass.SetScene(&scene); }

  // Loads the text as a page; the result of Load.
  int LoadText(const std::string& html)
  {
    page.reset(new GRPWIDGETPAGEHTML());
    page->SetPass(&pass);
    page->SetHTML(GRPSTRING(html));
    return page->Load();
  }
  // The page's widgets less the anonymous words of loose text.
  uint32_t ElementCount()
  {
    uint32_t count = 0;
    KVECTOR<GRPWIDGET*>* widgets = page->GetWidgets();
    for (uint32_t i = 0; i < widgets->size; i++)
      count += widgets->data[i]->IsAnonymousWord() ? 0 : 1;
    return count;
  }
  GRPWIDGET* Find(const char* name) { return page ? page->FindWidget(GRPSTRING(name)) : nullptr; }
};

#endif
