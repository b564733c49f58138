/*
 * Loads small HTML pages through the fixture's LoadText and compares the resulting widget tree
 * with numbers worked out by hand from the markup. A test requires a result of 0 from the load,
 * looks widgets up by id with Find, and then reads node positions, boxes, column widths or
 * children. Where positions are compared, the body margin is set to 0 so that they follow from the
 * styles in the test alone. Sizes and counts are asserted before elements are indexed, because a
 * failed ASSERT leaves the test while a failed EXPECT goes on.
 */
#include <gtest/gtest.h>

#include <algorithm> // find

#include "graphics/grpnode.h"
#include "tests/support/logcapture.h"
#include "tests/ui/uitestpage.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetstyle.h"

namespace
{
class LAYOUT : public UITESTPAGE
{
protected:
  // Dereferences what Find returns without a check, so the id must exist in the page loaded last;
  // the table test asserts that before calling it.
  float X(const char* name) { return Find(name)->GetNode()->GetPosition()->x; }
  float Y(const char* name) { return Find(name)->GetNode()->GetPosition()->y; }
  // Counts direct children only: a word inside an anonymous holder or a nested element is not
  // included.
  int Words(const char* name)
  {
    int count = 0;
    for (GRPWIDGET* child : *Find(name)->GetChildren())
      count += child->IsAnonymousWord() ? 1 : 0;
    return count;
  }
};

// One page per case; the named widget's node position after layout.
struct PLACECASE
{
  // Printed with a failure, as it is the only thing that tells one case of the loop from another.
  const char* what;
  // Markup placed inside the body element; it has to contain the id given in widget.
  const char* body;
  const char* widget;
  float x, y;
};

// Expected values follow from the markup. Stacking: 5 of padding plus 20 for a puts b at 25. Right
// aligned: 200 - 50 - 2 * 10 leaves 130. Paddings of 15 + 15 exceed a width of 20, so the room is
// 0 and the child stays at the left padding, 15. Centred and over-long: 100 - 150 is negative, and
// half of it would give -25, so 0 is used instead. Table: two columns of 100, the first still held
// by a, so c starts at 100.
const PLACECASE PLACES[] = {
  {"block stacks under padding-top 5", "<div id='c' style='padding-top:5px;width:100px;height:100px'>"
                                        "<div id='a' style='height:20px'/><div id='b' style='height:30px'/></div>",
   "b", 0, 25},
  {"first block child at padding-top", "<div id='c' style='padding-top:5px;width:100px;height:100px'>"
                                       "<div id='a' style='height:20px'/><div id='b' style='height:30px'/></div>",
   "a", 0, 5},
  {"absolute child at its top", "<div id='c' style='width:100px;height:100px'><div id='a' style='height:20px'/>"
                                "<div id='abs' style='position:absolute;top:50px;height:10px'/>"
                                "<div id='b' style='height:30px'/></div>",
   "abs", 0, 50},
  {"absolute child does not push the next", "<div id='c' style='width:100px;height:100px'>"
                                            "<div id='a' style='height:20px'/>"
                                            "<div id='abs' style='position:absolute;top:50px;height:10px'/>"
                                            "<div id='b' style='height:30px'/></div>",
   "b", 0, 20},
  {"inline: right margin counts twice in the advance",
   "<div id='c' style='width:200px;height:50px;text-align:right'>"
   "<span id='s' style='width:50px;height:10px;margin-right:10px'/></div>",
   "s", 130, 0},
  {"inline: an over-long first child stays on the line",
   "<div id='c' style='width:100px;height:50px'><span id='s' style='width:150px;height:10px'/>"
   "<span id='t' style='width:20px;height:10px'/></div>",
   "s", 0, 0},
  {"inline: the next child wraps below it",
   "<div id='c' style='width:100px;height:50px'><span id='s' style='width:150px;height:10px'/>"
   "<span id='t' style='width:20px;height:10px'/></div>",
   "t", 0, 10},
  {"inline: paddings wider than the box leave no room, no wrap of the unsigned",
   "<div id='c' style='width:20px;height:50px;padding-left:15px;padding-right:15px;text-align:center'>"
   "<span id='s' style='width:10px;height:10px'/></div>",
   "s", 15, 0},
  {"inline: free space of an over-long line is 0 when centred",
   "<div id='c' style='width:100px;height:50px;text-align:center'><span id='s' style='width:150px;height:10px'/>"
   "</div>",
   "s", 0, 0},
  {"table: rowspan 2 moves the next row's first cell one column right",
   "<table id='t' style='width:200px;height:100px'><tr><td id='a' rowspan='2'/><td id='b'/></tr>"
   "<tr><td id='c'/></tr></table>",
   "c", 100, 0},
};
} // namespace

