// The CSS dialect: lengths, sheets and the classes they give, selector matching.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/uitestpage.h"
#include "ui/grpwidgetselector.h"
#include "ui/grpwidgetstyleclass.h"
#include "ui/grpwidgetstylelist.h"
#include "ui/grpwidgetstylesheet.h"

namespace
{
// One call of ReadLength: the text, the expected return value, and the value and unit it must
// leave in its output arguments.
struct LENGTHCASE
{
  const char* text;
  bool number;
  float value;
  int unit;
};

// One em counts as 16 pixels, so 1.5em gives 24 and .67em gives 10.72, both with unit 1 like plain
// pixels. Percent, vh and vw keep their number and get units 2, 3 and 4. Text that does not start
// with a number gives false and unit 5, but empty text is a valid 0. Whatever follows the first
// length is ignored.
const LENGTHCASE LENGTHS[] = {
  {"1.5em", true, 24, 1}, {"12px", true, 12, 1},  {"50%", true, 50, 2},   {"10vw", true, 10, 4},
  {"20vh", true, 20, 3},  {"7", true, 7, 1},      {"auto", false, -1, 5}, {"", true, 0, 1},
  {"-3px", true, -3, 1},  {".5em", true, 8, 1},   {"0", true, 0, 1},      {"x10", false, -1, 5},
  {"15 ", true, 15, 1},   {".67em 0", true, 10.72f, 1},
};

std::string Narrow(const GRPSTRING* text)
{
  return text->ConvertToStdString();
}

// "name{id=value;...}" for every class of the list, in order.
std::string Describe(GRPWIDGETSTYLELIST& list)
{
  std::string out;
  KVECTOR<GRPWIDGETSTYLECLASS*>* classes = list.GetClasses();
  for (uint32_t i = 0; i < classes->size; i++)
  {
    GRPWIDGETSTYLECLASS* styleClass = classes->data[i];
    out += Narrow(styleClass->GetName()) + "{";
    for (auto& entry : *styleClass->GetValues())
      out += std::to_string(entry.first) + "=" + Narrow(&entry.second->value) + ";";
    out += "}";
  }
  return out;
}

struct SHEETCASE
{
  const char* css;
  const char* classes;
};

// A class is named after the first part of its selector, without the # or dot, and a comma makes
// one class per selector. Unknown properties are dropped and the last of repeated ones wins. A
// blank before the closing brace stays in the value, hence "5px ;". Tabs and line breaks outside
// quotes vanish. After a surplus brace, "} } div" loses the div rule while "}}div" keeps it.
const SHEETCASE SHEETS[] = {
  {"a{color:red}b{color:blue}", "a{62=red;}b{62=blue;}"},
  {"h1, h2 { width: 5px }", "h1{5=5px ;}h2{5=5px ;}"},
  {"p { bogus: 1; width: 3px; width: 4px; }", "p{5=4px;}"},
  {"p { width: 1px } } div { width: 2px }", "p{5=1px ;}"},
  {"p { width: 1px }}div { width: 2px }", "p{5=1px ;}div{5=2px ;}"},
  {"p { width: /* note */ 9px; }", "p{5=9px;}"},
  {"p { width: 9px; /* unclosed", "p{5=9px;}"},
  {"ul[type] li, .x:hover { color: red; }", "li{62=red;}x{62=red;}"},
  {"p { color: red }", "p{62=red ;}"},
  {"p\n{\twidth:\r\n1px;}", "p{5=1px;}"},
  // A tab inside quotes is part of what is quoted.
  {"p {\tfont-family: \"a\tb\",\tc }", "p{65=\"a\tb\",c ;}"},
  {"{ width: 1px }", ""},
  {"p width: 1px }", ""},
  {"div { nocolon; width:2px }", "div{5=2px ;}"},
  {"#main .a b { z-index: 2 }", "main{108=2 ;}"},
};
} // namespace

TEST(CSS, ReadLengthGivesValueAndUnit)
{
  for (const LENGTHCASE& c : LENGTHS)
  {
    // Unit 0 stands in no row of the table, so a call that left the unit unset would fail.
    float value = -1;
    int unit = 0;
    EXPECT_EQ(c.number, ReadLength(std::string_view(c.text), value, unit)) << c.text;
    EXPECT_FLOAT_EQ(c.value, value) << c.text;
    EXPECT_EQ(c.unit, unit) << c.text;
  }
}

TEST(CSS, SheetsGiveTheirClasses)
{
  GRPWIDGETSTYLESHEET sheet;
  for (const SHEETCASE& c : SHEETS)
  {
    GRPWIDGETSTYLELIST list;
    // One sheet parses all cases, each into a fresh list, so nothing may carry over from the case
    // before. Malformed text still returns true.
    EXPECT_TRUE(sheet.ParseSheet(&list, c.css));
    EXPECT_EQ(c.classes, Describe(list)) << c.css;
  }
}

