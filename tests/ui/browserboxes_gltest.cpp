// Small pages laid out and drawn, checked against the boxes and colours a
// browser gives them in a 256 x 256 view. The expected values are worked out
// by hand from the CSS box model with Liberation Sans (Arial's metrics):
// at 16 px a unit of the font is 1/128 px, a line is 18 px high (ascent 14,
// descent 3 and gap 1, each rounded) and the advances are space 569, a b d e g
// h n o p q u 1139, c k s v x y z 1024, f t 569, i j l 455, m 1706, r 682,
// w 1479 units.
#include <gtest/gtest.h>

#include <cmath> // isnan, fabs
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/grpnode.h"
#include "tests/support/gltestwindow.h"
#include "tests/ui/pagepasstest.h"
#include "tests/ui/pagepixels.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpagehtml.h"
#include "ui/grpwidgetpass.h"

namespace
{
const float ANY = NAN; // a value the dialect gives otherwise (see the row)

// The border box of an element (word -1) or of the nth word under it, in
// document order.
struct BOX
{
  const char* id;
  int word;
  float x, y, width, height;
};

// The colour of page pixel (x, y).
struct PIXEL
{
  int x, y, r, g, b;
};

struct PAGECASE
{
  const char* name;
  const char* body;
  std::vector<BOX> boxes;
  std::vector<PIXEL> pixels;
  // The words of the first box's element in order, or null.
  const char* words = nullptr;
};

void PrintTo(const PAGECASE& page, std::ostream* out)
{
  *out << page.name;
}

// Every page has a black view, black text and no body margin. (The root
// takes the default sheet's black before the page's own rules are read.)
std::string Page(const char* body)
{
  return std::string("<html><head><style>html { font-family: arial; background-color: #000000; color: #000000; }"
                     " body { margin: 0px; }</style></head><body>") +
         body + "</body></html>";
}

const PAGECASE PAGES[] = {
  // Three words in runs around <b>, then a break and two more: two lines.
  // "enter" starts after "press " (5577 units), "to" after "enter " (4668 +
  // 569 more). The <b> keeps the regular face, the only one the test has.
  {"lost text",
   "<div id=\"c\" style=\"background-color:#eeeeee;\">press <b id=\"k\" style=\"font-weight:normal;\">enter</b>"
   " to start<br/>second line</div>",
   {{"c", -1, 0, 0, 256, 36}, {"k", -1, 43.6f, 0, 36.5f, 18}, {"c", 2, 84.5f, 0, 13.3f, ANY}, {"c", 4, 0, 18, 51.6f, ANY}},
   {{200, 30, 238, 238, 238}, {200, 38, 0, 0, 0}},
   "press enter to start second line"},
  // A block without a width is as wide as the view, and so is the rule. The
  // rule is 1 px high (a browser: 2 px of inset border), and its margins of
  // 0.5em are read as 0.5 px in the dialect (a browser: 8), which moves it
  // and the block after it up.
  {"no width",
   "<div id=\"bar\" style=\"height:10px;background-color:#ff0000;\"></div><hr id=\"h\"/>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"bar", -1, 0, 0, 256, 10}, {"h", -1, 0, ANY, 256, 2}, {"n", -1, 0, ANY, 50, 10}},
   {{10, 5, 255, 0, 0}, {250, 5, 255, 0, 0}}},
  // Margins of 20 round one line of text; the block takes the view's width
  // in the dialect (a browser: 216).
  {"margins round text",
   "<div id=\"a\" style=\"margin:20px;background-color:#ffff80;\">hello world</div>"
   "<div id=\"n\" style=\"width:50px;height:10px;background-color:#00ff00;\"></div>",
   {{"a", -1, 20, 20, ANY, 18}, {"n", -1, 0, 58, 50, 10}},
   {{150, 28, 255, 255, 128}, {10, 62, 0, 255, 0}, {10, 10, 0, 0, 0}}},
  // A paragraph: its text is 18 high; its side margins are 17 in the dialect
  // (a browser: 16 above and below, none beside; without a doctype it drops
  // the top margin of the body's first paragraph).
  {"paragraph", "<p id=\"p\" style=\"background-color:#ffff80;\">hello</p>", {{"p", -1, ANY, 16, ANY, 18}}, {}},
  // Borders count in y as in x: 4 px all round after a plain block, 5 px
  // round an absolute block (moved into the view, white on the black view).
  {"top border",
   "<div id=\"a\" style=\"width:200px;height:20px;background-color:#ff8080;\"></div>"
   "<div id=\"b\" style=\"width:200px;height:20px;border:4px solid #ffffff;background-color:#8080ff;\"></div>"
   "<div id=\"c\" style=\"position:absolute;left:30px;top:100px;width:100px;height:40px;"
   "border:5px solid #ffffff;\"></div>",
   {{"a", -1, 0, 0, 200, 20}, {"b", -1, 0, 20, 208, 28}, {"c", -1, 30, 100, 110, 50}},
   {{100, 18, 255, 128, 128}, {100, 22, 255, 255, 255}, {100, 34, 128, 128, 255}, {100, 46, 255, 255, 255},
    {100, 50, 0, 0, 0}, {80, 102, 255, 255, 255}, {80, 120, 0, 0, 0}, {80, 147, 255, 255, 255},
    {80, 152, 0, 0, 0}}},
  // "the quick brown fox" fits 150 px (137.9), "jumps" would end at 185;
  // "jumps over the lazy" ends at 137.8, "dog" would end at 169.
  {"line break",
   "<div id=\"w\" style=\"width:150px;background-color:#eeeeee;\">the quick brown fox jumps over the lazy dog</div>",
   {{"w", -1, 0, 0, 150, 54}, {"w", 4, 0, 18, 42.7f, ANY}, {"w", 8, 0, 36, 26.7f, ANY}},
   {{100, 52, 238, 238, 238}},
   "the quick brown fox jumps over the lazy dog"},
  // Half blue over white.
  {"alpha",
   "<div id=\"w\" style=\"width:200px;height:60px;background-color:#ffffff;\">"
   "<div id=\"a\" style=\"width:100px;height:30px;background-color:rgba(0,0,255,0.5);\"></div></div>",
   {{"a", -1, 0, 0, 100, 30}},
   {{50, 15, 127, 127, 255}, {150, 15, 255, 255, 255}, {50, 45, 255, 255, 255}}},
  // Rows share the table's height (the dialect has no cell spacing, so the
  // page sets none).
  {"table rows",
   "<table id=\"t\" style=\"width:300px;height:100px;border-spacing:0px;background-color:#eeeeee;\">"
   "<tr id=\"r1\"><td id=\"a\" style=\"background-color:#ccccff;\">a</td><td id=\"b\">b</td></tr>"
   "<tr id=\"r2\"><td id=\"c\" style=\"background-color:#ccccff;\">c</td><td id=\"d\">d</td></tr></table>",
   {{"t", -1, 0, 0, 300, 100},
    {"r1", -1, 0, 0, ANY, 50},
    {"r2", -1, 0, 50, ANY, 50},
    {"a", -1, 0, 0, 150, 50},
    {"b", -1, 150, 0, 150, 50},
    {"c", -1, 0, 50, 150, 50},
    {"d", -1, 150, 50, 150, 50}},
   {{100, 40, 204, 204, 255}, {100, 90, 204, 204, 255}, {200, 40, 238, 238, 238}}},
  // A cell over two rows, each row half the table.
  {"row span",
   "<table id=\"t\" style=\"width:200px;height:100px;border-spacing:0px;background-color:#eeeeee;\">"
   "<tr><td id=\"a\" style=\"background-color:#ccccff;\" rowspan=\"2\">a</td><td id=\"b\">b</td></tr>"
   "<tr><td id=\"d\" style=\"background-color:#ffcccc;\">d</td></tr></table>",
   {{"a", -1, 0, 0, 100, 100}, {"b", -1, 100, 0, 100, 50}, {"d", -1, 100, 50, 100, 50}},
   {{50, 90, 204, 204, 255}, {150, 90, 255, 204, 204}, {150, 40, 238, 238, 238}}},
  // The top border alone.
  {"top border alone",
   "<div id=\"a\" style=\"width:200px;height:30px;border-top:6px solid #0000ff;background-color:#eeeeee;\"></div>",
   {{"a", -1, 0, 0, 200, 36}},
   {{100, 3, 0, 0, 255}, {100, 20, 238, 238, 238}, {100, 38, 0, 0, 0}}},
};

class BROWSERBOXES : public PAGEPASSTEST
{
protected:
  void SetUp() override { SetUpWidgetPass("browserboxes"); }
  void TearDown() override { TearDownWidgetPass(); }

