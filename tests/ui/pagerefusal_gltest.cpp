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
#include "ui/grpwidgetpagehtml.h"
#include "ui/grpwidgetpass.h"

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
  void Start()
  {
    StartWidgetPass();
    page = new GRPWIDGETPAGEHTML();
    text.Set(PAGE);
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
