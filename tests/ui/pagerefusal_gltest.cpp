// Memory that runs out while a page is first drawn: each request of the
// page's load and first two frames refused in turn, nothrow and throwing
// new alike (tests/support/refusal.h, tests/ui/refusalcounts.h). The
// drawing is whole, or one line names what is missing and the drawing only
// lacks things: a shape is drawn whole or not at all, never without one of
// its contours or triangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gltestwindow.h"
#include "tests/support/logcapture.h"
#include "tests/support/refusal.h"
#include "tests/ui/pagepasstest.h"
#include "tests/ui/pagepixels.h"
#include "tests/ui/refusalcounts.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpagehtml.h"
#include "ui/grpwidgetpass.h"
#include "ui/grpwidgetstylelist.h"

namespace
{
// A rounded panel (ear clipped) holding words whose glyphs have holes and
// several contours, over a transparent page.
const char* const PAGE = "<html><head><style>\n"
                         "html, body { background-color: rgba(0,0,0,0); margin: 0px; }\n"
                         "#panel { position: absolute; left: 8px; top: 8px; width: 120px; height: 60px;"
                         " background-color: #0000ff; border-radius: 12px; color: white; font-size: 24px; }\n"
                         "</style></head><body><div id='panel'>Ai%</div></body></html>\n";

class PAGEREFUSAL : public PAGEPASSTEST
{
protected:
  void SetUp() override
  {
    GLTEST::SetUp();
    MakePageFontFolder("pagerefusal");
    GRPPASSMANAGER::RegisterType("widget", GRPWIDGETPASS::Make);
  }

  // A fresh renderer, pass and page object: nothing of an earlier drawing
  // (glyphs, materials) is left but the fonts.
  void Start(const char* html = PAGE)
  {
    StartWidgetPass();
    page = new GRPWIDGETPAGEHTML();
    text.Set(html);
  }

  // The page loaded, shown and drawn twice. A page refused its text or
  // its place in the pass is gone (one line).
  void Show()
  {
    if (static_cast<GRPWIDGETPAGEHTML*>(page)->SetHTML(text) != 0)
    {
      delete page;
      page = nullptr;
    }
    else if (!pass->AddPage(page))
      page = nullptr;
    else
      pass->ShowPage(page);
    Frame();
    Frame();
  }

  // The page's text, made before the refusals.
  GRPSTRING text;

  // The fonts the sweep's drawings loaded go with the object builder.
  void TearDown() override { TearDownWidgetPass(); }

  // The frame's pixels; the renderer and the libraries go.
  std::vector<uint8_t> Finish()
  {
    std::vector<uint8_t> pixels = PAGEPIXELS::Read();
    EndWidgetPass();
    return pixels;
  }
};

// What each pixel shows: the panel's blue, the words' white, else nothing.
enum SHOWN
{
  NOTHING,
  PANEL,
  WORDS,
  OTHER
};

SHOWN Shown(const uint8_t* p)
{
  if (PAGEPIXELS::Near(p, 0, 0, 255, 8))
    return PANEL;
  if (PAGEPIXELS::Near(p, 255, 255, 255, 8))
    return WORDS;
  return PAGEPIXELS::Near(p, 0, 0, 0, 8) ? NOTHING : OTHER;
}

// Compares a drawing with the whole one: the pixels that differ, those
// where it shows more than the whole drawing (words where the whole shows
// the panel or nothing, the panel where it shows nothing), and the panel
// pixels of the whole drawing it keeps.
struct COMPARISON
{
  int differing = 0, gained = 0, panelKept = 0, panel = 0;
};

COMPARISON Compare(const std::vector<uint8_t>& drawn, const std::vector<uint8_t>& whole)
{
  COMPARISON c;
  for (int y = 0; y < GLTESTWINDOW::HEIGHT; y++)
    for (int x = 0; x < GLTESTWINDOW::WIDTH; x++)
    {
      SHOWN now = Shown(PAGEPIXELS::At(drawn, x, y)), was = Shown(PAGEPIXELS::At(whole, x, y));
      c.differing += now != was;
      c.gained += now != was && (now == WORDS || (now == PANEL && was == NOTHING));
      c.panel += was == PANEL;
      c.panelKept += was == PANEL && now == PANEL;
    }
  return c;
}
} // namespace