  // The page shown and drawn twice; its picture saved under the name.
  void Show(const std::string& html, const std::string& name)
  {
    page = new GRPWIDGETPAGEHTML();
    page->SetHTML(GRPSTRING(html.c_str()));
    pass->AddPage(page);
    ASSERT_TRUE(pass->ShowPage(page));
    Frame();
    Frame();
    ASSERT_TRUE(page->IsLoaded());
    std::string file = name;
    for (char& c : file)
      if (c == ' ')
        c = '_';
    GLTESTWINDOW::WritePNG(TestOutPath("ui_browserboxes_" + file + ".png"));
  }

  // The words under the widget, in document order.
  static void Words(GRPWIDGET* widget, std::vector<GRPWIDGET*>& out)
  {
    for (GRPWIDGET* child : *widget->GetChildren())
    {
      if (child->IsAnonymousWord())
        out.push_back(child);
      else
        Words(child, out);
    }
  }

  // The border box of the widget in page pixels.
  static void Border(GRPWIDGET* widget, float out[4])
  {
    GRPVECTOR at = widget->GetNode()->GetWorldPosition();
    GRPWIDGETBOX* box = widget->GetBox();
    out[0] = at.x - box->borderLeft;
    out[1] = at.y - box->borderTop;
    out[2] = widget->GetDrawnWidth() + box->borderLeft + box->borderRight;
    out[3] = box->height + box->borderTop + box->borderBottom;
  }