TEST_F(LAYOUT, PlacementTable)
{
  for (const PLACECASE& c : PLACES)
  {
    // Without the zero margin the body's own offset could enter the expected coordinates.
    std::string html = std::string("<html><body style='margin:0px'>") + c.body + "</body></html>";
    ASSERT_EQ(0, LoadText(html)) << c.what;
    // X and Y would dereference null for a missing widget, so this ends the test first.
    ASSERT_NE(nullptr, Find(c.widget)) << c.what;
    // An exact comparison of floats works here because the expected positions are whole numbers,
    // which a float holds exactly.
    EXPECT_EQ(c.x, X(c.widget)) << c.what;
    EXPECT_EQ(c.y, Y(c.widget)) << c.what;
  }
}

// A block is as high as what it holds; one that declares its size keeps it
// (the children stand out of it).
TEST_F(LAYOUT, BlockGrowsToItsContentUnlessItDeclaresItsSize)
{
  ASSERT_EQ(0, LoadText("<html><body style='margin:0px'><div id='c' style='padding-top:5px;width:50px;height:10px'>"
                        "<div id='a' style='width:80px;height:20px'/><div id='b' style='height:30px'/></div>"
                        "<div id='o' style='padding-top:5px;width:50px'><div style='width:40px;height:20px'/>"
                        "<div style='height:30px'/></div></body></html>"));
  // The content needs 5 + 20 + 30 = 55, yet the declared 10 stands.
  EXPECT_EQ(10, Find("c")->GetBox()->height);
  EXPECT_EQ(50, Find("c")->GetBox()->width);
  // Children are still stacked by their own heights, 5 + 20 = 25, although that lies below the
  // bottom of c at 10.
  EXPECT_EQ(25, Y("b"));
  // Same padding and child heights as c, but no declared height, so the box takes the full 55.
  EXPECT_EQ(55, Find("o")->GetBox()->height);
}

TEST_F(LAYOUT, DeclaredWidthIsNotWidenedByInlineContent)
{
  ASSERT_EQ(0, LoadText("<html><body style='margin:0px'><div id='c' style='width:50px;height:40px'>"
                        "<span style='width:80px;height:10px'/></div></body></html>"));
  // The span reaches 30 beyond the box, which must not feed back into its width.
  EXPECT_EQ(50, Find("c")->GetBox()->width);
}

// Columns of declared widths 100 and 50 in a table of 120 give way to it
// while what their cells hold fits (by what each has above that: 80 and
// 40); cells holding blocks of 100 and 50 make the table grow to 150.
TEST_F(LAYOUT, TableTooNarrowForItsColumnsGrowsOnlyForWhatTheyHold)
{
  // The columns ask for 150, which is 30 more than the table has. With empty cells the 30 is taken
  // in the ratio 100 to 50, so 20 and 10, leaving 80 and 40. With blocks of 100 and 50 nothing can
  // be taken, so the table becomes 150 wide.
  struct
  {
    const char* a;
    const char* b;
    float table, first, second;
  } cases[] = {{"", "", 120, 80, 40},
               {"<div style='width:100px;height:10px'/>", "<div style='width:50px;height:10px'/>", 150, 100, 50}};
  for (const auto& c : cases)
  {
    ASSERT_EQ(0, LoadText(std::string("<html><body style='margin:0px'><table id='t' style='width:120px;height:50px'>"
                                      "<tr id='r'><td id='a' style='width:100px'>") +
                          c.a + "</td><td id='b' style='width:50px'>" + c.b + "</td></tr></table></body></html>"));
    GRPWIDGET* table = Find("t");
    EXPECT_EQ(c.table, table->GetBox()->width);
    // Guards the two subscripts below.
    ASSERT_EQ(2u, table->GetColumnWidths()->size());
    EXPECT_EQ(c.first, (*table->GetColumnWidths())[0]);
    EXPECT_EQ(c.second, (*table->GetColumnWidths())[1]);
  }
}

TEST_F(LAYOUT, DeclaredRowHeightsAboveTheTableLeaveOpenRowsAtZero)
{
  ASSERT_EQ(0, LoadText("<html><body style='margin:0px'><table id='t' style='width:100px;height:40px'>"
                        "<tr id='r1' style='height:60px'><td/></tr><tr id='r2'><td/></tr></table></body></html>"));
  // The open row shares nothing (no wrap to a huge height).
  EXPECT_LE(Find("r2")->GetBox()->height, 200);
  // The first row's 60 already exceeds the table's 40; the remainder of -20 has to count as 0,
  // since in unsigned arithmetic it would become a number near the type's maximum.
  EXPECT_EQ(0, Find("r2")->GetBox()->height);
}