TEST(CSS, SelectorPartsKeepKindNameAndPseudoClass)
{
  GRPWIDGETSTYLESHEET sheet;
  // MakeClass hands over ownership, so the result goes straight into a unique_ptr.
  std::unique_ptr<GRPWIDGETSTYLECLASS> styleClass(sheet.MakeClass("ol #a .b:checked *:hover @x p::before", ""));
  // Kinds by position: 0 for a tag, 1 for #, 2 for a dot, 5 for the star, which has no name, and 4
  // for @. The flags are 32 for :checked and 1 for :hover, while ::before leaves 0.
  const int kinds[] = {0, 1, 2, 5, 4, 0};
  const char* names[] = {"ol", "a", "b", "", "x", "p"};
  const int flags[] = {0, 0, 32, 1, 0, 0};
  std::vector<GRPWIDGETSELECTOR*>* parts = styleClass->GetParts();
  ASSERT_EQ(6u, parts->size());
  for (size_t i = 0; i < parts->size(); i++)
  {
    EXPECT_EQ(kinds[i], (*parts)[i]->kind) << i;
    EXPECT_EQ(names[i], Narrow(&(*parts)[i]->name)) << i;
    EXPECT_EQ(flags[i], (*parts)[i]->flags) << i;
  }
  EXPECT_EQ("ol", Narrow(styleClass->GetName()));
}

TEST(CSS, DefaultSheetParsesEveryRule)
{
  GRPWIDGETSTYLESHEET sheet;
  GRPWIDGETSTYLELIST list;
  EXPECT_TRUE(sheet.LoadDefaultSheet(&list));
  EXPECT_NE(nullptr, list.FindClass(u"html"));
  EXPECT_NE(nullptr, list.FindClass(u"anonymous_text"));
  std::string hrColour;
  int olUl = 0;
  // The loop runs on after a match, so the last hr class that has value 20 decides the colour.
  for (uint32_t i = 0; i < list.GetClasses()->size; i++)
  {
    GRPWIDGETSTYLECLASS* styleClass = list.GetClasses()->data[i];
    if (*styleClass->GetName() == u"hr" && styleClass->GetValue(20))
      hrColour = Narrow(&styleClass->GetValue(20)->value);
    // Counts each two-part selector of the default sheet, whatever its tags, so adding one there
    // changes the expected 4.
    if (styleClass->GetParts()->size() == 2)
      olUl++;
  }
  EXPECT_EQ("grey", hrColour);
  EXPECT_EQ(4, olUl);
}

class SELECTORS : public UITESTPAGE
{
};

TEST_F(SELECTORS, MatchWithStatesAndOneAncestorPerPart)
{
  ASSERT_EQ(0, LoadText("<html><body><ol id='o'><ul id='child'/><li><ul id='grandchild'/></li></ol>"
                        "<div id='d' class='k m'/><p id='q'/></body></html>"));
  GRPWIDGETSTYLESHEET* sheet = page->GetStyleSheet();
  // Each part stands for exactly one level of ancestors. "ol ul" fails on grandchild because its
  // parent is the li, and "body ol li ul" fits because it names every level. A pseudo-class needs
  // the very state: div:hover matches in state 1 but not in 3.
  struct CASE
  {
    const char* selector;
    const char* widget;
    int state;
    bool matches;
  } cases[] = {
    {"ol ul", "child", 0, true},       {"ol ul", "grandchild", 0, false}, {"ul", "child", 0, true},
    {"div:hover", "d", 1, true},       {"div:hover", "d", 0, false},      {"div:hover", "d", 3, false},
    {"*", "q", 0, true},               {"#d", "d", 0, true},              {"#d", "q", 0, false},
    {".m", "d", 0, true},              {".k", "q", 0, false},             {"div", "d", 0, true},
    {"p", "d", 0, false},              {"@media", "d", 0, false},         {"html body ol ul", "child", 0, true},
    {"body ol li ul", "grandchild", 0, true},
  };
  for (const CASE& c : cases)
  {
    std::unique_ptr<GRPWIDGETSTYLECLASS> styleClass(sheet->MakeClass(c.selector, ""));
    GRPWIDGET* widget = Find(c.widget);
    ASSERT_NE(nullptr, widget) << c.widget;
    // The state is set directly, without events, and put back to 0 below because all cases share
    // one page.
    widget->ForceState(c.state);
    EXPECT_EQ(c.matches, styleClass->Matches(widget)) << c.selector << " on " << c.widget << " in " << c.state;
    widget->ForceState(0);
  }
}

TEST_F(SELECTORS, TwoPartSelectorMatchesAtTheRoot)
{
  ASSERT_EQ(0, LoadText("<ul/>"));
  std::unique_ptr<GRPWIDGETSTYLECLASS> styleClass(page->GetStyleSheet()->MakeClass("ol ul", ""));
  // The root has no parent to hold against "ol", and the selector matches all the same.
  EXPECT_TRUE(styleClass->Matches(page->GetRoot()));
}
