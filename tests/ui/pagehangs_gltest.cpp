// Pages whose first frame once never ended, each loaded into a widget pass
// and drawn in a process of its own under a watch, so that a layout without
// end fails its test alone. Their boxes are checked where the dialect means
// what a browser does: at 16 px Liberation Sans a line is 18 px high. A page
// whose layout never settles is drawn as it stands, said in one log line.
#include <gtest/gtest.h>

#include <algorithm> // copy, find_if
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/grpscreen.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/logcapture.h"
#include "tests/support/ownprocess.h"
#include "tests/support/stepwatch.h"
#include "tests/ui/pageboxes.h"
#include "tests/ui/pagepasstest.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpagehtml.h"
#include "ui/grpwidgetpass.h"

namespace
{
const float LINE = 18;

// The nth word under an element.
struct WORDREF
{
  const char* id;
  int word;
};

struct HANGCASE
{
  const char* file;
  // Words a browser sets at one x, each on the line under the one before.
  std::vector<WORDREF> lines = {};
  // Elements a browser sets side by side from the left, in one row, each
  // with its words inside it on one line.
  std::vector<const char*> row = {};
  // The layout does not settle: the page is drawn as it stands, with one
  // line in the log however many frames it takes.
  bool unsettled = false;
  // Elements whose left edge and width (within 1.5 px) are those of the
  // browser's boxes kept beside the page.
  std::vector<const char*> browser = {};
};

void PrintTo(const HANGCASE& page, std::ostream* out)
{
  *out << page.file;
}

// A browser: the list item, then the inline one in a block of its own, both
// at the list's left edge (the dialect gives the body no margin).
const std::vector<WORDREF> TWO_LINES = {{"a", 0}, {"b", 0}};

const HANGCASE PAGES[] = {
  {"list-items-only.html", TWO_LINES},
  {"hang-list-item-beside-inline.html", TWO_LINES},
  // A browser puts the block in a cell of its own beside the first.
  {"hang-table-cell-block-centred.html", {}, {"e4", "e5"}},
  {"hang-mixed-1.html"},
  {"hang-mixed-2.html"},
  // Pages whose layout does not settle: a cell made a table in a table, and
  // tables in lists in tables.
  {"hang-nested-tables.html", {}, {}, true},
  {"hang-random-tables-lists.html", {}, {}, true},
  // A percentage table its cells widen past its room: drawn at once.
  {"crash-table-align-stack-overflow.html", {}, {}, false, {"e0", "e1", "e2"}},
};

class PAGEHANGS : public PAGEPASSTEST, public ::testing::WithParamInterface<HANGCASE>
{
protected:
  // The window and the pass are made in the test's own process.
  void SetUp() override {}

