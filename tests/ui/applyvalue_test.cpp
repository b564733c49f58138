// What each declaration writes into a widget.
#include <string>

#include <gtest/gtest.h>

#include "graphics/grpnode.h"
#include "tests/ui/uitestpage.h"

namespace
{
// One row of the table: a style text put on a fresh widget and what a single property must then
// hold. A declaration that writes several properties takes several rows, as "border:2px solid red"
// does for 30, 29 and 37.
struct CASE
{
  const char* style;
  // The index handed to both GetOwnStyleValue and GetOwnStyleUnit.
  int property;
  // The number as the widget stores it, which may be scaled: opacity 0.5 is kept as 50, speed 0.25
  // as 2500, and a font size of 2em as 2 x 16 x 100 = 3200.
  float value;
  // The unit code stored beside the value. A row expecting 0 for both says that the declaration
  // leaves this property unwritten.
  int unit;
};

// One line per rule that changes a value; the widget stands in a 200 x 100
// parent.
const CASE CASES[] = {
  {"width:50px", 5, 50, 1},
  {"width:1.5em", 5, 24, 1},
  {"width:50%", 5, 50, 2},
  {"height:20.7px", 6, 20, 1},
  {"display:inline-block", 7, 7, 5},
  {"display:inline", 7, 4, 5},
  {"display:none", 7, 5, 5},
  {"display:hidden", 7, 5, 5},
  {"display:initial", 7, 6, 5},
  {"display:list-item", 7, 11, 5},
  {"display:table-cell", 7, 19, 5},
  {"display:table-row-group", 7, 3, 5}, // left as the div rule set it
  {"visibility:collapse", 8, 3, 5},
  {"float:right", 9, 2, 5},
  {"float:sideways", 9, 0, 5},
  {"clear:both", 10, 4, 5},
  {"clear:sideways", 10, 0, 0}, // left unset
  {"position:relative", 11, 1, 5},
  {"position:absolute", 11, 2, 5},
  {"top:12px", 12, 12, 1},
  {"left:25%", 13, 25, 2},
  {"linear-sampling:3", 27, 1, 5},
  {"border:2px solid red", 30, 2, 1},
  {"border:2px solid red", 29, 4, 5},
  {"border:2px solid red", 37, 1, 5},
  {"border:3px", 42, 3, 1},
  {"border-style:dotted", 29, 0, 5},
  {"border:1px dotted", 29, 0, 0},
  {"border-width:4", 54, 4, 5},
  {"border-color:blue", 33, 0, 5},
  {"border-radius:6px", 32, 6, 5},
  {"border-speed:1.5", 34, 150, 5},
  {"border-loop:true", 35, 1, 5},
  {"border-top:3px solid", 46, 3, 1},
  {"border-top:3px solid", 45, 4, 5},
  {"rowspan:3", 60, 2, 5},
  {"colspan:0", 61, 0, 5},
  {"font-size:12px", 63, 1200, 1},
  {"font-size:2em", 63, 3200, 1},
  {"font-family:serif", 65, 1, 5},
  {"text-decoration:line-through", 66, 3, 5},
  {"text-decoration:blink", 66, 1, 5},
  {"text-indent:9", 67, 9, 5},
  {"line-height:14", 68, 14, 5},
  {"font-style:italic", 69, 2, 6},
  {"font-weight:bold;font-style:italic", 69, 2, 6},
  {"font-weight:bold;font-style:italic", 70, 1, 6},
  {"font-weight:normal", 70, 0, 6},
  {"vertical-align:middle", 72, 6, 5},
  {"opacity:0.5", 73, 50, 5},
  {"overflow:scroll", 74, 1, 5},
  {"word-spacing:3.9px", 75, 3, 1},
  {"white-space:pre-wrap", 76, 5, 5},
  {"text-align:center", 77, 2, 5},
  {"text-security:circle", 78, 3, 5},
  {"text-security:other", 78, 1, 5},
  {"text-maxlength:10", 79, 10, 5},
  {"box-shadow:1px 2px 3px 4px black", 80, 1, 5},
  {"box-shadow:1px 2px 3px 4px black", 82, 2, 1},
  {"box-shadow:1px 2px 3px black", 80, 0, 0},
  {"text-transform:upp", 89, 3, 5},
  {"text-transform:other", 89, 5, 5},
  {"outline:2px solid green", 94, 2, 1},
  {"outline:2px solid green", 95, 4, 5},
  {"outline:2px", 93, 1, 5},
  {"outline-offset:5px", 97, 5, 1},
  {"margin:10px", 101, 10, 1},
  {"margin:1px 2px 3px 4px", 102, 4, 5},
  {"margin:10px auto", 99, 0, 0},
  {"padding:6px", 105, 6, 1},
  {"padding:1px 2px", 105, 2, 1},
  {"padding:1px 2px", 106, 0, 0},
  {"loop:true", 112, 1, 5},
  {"speed:0.25", 113, 2500, 5},
  {"frame:4", 114, 4, 5},
  {"hold:500", 116, 500, 5},
};

class APPLYVALUE : public UITESTPAGE
{
protected:
  // Loads a whole page anew on each call, so callers take the widget returned and do not go on
  // with an earlier one. The style stands inside single quotes in the markup and so must not
  // contain one itself.
  GRPWIDGET* Load(const std::string& style)
  {
    std::string html = "<html><body><div id='p' style='width:200px;height:100px'><div id='w' style='" + style +
                       "'/></div></body></html>";
    // EXPECT and not ASSERT, because a fatal GoogleTest assertion cannot be used in a function
    // that returns a value; a failed load still goes on to Find.
    EXPECT_EQ(0, LoadText(html)) << style;
    return Find("w");
  }
};
} // namespace