TEST_F(PAGEREFUSAL, FirstTwoFramesWholeOrOneLine)
{
  Start();
  Show();
  const std::vector<uint8_t> whole = Finish();
  GLTESTWINDOW::WritePNG(TestOutPath("ui_pagerefusal.png"));
  // The panel's corner is rounded, and the words are on it.
  const COMPARISON self = Compare(whole, whole);
  ASSERT_GT(self.panel, 5000);
  EXPECT_EQ(Shown(PAGEPIXELS::At(whole, 9, 9)), NOTHING);
  int words = 0;
  for (int y = 8; y < 68; y++)
    for (int x = 8; x < 128; x++)
      words += Shown(PAGEPIXELS::At(whole, x, y)) == WORDS;
  ASSERT_GT(words, 40);

  // Every nothrow request; of the throwing ones (near 2,800, most the same
  // few kinds over again) the first 32, then every 53rd, to keep CI's time.
  std::vector<REFUSALCOUNT> counts = RefusalCounts([&] {
    {
      REFUSALPAUSE pause;
      Start();
    }
    Show();
    REFUSALPAUSE pause;
    Finish();
  }, 32, 53);
  ASSERT_GT(counts.size(), 100u);
  for (const REFUSALCOUNT& count : counts)
  {
    SCOPED_TRACE(count.Trace());
    Start();
    LOGCAPTURE log;
    {
      REFUSAL refusal(count.n, count.kinds);
      Show();
    }
    const COMPARISON c = Compare(Finish(), whole);
    if (c.differing == 0)
      continue;

    ASSERT_EQ(log.GetLines().size(), 1u) << (log.GetLines().empty() ? std::string("no line") : log.GetLines()[0].message);
    const std::string& line = log.GetLines()[0].message;
    EXPECT_NE(line.find("memory"), std::string::npos) << line;
    // A rule or declaration left out lays the page out another way.
    if (line.find("no memory for the rule") != std::string::npos ||
        line.find("no memory for the declaration") != std::string::npos)
      continue;
    EXPECT_EQ(c.gained, 0) << line;
    // The panel is drawn whole (but where words that are gone showed) or
    // not at all.
    EXPECT_TRUE(c.panelKept == 0 || c.panelKept == c.panel) << c.panelKept << " of " << c.panel << ": " << line;
  }
}

namespace
{
// A blue box #x 10 px wide at the top, and an empty green slot under it;
// the markup inserted into the slot brings a style element that makes #x
// 77 px wide, an inline style and a paragraph.
const char* const SLOTPAGE = "<html><head><style>\n"
                             "html, body { background-color: rgba(0,0,0,0); margin: 0px; color: white; }\n"
                             "#x { width: 10px; height: 20px; background-color: #0000ff; }\n"
                             "#slot { background-color: #00ff00; }\n"
                             "</style></head><body><div id='x'></div><div id='slot'></div></body></html>\n";
const char* const INSERTED = "<div id='ins' style='height: 30px'><style>#x { width: 77px; }</style>"
                             "<p id='q'>new</p></div>";

class SLOTINSERT : public PAGEREFUSAL
{
protected:
  // What a user sees after two frames: each pixel's kind, the blue of #x
  // along its middle row and its laid-out width, the rules of the page's
  // style lists, and the inserted widgets.
  struct SEEN
  {
    std::vector<SHOWN> shown;
    int xDrawn = 0;
    float xBox = 0;
    size_t rules = 0;
    bool ins = false, q = false;
  };

  // A fresh drawing of the slot page, and the markup to insert.
  void ShowSlotPage()
  {
    Start(SLOTPAGE);
    Show();
    ASSERT_NE(page, nullptr);
    slot = Find("slot");
    ASSERT_NE(slot, nullptr);
    markup.Set(INSERTED);
  }

  GRPWIDGET* Insert() { return page->InsertMarkup(markup, slot, nullptr); }