  void ExpectBox(const BOX& want, const char* page)
  {
    GRPWIDGET* widget = Find(want.id);
    ASSERT_NE(widget, nullptr) << page << ": " << want.id;
    if (want.word >= 0)
    {
      std::vector<GRPWIDGET*> words;
      Words(widget, words);
      ASSERT_LT((size_t)want.word, words.size()) << page << ": " << want.id;
      widget = words[want.word];
    }
    float got[4];
    Border(widget, got);
    const float expected[4] = {want.x, want.y, want.width, want.height};
    const char* names[4] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; i++)
    {
      if (!std::isnan(expected[i]))
      {
        EXPECT_NEAR(expected[i], got[i], 1.0f) << page << ": " << want.id << " word " << want.word << " " << names[i];
      }
    }
  }

  static void ExpectPixels(const std::vector<PIXEL>& pixels, const char* page)
  {
    std::vector<uint8_t> frame = PAGEPIXELS::Read();
    for (const PIXEL& at : pixels)
    {
      const uint8_t* p = PAGEPIXELS::At(frame, at.x, at.y);
      EXPECT_TRUE(PAGEPIXELS::Near(p, at.r, at.g, at.b, 2))
        << page << ": at " << at.x << "," << at.y << " (" << (int)p[0] << ", " << (int)p[1] << ", " << (int)p[2]
        << ")";
    }
  }

  std::string WordText(const char* id)
  {
    std::vector<GRPWIDGET*> words;
    Words(Find(id), words);
    std::string text;
    for (GRPWIDGET* word : words)
      text += (text.empty() ? "" : " ") + word->GetText()->ConvertToStdString();
    return text;
  }
};
} // namespace

// One page per test: the pass draws every page it shows.
class BROWSERPAGE : public BROWSERBOXES, public ::testing::WithParamInterface<PAGECASE>
{
};

TEST_P(BROWSERPAGE, HasTheBoxesAndColoursOfABrowser)
{
  const PAGECASE& c = GetParam();
  Show(Page(c.body), c.name);
  for (const BOX& box : c.boxes)
    ExpectBox(box, c.name);
  ExpectPixels(c.pixels, c.name);
  if (c.words)
  {
    EXPECT_EQ(c.words, WordText(c.boxes[0].id)) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, BROWSERPAGE, ::testing::ValuesIn(PAGES),
                         [](const ::testing::TestParamInfo<PAGECASE>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             c = c == ' ' ? '_' : c;
                           return name;
                         });

// The title page as the game ships it: its buttons stand where their CSS
// puts them, their 2 px borders round them. (Its title div shares its name
// with the head's title element, found first.)
TEST_F(BROWSERBOXES, TheTitlePageButtonsStandAtTheirPlaces)
{
  std::filesystem::path root = std::filesystem::path(MOPRA_TEST_DATA).parent_path().parent_path().parent_path();
  std::ifstream file(root / "resources" / "graphics" / "nivra.html", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  Show(text.str(), "title page");
  for (const BOX& box : {BOX{"newgame", -1, 220, 240, 204, 44}, BOX{"exit", -1, 220, 300, 204, 44}})
    ExpectBox(box, "title page");
}