TEST_F(LAYOUT, TableCellBeyondTheLastColumnIsNotPlaced)
{
  ASSERT_EQ(0, LoadText("<html><body style='margin:0px'><table id='t' style='width:200px;height:100px'>"
                        "<tr><td/><td rowspan='2'/></tr><tr><td id='c'/><td id='d'/></tr></table></body></html>"));
  // Row 2's second cell finds column 1 taken and no column after it.
  EXPECT_EQ(0, X("c"));
  // Two columns share 200, so c gets 100; d, without a column, keeps a width of 0.
  EXPECT_EQ(100, Find("c")->GetBox()->width);
  EXPECT_EQ(0, Find("d")->GetBox()->width);
}

TEST_F(LAYOUT, LooseTextBecomesWordsByWhiteSpace)
{
  ASSERT_EQ(0, LoadText("<html><body><p id='n'>two  words</p><p id='w' style='white-space:nowrap'>two  words</p>"
                        "</body></html>"));
  // The two blanks part the text once and yield no empty word between them.
  EXPECT_EQ(2, Words("n"));
  // With nowrap the whole run stays one word, blanks included.
  EXPECT_EQ(1, Words("w"));
}

TEST_F(LAYOUT, GrowthStopsAtTheAvailableSize)
{
  ASSERT_EQ(0, LoadText("<html><body style='margin:0px'><span id='d' style='width:10px;height:10px'/>"
                        "<div id='k' style='width:10px;height:10px'/></body></html>"));
  // A block that declares its size keeps it.
  GRPWIDGET* k = Find("k");
  // Growing returns false when the box is left as it was, which the size checks below confirm.
  EXPECT_FALSE(k->GrowHeight(1000));
  EXPECT_FALSE(k->GrowWidth(1000));
  EXPECT_EQ(10, k->GetBox()->height);
  EXPECT_EQ(10, k->GetBox()->width);
  GRPWIDGET* d = Find("d");
  // Unlike the block, the span grows despite its declared size. The request for 1000 is cut to the
  // available 200, and further down to 300 for the width.
  EXPECT_TRUE(d->GrowHeight(1000));
  EXPECT_EQ(200, d->GetBox()->height);
  // The height already stands at the limit, so asking again changes nothing.
  EXPECT_FALSE(d->GrowHeight(1000));
  EXPECT_TRUE(d->GrowWidth(1000));
  EXPECT_EQ(300, d->GetBox()->width);
  GRPWIDGET* root = page->GetRoot();
  float bodyWidth = Find("body")->GetBox()->width;
  // Shrunk by hand to make room for growth. The 250 asked for next is below the limit of 300 and
  // is granted in full, and the body inside must keep the width saved above.
  root->GetBox()->width = 100;
  EXPECT_TRUE(root->GrowWidth(250));
  EXPECT_EQ(250, root->GetBox()->width);
  EXPECT_EQ(bodyWidth, Find("body")->GetBox()->width);
}

TEST_F(LAYOUT, InlineRunsAmongBlocksGoIntoAnonymousHolders)
{
  ASSERT_EQ(0, LoadText("<html><body><div id='c'><span id='a' style='display:inline'/><i id='b' style='display:inline'/><div id='d'/>"
                        "<span id='e' style='display:inline'/></div>"
                        "</body></html>"));
  std::vector<GRPWIDGET*>* children = Find("c")->GetChildren();
  // Four elements become three children: a and b are adjacent and share one holder, d stays a
  // direct child, and e after it needs a second holder.
  ASSERT_EQ(3u, children->size());
  EXPECT_EQ("anonymousholder", (*children)[0]->GetName()->ConvertToStdString());
  EXPECT_EQ(2u, (*children)[0]->GetChildren()->size());
  EXPECT_EQ(Find("d"), (*children)[1]);
  EXPECT_EQ("anonymousholder", (*children)[2]->GetName()->ConvertToStdString());
}

