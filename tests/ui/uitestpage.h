#ifndef MOPRA_TESTS_UI_UITESTPAGE_H
#define MOPRA_TESTS_UI_UITESTPAGE_H

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/grpstring.h"
#include "geometry/grpobjectbuilder.h"
#include "graphics/grpscene.h"
#include "graphics/grpscreen.h"
#include "platform/pathmanager.h"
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
  // The process is left as found: the page goes, then the fonts its words
  // loaded (with the object builder that holds them) and the resource
  // folders the test set.
  ~UITESTPAGE() override
  {
    page.reset();
    GRPOBJECTBUILDER::DelInstance();
    PATHMANAGER::DelInstance();
  }

  // Loads the text as a page; the result of Load.
  int LoadText(const std::string& html)
  {
    page.reset(new GRPWIDGETPAGEHTML());
    page->SetPass(&pass);
    page->SetHTML(GRPSTRING(html));
    return page->Load();
  }
  // A fresh "graphics" folder for this test under the test output, made
  // the resource base; files written with WriteGraphics land there.
  void UseGraphicsFolder()
  {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path base = std::filesystem::path(MOPRA_TEST_OUT) / "ui" / test->name();
    graphicsFolder = base / "graphics";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(graphicsFolder);
    PATHMANAGER::GetInstance()->SetBasePath(GRPSTRING(base.string().c_str()).Get());
    PATHMANAGER::GetInstance()->AddPath(u"graphics");
  }
  void WriteGraphics(const std::string& name, const std::string& text)
  {
    std::ofstream(graphicsFolder / name, std::ios::binary) << text;
  }
  std::filesystem::path graphicsFolder;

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
