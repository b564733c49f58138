/*
 * Drives the form controls through their own methods and through numeric events, on pages parsed
 * from inline HTML. Text set from outside is read back as the control shows it, which is where
 * number filtering, check states and clamping become visible. The drop list also reports through
 * the page's pass, where a recording observer collects the chosen options. Steps within a test
 * build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/grpobserver.h"
#include "tests/ui/uitestpage.h"
#include "ui/checkbox.h"
#include "ui/droplist.h"
#include "ui/htmlwidgetfactory.h"
#include "ui/inputnumber.h"
#include "ui/progress.h"
#include "ui/slider.h"

namespace
{
class CONTROLS : public UITESTPAGE
{
protected:
  std::string Text(GRPWIDGET* widget) { return widget->GetText()->ConvertToStdString(); }
};

class COUNTER : public GRPOBSERVER
{
public:
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    // Only event 62 is kept, together with the option it came with; other events pass through
    // unrecorded.
    if (event == 62)
      chosen.push_back(dynamic_cast<GRPWIDGET*>(subject));
    return true;
  }
  std::vector<GRPWIDGET*> chosen;
};
} // namespace

TEST_F(CONTROLS, FactoryChoosesByTagAndType)
{
  HTMLWIDGETFACTORY factory;
  // The type counts only for an input, so a div with type range stays plain, and the tag must
  // match as a whole, so "inputs" is plain too.
  struct CASE
  {
    const char16_t* tag;
    const char16_t* type;
    const char* kind;
  } cases[] = {
    {u"input", u"range", "slider"},    {u"input", u"number", "number"}, {u"input", u"checkbox", "checkbox"},
    {u"input", u"", "plain"},          {u"input", u"text", "plain"},    {u"select", u"", "list"},
    {u"option", u"", "option"},        {u"progress", u"", "progress"}, {u"div", u"range", "plain"},
    {u"", u"", "plain"},               {u"inputs", u"range", "plain"},
  };
  for (const CASE& c : cases)
  {
    // The caller owns the new widget, hence the delete at the end of the loop body.
    GRPWIDGET* made = factory.CreateWidget(GRPSTRING(c.tag), GRPSTRING(c.type));
    ASSERT_NE(nullptr, made);
    // The first cast that succeeds names the kind, so a class derived from one tested earlier
    // would be reported as that one.
    std::string kind = dynamic_cast<SLIDER*>(made)               ? "slider"
                       : dynamic_cast<INPUTNUMBER*>(made)        ? "number"
                       : dynamic_cast<CHECKBOX*>(made)           ? "checkbox"
                       : dynamic_cast<DROPLIST*>(made)           ? "list"
                       : dynamic_cast<DROPLIST::OPTION*>(made)   ? "option"
                       : dynamic_cast<PROGRESS*>(made)           ? "progress"
                                                                 : "plain";
    EXPECT_EQ(c.kind, kind) << GRPSTRING(c.tag).ConvertToStdString() << " " << GRPSTRING(c.type).ConvertToStdString();
    delete made;
  }
}

TEST_F(CONTROLS, NumberInputTable)
{
  ASSERT_EQ(0, LoadText("<html><body><input id='n' type='number' value='5'/></body></html>"));
  GRPWIDGET* n = Find("n");
  ASSERT_NE(nullptr, dynamic_cast<INPUTNUMBER*>(n));
  // The value attribute does not become the text: the field starts at 0 although the page says 5.
  EXPECT_EQ("0", Text(n));
  // The keys go to the same field one after another, so each row starts from the text of the row
  // before. The 4 replaces the initial 0, a second point is dropped, 8 removes the last character
  // and x is ignored. Ignored keys still count as handled.
  struct
  {
    int key;
    const char* text;
  } keys[] = {{'4', "4"}, {'.', "4."}, {'.', "4."}, {'2', "4.2"}, {8, "4."}, {'x', "4."}};
  for (const auto& k : keys)
  {
    EXPECT_TRUE(n->OnKey(k.key));
    EXPECT_EQ(k.text, Text(n)) << k.key;
  }
  n->SetText(GRPSTRING("abc"));
  EXPECT_EQ("0", Text(n));
  n->SetText(GRPSTRING("12.5"));
  EXPECT_EQ("12.5", Text(n));
  n->Clear();
  EXPECT_EQ("0", Text(n));
}

TEST_F(CONTROLS, CheckBoxReadsItsState)
{
  ASSERT_EQ(0, LoadText("<html><head><style>input:checked { } input { }</style></head><body>"
                        "<input id='c' type='checkbox'/></body></html>"));
  GRPWIDGET* c = Find("c");
  c->SetText(GRPSTRING("1"));
  EXPECT_EQ("true", Text(c));
  // Starts from a checked box, so false shows that an unrecognised word unchecks it and does not
  // merely leave it alone.
  c->SetText(GRPSTRING("yes"));
  EXPECT_EQ("false", Text(c));
  // Checked again first, so that Clear has something to undo.
  c->SetText(GRPSTRING("true"));
  c->Clear();
  EXPECT_EQ("false", Text(c));
}

TEST_F(CONTROLS, SliderClampsAndAvoidsDivisionsByZero)
{
  ASSERT_EQ(0, LoadText("<html><body style='margin:0px'><input id='s' type='range' min='0' max='100' value='10'"
                        " style='width:200px;height:20px'/><input id='z' type='range' style='width:100px'/>"
                        "<input id='f' type='range' min='1.5' max='x'/></body></html>"));
  SLIDER* s = dynamic_cast<SLIDER*>(Find("s"));
  ASSERT_NE(nullptr, s);
  s->SetValue(150);
  EXPECT_EQ(100, s->GetValue());
  ASSERT_NE(nullptr, s->GetBar());
  EXPECT_EQ(s->GetContentWidth(), s->GetBar()->GetBox()->width);
  EXPECT_EQ(200, s->GetBar()->GetBox()->width);
  // Position 100 is half of the 200 pixel width, so it gives half of the range from 0 to 100.
  EXPECT_EQ(50, s->ValueAt(100));
  // Equal bounds: thumb at 0; width 0: the minimum.
  SLIDER* z = dynamic_cast<SLIDER*>(Find("z"));
  z->SetValue(5);
  EXPECT_EQ(0, z->ThumbPosition());
  SLIDER* f = dynamic_cast<SLIDER*>(Find("f"));
  // Neither "1.5" nor "x" is taken as a bound; both give 0, not a shortened 1 for the first.
  EXPECT_EQ(0, f->GetMinimum());
  EXPECT_EQ(0, f->GetMaximum());
  EXPECT_EQ(0, f->ValueAt(10));
}

TEST_F(CONTROLS, ProgressWithMaximumZeroHasWidthZero)
{
  PROGRESS progress;
  progress.SetValue(5);
  // No maximum has been set yet, so 5 must not be divided by it; the width stays 0.
  EXPECT_EQ(0, progress.GetOwnStyleValue(GRPWIDGETSTYLE_WIDTH));
  progress.SetMaximum(10);
  progress.SetValue(20);
  EXPECT_EQ(10, progress.GetValue());
  // 20 was cut to the maximum of 10, and 10 / 10 gives 1: the width is kept as a fraction of the
  // whole.
  EXPECT_EQ(1, progress.GetOwnStyleValue(GRPWIDGETSTYLE_WIDTH));
}

TEST_F(CONTROLS, DropListOpensSelectsAndCloses)
{
  ASSERT_EQ(0, LoadText("<html><body><select id='l'><option id='a'>alpha</option><option id='b'>beta</option>"
                        "</select><p id='p'>x</p></body></html>"));
  DROPLIST* list = dynamic_cast<DROPLIST*>(Find("l"));
  ASSERT_NE(nullptr, list);
  ASSERT_NE(nullptr, list->GetDropBox());
  // The page's options went into the drop box; the first is selected.
  EXPECT_EQ(2u, list->GetDropBox()->GetChildren()->size());
  EXPECT_EQ("alpha", Text(list));
  EXPECT_FALSE(list->IsOpen());
  COUNTER counter;
  pass.AddObserver(&counter);
  // 53 on the list opens it and makes it the page's captured widget until it closes.
  list->Notify(53, nullptr);
  EXPECT_TRUE(list->IsOpen());
  EXPECT_EQ(list, page->GetCaptured());
  // Pressing an option does four things: it closes the list, releases the capture, changes the
  // shown text and reports 62 with the option as its subject.
  Find("b")->Notify(53, nullptr);
  EXPECT_FALSE(list->IsOpen());
  EXPECT_EQ(nullptr, page->GetCaptured());
  EXPECT_EQ("beta", Text(list));
  ASSERT_EQ(1u, counter.chosen.size());
  EXPECT_EQ(Find("b"), counter.chosen[0]);
  // Pressed outside: closes.
  list->Notify(53, nullptr);
  list->Notify(41, page.get());
  EXPECT_FALSE(list->IsOpen());
  // An index past the options does nothing.
  list->SelectIndex(7);
  // Still one report: neither closing from outside nor the bad index sent another.
  EXPECT_EQ(1u, counter.chosen.size());
  list->SelectIndex(0);
  EXPECT_EQ("alpha", Text(list));
  // The counter is local while the pass belongs to the fixture, so it must be taken off before the
  // test returns.
  pass.RemoveObserver(&counter);
}

TEST_F(CONTROLS, AddOptionEscapesTextAndId)
{
  ASSERT_EQ(0, LoadText("<html><body><select id='l'></select></body></html>"));
  DROPLIST* list = dynamic_cast<DROPLIST*>(Find("l"));
  ASSERT_NE(nullptr, list);
  // Put into markup unescaped, this text would open a b element and the quote in the id would
  // start an onclick attribute. Both must come back character for character.
  list->AddOption(GRPSTRING("a<b>&\"c\""), GRPSTRING("x\" onclick=\"y"));
  ASSERT_EQ(1u, list->GetDropBox()->GetChildren()->size());
  GRPWIDGET* option = (*list->GetDropBox()->GetChildren())[0];
  EXPECT_EQ("a<b>&\"c\"", Text(option));
  EXPECT_EQ("x\" onclick=\"y", option->GetName()->ConvertToStdString());
  // The first option added to an empty list is also the selected one.
  EXPECT_EQ("a<b>&\"c\"", Text(list));
}