TEST_F(LAYOUT, WordsOfMissingFamiliesUseTheDefaultFontLoadedByName)
{
  // Has to come first, as graphicsFolder is read on the next line.
  UseGraphicsFolder();
  std::filesystem::path fonts = graphicsFolder.parent_path() / "fonts";
  std::filesystem::create_directories(fonts);
  // The sources' root is three levels above this folder's data.
  std::filesystem::path root = std::filesystem::path(MOPRA_TEST_DATA).parent_path().parent_path().parent_path();
  // With no options given, copy_file throws if the target exists, so the fonts folder must not
  // hold this file yet.
  std::filesystem::copy_file(root / "resources" / "fonts" / "arial.ttf", fonts / "arial.ttf");
  // Added before the load, so that the font can be found while the words are made.
  PATHMANAGER::GetInstance()->AddPath(u"fonts");
  // The default sheet's "Arial" is no registered family ("liberation sans").
  ASSERT_EQ(0, LoadText("<html><body><p id='a'>word</p><p id='b' style='font-family:nosuch, other'>word</p>"
                        "</body></html>"));
  for (const char* name : {"a", "b"})
  {
    // Calling front on an empty vector is undefined, so the count is asserted first.
    ASSERT_EQ(1u, Find(name)->GetChildren()->size()) << name;
    GRPWIDGET* word = Find(name)->GetChildren()->front();
    EXPECT_EQ(1u, word->GetParts()->count(3)) << name;
    // The exact width depends on the font's glyphs, so only a lower bound is checked.
    EXPECT_GT(word->GetBox()->width, 10) << name;
  }
}

// Spans beyond the HTML limits count as the limits: 1000 columns, 65534 rows.
TEST_F(LAYOUT, SpansAreClampedToTheHTMLLimits)
{
  ASSERT_EQ(0, LoadText("<html><body><table id='t' style='width:100px;height:40px'><tr>"
                        "<td id='a' colspan='2147483647' rowspan='99999999'>a</td></tr></table></body></html>"));
  GRPWIDGET* cell = Find("a");
  // The style value holds the columns beyond the first, so the limit of 1000 is stored as 999, and
  // likewise 65534 rows as 65533.
  EXPECT_EQ(999, cell->GetStyleValue(GRPWIDGETSTYLE_COLSPAN));
  EXPECT_EQ(65533, cell->GetStyleValue(GRPWIDGETSTYLE_ROWSPAN));
  EXPECT_EQ(1000u, Find("t")->GetColumnWidths()->size());
}

// A font size beyond any whole number is logged as the largest one.
TEST_F(LAYOUT, AHugeFontSizeIsLoggedInRange)
{
  // Created before the load so that it catches the lines logged during it.
  LOGCAPTURE log;
  ASSERT_EQ(0, LoadText("<html><head><style>p{font-size:1e39px}</style></head><body><p>text</p></body></html>"));
  // One matching line is enough; other lines logged by the load are ignored.
  bool logged = false;
  for (const LOGCAPTURE::LINE& line : log.GetLines())
    logged |= line.source == "GRPWIDGET::CreateText" && line.message.find(" Size 2147483647 ") != std::string::npos;
  EXPECT_TRUE(logged);
}

// Text runs among elements are laid out in holders of their own, around
// the elements; a "value" stays the element's own text.
TEST_F(LAYOUT, TextRunsAmongElementsKeepTheirPlacesAndTheValue)
{
  ASSERT_EQ(0, LoadText("<html><body><div id='v' value='kept'>one <b id='b'>two</b> three</div></body></html>"));
  GRPWIDGET* element = Find("v");
  // The value attribute wins over the loose text, which still appears as words in the holders.
  EXPECT_EQ("kept", element->GetText()->ConvertToStdString());
  std::vector<GRPWIDGET*>& children = *element->GetChildren();
  size_t at = std::find(children.begin(), children.end(), Find("b")) - children.begin();
  // Makes both neighbours valid to index. If b is not a direct child, find returns the end, at
  // equals the size, and the second condition fails.
  ASSERT_TRUE(at >= 1 && at + 1 < children.size());
  GRPWIDGET* before = children[at - 1];
  GRPWIDGET* after = children[at + 1];
  ASSERT_EQ(1u, before->GetChildren()->size());
  ASSERT_EQ(1u, after->GetChildren()->size());
  // The word is stored without its trailing blank; that blank is kept as blankBefore on the
  // element after it.
  EXPECT_EQ("one", before->GetChildren()->front()->GetText()->ConvertToStdString());
  EXPECT_EQ("three", after->GetChildren()->front()->GetText()->ConvertToStdString());
  // The blanks between them part them on the line.
  EXPECT_FALSE(before->blankBefore);
  // Set by the blank that ends the first run, whereas the one on the last holder comes from the
  // blank that begins its own text.
  EXPECT_TRUE(Find("b")->blankBefore);
  EXPECT_TRUE(after->blankBefore);
}