TEST_F(APPLYVALUE, EachRuleWritesItsValue)
{
  for (const CASE& c : CASES)
  {
    GRPWIDGET* widget = Load(c.style);
    // Fatal, since the next lines dereference the widget; a wrong value or unit only fails its own
    // row and the loop goes on.
    ASSERT_NE(nullptr, widget) << c.style;
    EXPECT_FLOAT_EQ(c.value, widget->GetOwnStyleValue(c.property)) << c.style;
    EXPECT_EQ(c.unit, widget->GetOwnStyleUnit(c.property)) << c.style;
  }
}

TEST_F(APPLYVALUE, LayoutRecordAndParts)
{
  GRPWIDGET* widget = Load("margin:1px 2px 3px 4px;padding-left:10px;border-width:3;z-index:4;color:#00ff00");
  GRPWIDGETBOX* box = widget->GetBox();
  EXPECT_EQ(1, box->marginTop);
  EXPECT_EQ(2, box->marginRight);
  EXPECT_EQ(3, box->marginBottom);
  EXPECT_EQ(4, box->marginLeft);
  EXPECT_EQ(10, box->paddingLeft);
  EXPECT_EQ(3, box->borderTop);
  EXPECT_EQ(4, widget->zIndex);
  // The green byte ff reads back as 1.0.
  EXPECT_FLOAT_EQ(1.0f, (*widget->GetPartColors())[3].GetGreen());

  widget = Load("margin-top:50%;margin-left:10%");
  EXPECT_EQ(50, widget->GetBox()->marginTop);  // of the parent's height
  EXPECT_EQ(20, widget->GetBox()->marginLeft); // of the parent's width

  widget = Load("transform:rotate(90deg)");
  EXPECT_FLOAT_EQ(90, widget->GetNode()->GetRotation()->z);
  widget = Load("transform:rotate(1turn)");
  EXPECT_FLOAT_EQ(360, widget->GetNode()->GetRotation()->z);
  // A fractional count of turns is expected to leave the rotation at 0, not to give 540 degrees.
  widget = Load("transform:rotate(1.5turn)");
  EXPECT_FLOAT_EQ(0, widget->GetNode()->GetRotation()->z);
}

TEST_F(APPLYVALUE, BodyKeepsItsMarginsAndAutoCentres)
{
  ASSERT_EQ(0, LoadText("<html><body style='margin:20px'><div id='c' style='width:100px;margin:auto'/></body></html>"));
  GRPWIDGET* body = Find("body");
  // The 20 pixels declared on the body are not expected in its layout record, so the div below
  // centres in the full width: (300 - 100) / 2 = 100.
  EXPECT_EQ(0, body->GetBox()->marginLeft);
  // The body reads the root's 300 pixels; the div is 100 wide.
  EXPECT_EQ(100, Find("c")->GetBox()->marginLeft);
}

TEST_F(APPLYVALUE, HoverRuleAppliesOnlyInTheHoverState)
{
  ASSERT_EQ(0, LoadText("<html><head><style>div:hover { z-index: 7 }</style></head><body><div id='d'/></body></html>"));
  GRPWIDGET* div = Find("d");
  EXPECT_EQ(0, div->zIndex);
  div->SetState(1);
  // The new state is checked only after an update from the root, which matches the hover rule and
  // writes its z-index.
  page->GetRoot()->Update();
  EXPECT_EQ(7, div->zIndex);
  EXPECT_TRUE(div->HasStateRule(1));
}
