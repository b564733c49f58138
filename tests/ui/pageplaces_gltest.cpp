// Pages drawn through a widget pass, with pixels read where their CSS puts
// things: a head left out, a block as high as its content, form controls that
// keep reaching the application, an empty colour.
#include <gtest/gtest.h>

#include <algorithm> // min
#include <string>
#include <vector>

#include "foundation/grpobserver.h"
#include "graphics/grpcamera.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grppassmanager.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "graphics/grpscreen.h"
#include "platform/inpbutton.h"
#include "platform/inpcursor.h"
#include "platform/inpdevice.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/testrenderer.h"
#include "tests/ui/pagefontfolder.h"
#include "tests/ui/pagepasstest.h"
#include "tests/ui/pagepixels.h"
#include "tests/ui/testmouse.h"
#include "ui/droplist.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpagehtml.h"
#include "ui/grpwidgetpass.h"
#include "ui/slider.h"

namespace
{
// Clicks the pass tells its observers about, by widget name.
class CLICKS : public GRPOBSERVER
{
public:
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    GRPWIDGET* widget = dynamic_cast<GRPWIDGET*>(subject);
    if (event == GRPWIDGET_EVENT_CLICK && widget)
      names.push_back(widget->GetName()->ConvertToStdString());
    return true;
  }
  std::vector<std::string> names;
};

class PAGEPLACES : public PAGEPASSTEST
{
protected:
  void SetUp() override { SetUpWidgetPass("pageplaces"); }
  void TearDown() override { TearDownWidgetPass(); }

  // The page made from the text, shown and drawn twice; its picture is saved.
  void Show(const std::string& body, const std::string& style)
  {
    page = new GRPWIDGETPAGEHTML();
    page->SetHTML(GRPSTRING(("<html><head><title>Nivra</title><style>\n"
                             "html, body { background-color: rgba(0,0,0,0); color: white; }\n" +
                             style + "</style></head><body>" + body + "</body></html>")
                              .c_str()));
    pass->AddPage(page);
    ASSERT_TRUE(pass->ShowPage(page));
    Frame();
    Frame();
    ASSERT_TRUE(page->IsLoaded());
    GLTESTWINDOW::WritePNG(TestOutPath(std::string("ui_pageplaces_") +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"));
  }

  // Each page pixel (x, y) has its colour (within 3 per channel), or with
  // "not" set does not.
  struct PLACE
  {
    int x, y, r, g, b;
    bool isNot = false;
  };
  static void ExpectPlaces(const std::vector<PLACE>& places)
  {
    std::vector<uint8_t> frame = PAGEPIXELS::Read();
    for (const PLACE& at : places)
      EXPECT_NE(at.isNot, PAGEPIXELS::Near(PAGEPIXELS::At(frame, at.x, at.y), at.r, at.g, at.b, 3))
        << "at " << at.x << "," << at.y;
  }

  // Pixels of the area near the colour (within 40 per channel).
  static int Count(int x0, int y0, int x1, int y1, int r, int g, int b)
  {
    std::vector<uint8_t> frame = PAGEPIXELS::Read();
    int count = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++)
        count += PAGEPIXELS::Near(PAGEPIXELS::At(frame, x, y), r, g, b, 40);
    return count;
  }

  // A press and a release of the left button at (x, y), a frame each.
  void Click(TESTMOUSE& mouse, float x, float y)
  {
    mouse.MoveTo(x, y);
    mouse.SetLeft(true);
    Frame();
    mouse.SetLeft(false);
    Frame();
  }
};
} // namespace

TEST_F(PAGEPLACES, TheHeadIsLeftOutAndBoxesStandAtTheirPlaces)
{
  Show("<div id='flow'></div><div id='abs'></div>",
       "#flow { width: 50px; height: 20px; margin-left: 100px; background-color: #0000ff; }\n"
       "#abs { position: absolute; left: 20px; top: 40px; width: 60px; height: 30px;"
       " background-color: #00ff00; }\n");
  GRPWIDGET* head = Find("head");
  ASSERT_NE(head, nullptr);
  EXPECT_FALSE(head->IsShown());
  // The first block of the body at the top, the absolute box at its top.
  ExpectPlaces({{110, 1, 0, 0, 255},
                {110, 19, 0, 0, 255},
                {110, 21, 0, 0, 0},
                {22, 41, 0, 255, 0},
                {22, 69, 0, 255, 0},
                {22, 39, 0, 0, 0},
                {22, 71, 0, 0, 0}});
  // The title's white words are not drawn, and the pointer finds no head.
  EXPECT_EQ(0, Count(0, 0, 100, 40, 255, 255, 255));
  EXPECT_NE(head, page->HitTest(5, 5));
  head->SetDisplayed(true);
  EXPECT_FALSE(head->IsShown());
}