  SEEN Seen()
  {
    Frame();
    Frame();
    SEEN seen;
    const std::vector<uint8_t> pixels = PAGEPIXELS::Read();
    for (int y = 0; y < GLTESTWINDOW::HEIGHT; y++)
      for (int x = 0; x < GLTESTWINDOW::WIDTH; x++)
        seen.shown.push_back(Shown(PAGEPIXELS::At(pixels, x, y)));
    for (int x = 0; x < GLTESTWINDOW::WIDTH; x++)
      seen.xDrawn += Shown(PAGEPIXELS::At(pixels, x, 10)) == PANEL;
    seen.xBox = Find("x")->GetBox()->width;
    for (size_t i = 0; i < page->GetStyleListCount(); i++)
      seen.rules += page->GetStyleList(i)->GetClasses()->size;
    seen.ins = Find("ins") != nullptr;
    seen.q = Find("q") != nullptr;
    return seen;
  }

  static void ExpectSame(const SEEN& seen, const SEEN& expected)
  {
    int differing = 0;
    for (size_t i = 0; i < seen.shown.size() && i < expected.shown.size(); i++)
      differing += seen.shown[i] != expected.shown[i];
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(seen.xDrawn, expected.xDrawn);
    EXPECT_EQ(seen.xBox, expected.xBox);
    EXPECT_EQ(seen.rules, expected.rules);
    EXPECT_EQ(seen.ins, expected.ins);
    EXPECT_EQ(seen.q, expected.q);
  }

  GRPWIDGET* slot = nullptr;
  GRPSTRING markup;
};
} // namespace

// Each request of the insert refused in turn: null, one line and the page
// as before the insert (#x 10 px wide, its rules, nothing of the markup
// drawn), then the same insert with memory as one never refused (the rule
// once, #x 77 px wide, the paragraph there); or the insert made, whole or
// short of the one part its line names.
TEST_F(SLOTINSERT, RefusedInsertLeavesTheStylesAsTheyWere)
{
  ShowSlotPage();
  const SEEN before = Seen();
  ASSERT_NE(Insert(), nullptr);
  const SEEN inserted = Seen();
  Finish();
  ASSERT_EQ(before.xDrawn, 10);
  ASSERT_EQ(before.xBox, 10.0f);
  ASSERT_EQ(inserted.xDrawn, 77);
  ASSERT_EQ(inserted.xBox, 77.0f);
  ASSERT_EQ(inserted.rules, before.rules + 1);
  ASSERT_TRUE(!before.q && inserted.q);

  std::vector<REFUSALCOUNT> counts = RefusalCounts([&] {
    {
      REFUSALPAUSE pause;
      ShowSlotPage();
    }
    Insert();
    REFUSALPAUSE pause;
    Finish();
  }, UINT64_MAX, 1);
  ASSERT_GT(counts.size(), 50u);
  int refused = 0;
  for (const REFUSALCOUNT& count : counts)
  {
    SCOPED_TRACE(count.Trace());
    ShowSlotPage();
    LOGCAPTURE log;
    GRPWIDGET* made = Refused(count.n, [&] { return Insert(); }, count.kinds);
    const SEEN seen = Seen();
    if (made)
    {
      EXPECT_LE(log.GetLines().size(), 1u);
      if (log.GetLines().empty())
        ExpectSame(seen, inserted);
      else
      {
        // The line names what was left out: the rule for #x (or its
        // declaration) leaves #x as it was, anything else the rule's width.
        const std::string& line = log.GetLines()[0].message;
        EXPECT_NE(line.find("no memory"), std::string::npos) << line;
        const bool xLeft = line.find("#x") != std::string::npos || line.find("77px") != std::string::npos ||
                           line.find("sheet's rules") != std::string::npos;
        EXPECT_EQ(seen.xDrawn, xLeft ? 10 : 77) << line;
        EXPECT_LE(seen.rules, inserted.rules) << line;
      }
      Finish();
      continue;
    }
    refused++;
    ASSERT_EQ(log.GetLines().size(), 1u);
    EXPECT_NE(log.GetLines()[0].message.find("memory"), std::string::npos) << log.GetLines()[0].message;
    ExpectSame(seen, before);
    ASSERT_NE(Insert(), nullptr);
    ExpectSame(Seen(), inserted);
    Finish();
  }
  EXPECT_GT(refused, 0);
}