  static std::string FileText(const char* file)
  {
    std::ifstream in(std::filesystem::path(MOPRA_TEST_DATA) / "pages" / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The page shown and drawn in three frames, which must end within the
  // watch's time.
  void Show(const HANGCASE& c)
  {
    // Browser boxes are of a 640 x 480 view.
    if (!c.browser.empty())
    {
      EndWidgetPass();
      window->GetScreen()->Resize(640, 480);
      StartWidgetPass();
    }
    page = new GRPWIDGETPAGEHTML();
    page->SetHTML(GRPSTRING(FileText(c.file).c_str()));
    pass->AddPage(page);
    ASSERT_TRUE(pass->ShowPage(page));
    LOGCAPTURE log;
    STEPWATCH watch("layout without end", std::string("the first frames of ") + c.file);
    for (int frame = 0; frame < 3; frame++)
      Frame();
    watch.End();
    EXPECT_EQ(c.unsettled ? 1u : 0u, log.CountFrom("GRPWIDGETPAGE::UpdateTree"));
    ASSERT_TRUE(page->IsLoaded());
    std::string name = c.file;
    GLTESTWINDOW::WritePNG(TestOutPath("ui_pagehangs_" + name.substr(0, name.find('.')) + ".png"));
  }

  void ExpectBrowserBoxes(const HANGCASE& c)
  {
    if (c.browser.empty())
      return;
    std::string name = c.file;
    std::vector<PAGEBOXES::BROWSERBOX> boxes =
      PAGEBOXES::BrowserBoxes(FileText((name.substr(0, name.find('.')) + ".browser-boxes.json").c_str()));
    for (const char* id : c.browser)
    {
      auto want = std::find_if(boxes.begin(), boxes.end(), [&](const PAGEBOXES::BROWSERBOX& b) { return b.id == id; });
      ASSERT_NE(want, boxes.end()) << id;
      GRPWIDGET* widget = Find(id);
      ASSERT_NE(widget, nullptr) << id;
      float at[4];
      PAGEBOXES::Border(widget, at);
      EXPECT_NEAR(want->x, at[0], 1.5f) << id << " x";
      EXPECT_NEAR(want->w, at[2], 1.5f) << id << " width";
    }
  }

  void WordBox(const WORDREF& ref, float out[4])
  {
    GRPWIDGET* widget = Find(ref.id);
    ASSERT_NE(widget, nullptr) << ref.id;
    std::vector<GRPWIDGET*> words;
    PAGEBOXES::Words(widget, words);
    ASSERT_LT((size_t)ref.word, words.size()) << ref.id;
    PAGEBOXES::Border(words[ref.word], out);
  }

  void ExpectLines(const HANGCASE& c)
  {
    for (size_t i = 1; i < c.lines.size(); i++)
    {
      float at[4], before[4];
      WordBox(c.lines[i], at);
      WordBox(c.lines[i - 1], before);
      EXPECT_NEAR(before[0], at[0], 1) << c.lines[i].id << " at the line's start";
      EXPECT_NEAR(before[1] + LINE, at[1], 1) << c.lines[i].id << " on the next line";
    }
  }

  void ExpectRow(const HANGCASE& c)
  {
    float first[4];
    for (size_t i = 0; i < c.row.size(); i++)
    {
      GRPWIDGET* cell = Find(c.row[i]);
      ASSERT_NE(cell, nullptr) << c.row[i];
      float at[4], word[4], before[4];
      PAGEBOXES::Border(cell, at);
      WordBox({c.row[i], 0}, word);
      EXPECT_GE(word[0], at[0] - 1) << c.row[i];
      EXPECT_LE(word[0] + word[2], at[0] + at[2] + 1) << c.row[i];
      if (i == 0)
      {
        std::copy(word, word + 4, first);
        continue;
      }
      PAGEBOXES::Border(Find(c.row[i - 1]), before);
      EXPECT_NEAR(before[1], at[1], 1) << c.row[i] << " in the row of " << c.row[i - 1];
      EXPECT_GE(at[0], before[0] + before[2] - 1) << c.row[i] << " right of " << c.row[i - 1];
      EXPECT_NEAR(first[1], word[1], 1) << c.row[i] << "'s word on the row's line";
    }
  }
};

std::string CaseName(const ::testing::TestParamInfo<HANGCASE>& info)
{
  std::string name = info.param.file;
  name = name.substr(0, name.find('.'));
  for (char& c : name)
    c = c == '-' ? '_' : c;
  return name;
}
} // namespace

TEST_P(PAGEHANGS, EndsItsFirstFrameWithTheBoxesOfABrowser)
{
  const HANGCASE& c = GetParam();
  RunInOwnProcess([&] {
    SetUpWidgetPass("pagehangs");
    Show(c);
    ExpectLines(c);
    ExpectRow(c);
    ExpectBrowserBoxes(c);
    TearDownWidgetPass();
  });
}

INSTANTIATE_TEST_SUITE_P(Pages, PAGEHANGS, ::testing::ValuesIn(PAGES), CaseName);