// A window resized mid-run: the page is laid out again at the new size,
// pixel for pixel as a page shown at that size from the start, its
// percentages taken of the new width and its absolute box where its
// offsets put it.
TEST_F(PAGEPLACES, AResizedWindowLaysThePageOutAsShownAtItsNewSize)
{
  const int w = 320, h = 240;
  struct BACK
  {
    GRPSCREEN* screen;
    ~BACK() { screen->Resize(GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT); }
  } back{window->GetScreen()};
  std::vector<uint8_t> runs[2];
  for (int midRun = 0; midRun < 2; midRun++)
  {
    SCOPED_TRACE(midRun ? "resized mid-run" : "shown at the new size");
    back.screen->Resize(midRun ? GLTESTWINDOW::WIDTH : w, midRun ? GLTESTWINDOW::HEIGHT : h);
    EndWidgetPass();
    StartWidgetPass();
    Show("<div id='bar'></div><div id='abs'></div>",
         "#bar { width: 50%; height: 30px; background-color: #0000ff; }\n"
         "#abs { position: absolute; left: 25%; top: 100px; width: 40px; height: 20px;"
         " background-color: #00ff00; }\n");
    if (midRun)
      back.screen->Resize(w, h);
    Frame();
    Frame();
    runs[midRun] = GLTESTWINDOW::ReadPixels(0, 0, w, h);
    GLTESTWINDOW::WritePNG(TestOutPath(std::string("ui_pageplaces_resized") + (midRun ? "_midrun" : "") + ".png"), 0,
                           0, w, h);
  }
  int different = 0;
  for (size_t i = 0; i < runs[0].size(); i += 4)
    different += runs[0][i] != runs[1][i] || runs[0][i + 1] != runs[1][i + 1] || runs[0][i + 2] != runs[1][i + 2];
  EXPECT_EQ(different, 0);
  // The bar 50% (160) of 320 wide, the absolute box from 25% (80) for 40;
  // page y grows down from the window's top.
  auto at = [&](int x, int y) { return &runs[1][4 * ((h - 1 - y) * w + x)]; };
  const struct
  {
    int x, y, r, g, b;
  } places[] = {{0, 15, 0, 0, 255},   {159, 15, 0, 0, 255}, {160, 15, 0, 0, 0},  {159, 31, 0, 0, 0},
                {80, 110, 0, 255, 0}, {119, 110, 0, 255, 0}, {79, 110, 0, 0, 0}, {120, 110, 0, 0, 0}};
  for (const auto& p : places)
    EXPECT_TRUE(PAGEPIXELS::Near(at(p.x, p.y), p.r, p.g, p.b, 3)) << "at " << p.x << "," << p.y;
}

// A window grown mid-run by the screen alone (and one shrunk): the page is
// drawn over the whole window, pixel for pixel as the page shown at that size from the
// start (its boxes in percent of the new size, the window cleared round them).
TEST_F(PAGEPLACES, AWindowGrownMidRunDrawsThePageOverAllOfIt)
{
  struct BACK
  {
    GRPSCREEN* screen;
    ~BACK() { screen->Resize(GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT); }
  } back{window->GetScreen()};
  const int FROM_W = 640, FROM_H = 480;
  const struct
  {
    int w, h;
  } sizes[] = {{1000, 700}, {1280, 720}, {560, 420}};
  for (const auto& size : sizes)
  {
    SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
    std::vector<uint8_t> runs[2];
    for (int midRun = 0; midRun < 2; midRun++)
    {
      back.screen->Resize(midRun ? FROM_W : size.w, midRun ? FROM_H : size.h);
      EndWidgetPass();
      StartWidgetPass();
      Show("<div id='a' style='position:absolute;left:25%;top:10%;width:20%;height:10%;background-color:#0000ff;'>"
           "</div><div id='p' style='position:absolute;left:100px;top:200px;width:400px;height:200px;"
           "background-color:#eeeeee;'><div id='b' style='position:absolute;left:50%;top:50%;width:25%;"
           "height:25%;background-color:#00ff00;'></div></div>",
           "html { font-family: arial; } body { margin: 0px; }\n");
      // The first frame at the new size is whole.
      if (midRun)
        back.screen->Resize(size.w, size.h);
      Frame();
      runs[midRun] = GLTESTWINDOW::ReadPixels(0, 0, size.w, size.h);
      GLTESTWINDOW::WritePNG(TestOutPath("ui_pageplaces_grown_" + std::to_string(size.w) + (midRun ? "_midrun" : "") +
                                         ".png"),
                             0, 0, size.w, size.h);
    }
    int different = 0;
    for (size_t i = 0; i < runs[0].size(); i += 4)
      different += runs[0][i] != runs[1][i] || runs[0][i + 1] != runs[1][i + 1] || runs[0][i + 2] != runs[1][i + 2];
    EXPECT_EQ(different, 0);
    // The blue box from 25% and 10% of the new size, the grey one at (100,
    // 200), black beyond the old size; page y grows down from the top.
    auto at = [&](int x, int y) { return &runs[1][4 * ((size.h - 1 - y) * size.w + x)]; };
    const struct
    {
      int x, y, r, g, b;
    } places[] = {{size.w / 4 + 2, size.h / 10 + 2, 0, 0, 255},
                  {size.w / 4 + size.w / 5 - 2, size.h / 5 - 2, 0, 0, 255},
                  {102, 202, 238, 238, 238},
                  {302, 302, 0, 255, 0},
                  {size.w - 2, size.h - 2, 0, 0, 0},
                  {std::min(FROM_W + 2, size.w - 2), 2, 0, 0, 0}};
    for (const auto& p : places)
      EXPECT_TRUE(PAGEPIXELS::Near(at(p.x, p.y), p.r, p.g, p.b, 3)) << "at " << p.x << "," << p.y;
  }
}

TEST_F(PAGEPLACES, ABlockWithoutAHeightHoldsItsBlocksPaddingsAndBorders)
{
  Show("<div id='box'><div class='row'></div><div class='row'></div><div class='row'></div></div>"
       "<div id='after'></div>",
       "#box { width: 100px; padding-top: 4px; padding-bottom: 6px; background-color: #ff0000;"
       " border: 2px solid #ffff00; }\n"
       ".row { width: 50px; height: 20px; background-color: #0000ff; }\n"
       "#after { width: 30px; height: 10px; background-color: #00ff00; }\n");
  GRPWIDGET* box = Find("box");
  ASSERT_NE(box, nullptr);
  // 4 + 3 x 20 + 6.
  EXPECT_EQ(70.0f, box->GetBox()->height);
  // The red background beside the rows and in the bottom padding.
  // The next block under the 2 pixel borders: at 74.
  ExpectPlaces({{80, 35, 255, 0, 0},
                {30, 66, 255, 0, 0},
                {30, 40, 0, 0, 255},
                {10, 76, 0, 255, 0},
                {10, 83, 0, 255, 0},
                {10, 72, 0, 255, 0, true},
                {10, 86, 0, 0, 0}});
  // The block answers the pointer over its background.
  EXPECT_EQ(box, page->HitTest(80, 35));
}

TEST_F(PAGEPLACES, ANumberInputReachesTheApplicationAfterLoadAndAfterClear)
{
  TESTMOUSE mouse;
  CLICKS clicks;
  Show("<form id='f'><input type='number' id='n' value='5'/><input id='t'/></form>",
       "input { position: absolute; width: 80px; height: 30px; background-color: #00ff00; color: #00ff00; }\n"
       "form { margin: 0px; } #n { left: 40px; top: 100px; } #t { left: 140px; top: 100px; }\n"
       "#n:active { } #t:active { }\n");
  page->AddPointerDevice(&mouse);
  pass->AddObserver(&clicks);
  GRPWIDGET* number = Find("n");
  ASSERT_NE(number, nullptr);
  ExpectPlaces({{42, 102, 0, 255, 0}, {42, 98, 0, 0, 0}});
  EXPECT_EQ(1u, number->GetObservers()->size);
  EXPECT_EQ(1u, Find("t")->GetObservers()->size);
  Click(mouse, 60, 115);
  Click(mouse, 160, 115);
  EXPECT_EQ(std::vector<std::string>({"n", "t"}), clicks.names);
  // "clear" on the form empties its inputs; they still answer.
  EXPECT_TRUE(number->ClearForm(GRPSTRING("f")));
  EXPECT_EQ("0", number->GetText()->ConvertToStdString());
  Frame();
  ExpectPlaces({{42, 102, 0, 255, 0}});
  clicks.names.clear();
  Click(mouse, 60, 115);
  Click(mouse, 160, 115);
  EXPECT_EQ(std::vector<std::string>({"n", "t"}), clicks.names);
  pass->RemoveObserver(&clicks);
}

TEST_F(PAGEPLACES, AnEmptyColourIsWhite)
{
  Show("<div id='plain' class='line'>Word</div><div id='empty' class='line' style='color:'>Word</div>",
       "body { color: #ff0000; }\n"
       ".line { position: absolute; left: 10px; width: 200px; height: 30px; font-size: 24px; }\n"
       "#plain { top: 10px; } #empty { top: 60px; }\n");
  // The plain line takes the body's red, the empty value gives white.
  EXPECT_GT(Count(0, 5, 256, 45, 255, 0, 0), 20);
  EXPECT_EQ(0, Count(0, 5, 256, 45, 255, 255, 255));
  EXPECT_GT(Count(0, 55, 256, 95, 255, 255, 255), 20);
  EXPECT_EQ(0, Count(0, 55, 256, 95, 255, 0, 0));
}

namespace
{
// Where the widget's box stands on the page: x, y, width, height.
std::vector<float> PageBox(GRPWIDGET* widget)
{
  GRPVECTOR at = widget->GetNode()->GetWorldPosition();
  return {at.x, at.y, widget->GetDrawnWidth(), widget->GetBox()->height};
}

// Options the pass tells its observers were chosen, by name.
class CHOSEN : public GRPOBSERVER
{
public:
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    GRPWIDGET* widget = dynamic_cast<GRPWIDGET*>(subject);
    if (event == 62 && widget)
      names.push_back(widget->GetName()->ConvertToStdString());
    return true;
  }
  std::vector<std::string> names;
};
} // namespace

// A 120 x 20 list at the page's top: a press opens it, its options stand one
// under the other below it (the drop box 25 px down), each as wide as the
// list and a line high, and a press on one picks it. Also with the options
// made blocks of 20 px by the page's sheet.
TEST_F(PAGEPLACES, ADropListsOptionsStandUnderItAndAPressPicksOne)
{
  const char* sheets[] = {"", "option { display: block; height: 20px; }\n"};
  for (const char* sheet : sheets)
  {
    SCOPED_TRACE(sheet);
    TESTMOUSE mouse;
    CHOSEN chosen;
    Show("<select id='l' style='width:120px;height:20px'><option id='o1'>alpha</option>\n"
         "<option id='o2'>beta</option><option id='o3'>gamma</option></select>"
         "<p id='p' style='margin-top:200px'>x</p>",
         std::string("body { margin: 0px; }\n") + sheet);
    page->AddPointerDevice(&mouse);
    pass->AddObserver(&chosen);
    DROPLIST* list = dynamic_cast<DROPLIST*>(Find("l"));
    ASSERT_NE(list, nullptr);
    std::vector<float> at = PageBox(list);
    Click(mouse, at[0] + 60, at[1] + 10);
    ASSERT_TRUE(list->IsOpen());
    Frame();
    GLTESTWINDOW::WritePNG(TestOutPath(std::string("ui_pageplaces_droplist_open") + (*sheet ? "_block" : "") + ".png"));
    float lineHeight = PageBox(Find("o1"))[3];
    EXPECT_GE(lineHeight, 16.0f);
    EXPECT_LE(lineHeight, 22.0f);
    const char* options[] = {"o1", "o2", "o3"};
    for (int i = 0; i < 3; i++)
    {
      std::vector<float> box = PageBox(Find(options[i]));
      EXPECT_NEAR(at[0], box[0], 0.5f) << options[i];
      EXPECT_NEAR(at[1] + 25 + i * lineHeight, box[1], 0.5f) << options[i];
      EXPECT_NEAR(120, box[2], 0.5f) << options[i];
      EXPECT_NEAR(lineHeight, box[3], 0.5f) << options[i];
    }
    // A press on the second: "beta", once, and the list closed.
    Click(mouse, at[0] + 30, at[1] + 25 + 1.5f * lineHeight);
    EXPECT_EQ("beta", list->GetText()->ConvertToStdString());
    EXPECT_EQ(std::vector<std::string>({"o2"}), chosen.names);
    EXPECT_FALSE(list->IsOpen());
    EXPECT_EQ(nullptr, page->GetCaptured());
    // Opened again, a press on the third picks "gamma".
    Click(mouse, at[0] + 60, at[1] + 10);
    ASSERT_TRUE(list->IsOpen());
    Click(mouse, at[0] + 30, at[1] + 25 + 2.5f * lineHeight);
    EXPECT_EQ("gamma", list->GetText()->ConvertToStdString());
    EXPECT_EQ(std::vector<std::string>({"o2", "o3"}), chosen.names);
    pass->RemoveObserver(&chosen);
  }
}

// A slider of 0 to 100, 200 px wide at x 100: held and dragged past either
// end it reads that end; a fling past the end in one frame too.
TEST_F(PAGEPLACES, AHeldSliderReachesItsEndsPastThem)
{
  TESTMOUSE mouse;
  Show("<div style='height:40px'>x</div>"
       "<input id='s' name='vol' type='range' min='0' max='100' value='50' "
       "style='width:200px;height:20px;margin-left:100px'/>"
       "<input id='d' type='range' style='width:200px;height:20px'/>",
       // Held past the default 3 s, a slow frame would turn the hold into
       // event 56.
       "body { margin: 0px; } #s { hold: 600000; }\n");
  page->AddPointerDevice(&mouse);
  SLIDER* slider = dynamic_cast<SLIDER*>(Find("s"));
  ASSERT_NE(slider, nullptr);
  std::vector<float> at = PageBox(slider);
  ASSERT_NEAR(100, at[0], 0.5f);
  INPBUTTON* button = mouse.GetButton(INPBUTTON::MOUSE_LEFT_BUTTON);
  // Pressed at x, held while the pointer goes through the steps, released.
  auto drag = [&](float x, std::vector<float> steps) {
    float y = at[1] + 10;
    mouse.cursor.SetX(x);
    mouse.cursor.clientPosition.y = y;
    button->SetState(INPBUTTON_STATE_PRESSED);
    Frame();
    button->SetState(INPBUTTON_STATE_HELD);
    Frame();
    for (float step : steps)
    {
      mouse.cursor.SetX(step);
      Frame();
    }
    button->SetState(INPBUTTON_STATE_RELEASED);
    Frame();
    button->SetState(INPBUTTON_STATE_UP);
    Frame();
  };
  const struct
  {
    const char* name;
    float from;
    std::vector<float> steps;
    float value;
  } drags[] = {
    {"to the right end and beyond", 200, {250, 290, 299, 310, 340}, 100},
    {"to the left end and beyond", 200, {150, 110, 101, 90, 20}, 0},
    {"a fling past the right end", 200, {280, 420}, 100},
    {"a fling past the left end", 250, {5}, 0},
    {"within the slider", 150, {200, 250}, 75},
  };
  for (const auto& d : drags)
  {
    drag(d.from, d.steps);
    EXPECT_NEAR(d.value, slider->GetValue(), 0.01f) << d.name;
    EXPECT_EQ(nullptr, page->GetCaptured()) << d.name;
  }
  // Released, the slider lets the pointer go: moving over it with the button
  // up changes nothing.
  float kept = slider->GetValue();
  mouse.cursor.SetX(at[0] + 20);
  Frame();
  EXPECT_EQ(kept, slider->GetValue());
}
