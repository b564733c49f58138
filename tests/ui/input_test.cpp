/*
 * Sends numeric input events, commands and form calls to widgets of pages parsed from inline HTML,
 * then checks states, texts and reports. Reports take two ways: observers are told at once, while
 * clicks are queued as pending events of the page. Which states a widget can enter depends on the
 * style rules for it, so most pages carry a small sheet, often with empty rules. Observers are
 * locals and are removed before they go out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/grpobserver.h"
#include "foundation/kjsonnode.h"
#include "graphics/grpnode.h"
#include "platform/inpcursor.h"
#include "platform/inpdevice.h"
#include "tests/ui/uitestpage.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetcommands.h"
#include "ui/grpwidgetpage.h"
#include "ui/grpwidgetpass.h"

namespace
{
// Events as "code:name" of the widget (or "code" without one), and the
// current page's name at the time.
class RECORDER : public GRPOBSERVER
{
public:
  explicit RECORDER(GRPWIDGETPASS* pass) : pass(pass) {}
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    GRPWIDGET* widget = dynamic_cast<GRPWIDGET*>(subject);
    std::string entry = std::to_string(event);
    if (widget)
      entry += ":" + widget->GetName()->ConvertToStdString();
    events.push_back(entry);
    // Both vectors grow by one entry for each event, so pages[i] is the page that was on top when
    // events[i] arrived. An empty stack is recorded as an empty name.
    const std::vector<GRPWIDGETPAGE*>& stack = pass->GetPageStack();
    pages.push_back(stack.empty() ? "" : stack.back()->GetName()->ConvertToStdString());
    return true;
  }
  GRPWIDGETPASS* pass;
  std::vector<std::string> events;
  std::vector<std::string> pages;
};

// Events a widget sends to its observers, by code.
class WIDGETEVENTS : public GRPOBSERVER
{
public:
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    // An event whose subject is no widget is written as its bare code.
    GRPWIDGET* widget = dynamic_cast<GRPWIDGET*>(subject);
    events += std::to_string(event) + (widget ? ":" + widget->GetName()->ConvertToStdString() : "") + " ";
    return true;
  }
  std::string events;
};

class INPUT : public UITESTPAGE
{
protected:
  // Dereferences the found widget at once, so the name must exist on the current page.
  std::string Text(const char* name) { return Find(name)->GetText()->ConvertToStdString(); }
  // Pending events of the page as "code:name ".
  std::string Pending()
  {
    std::string out;
    for (const GRPWIDGETPAGE::EVENT& event : *page->GetPendingEvents())
      out += std::to_string(event.event) + ":" + event.widget->GetName()->ConvertToStdString() + " ";
    return out;
  }
};
} // namespace

TEST_F(INPUT, PressReportsAClickOnlyWithAnActiveRule)
{
  ASSERT_EQ(0, LoadText("<html><head><style>#b:active { color: red; }</style></head><body>"
                        "<button id='a'>a</button><button id='b'>b</button></body></html>"));
  // Button a has no :active rule, so the press is not taken and leaves nothing in the queue, which
  // the single entry for b confirms below.
  EXPECT_FALSE(Find("a")->Notify(53, nullptr));
  EXPECT_TRUE(Find("b")->Notify(53, nullptr));
  EXPECT_EQ("37:b ", Pending());
  EXPECT_EQ(GRPWIDGET_STATE_ACTIVE, Find("b")->GetState());
  // Released: back to 0.
  Find("b")->Notify(55, nullptr);
  EXPECT_EQ(GRPWIDGET_STATE_NORMAL, Find("b")->GetState());
  // An empty rule for the state is enough.
  ASSERT_EQ(0, LoadText("<html><head><style>#a:active { }</style></head><body><button id='a'>a</button>"
                        "</body></html>"));
  EXPECT_TRUE(Find("a")->Notify(53, nullptr));
  EXPECT_EQ("37:a ", Pending());
}

TEST_F(INPUT, StateTransitionTable)
{
  // Rules for hover, hold, checked and the plain state.
  const char* html = "<html><head><style>span { color: red; } span:hover { color: blue; }"
                     " #h:hold { color: green; } #c:checked { color: white; } .r:checked { color: white; }"
                     "</style></head><body><span id='h'>h</span><span id='c'>c</span>"
                     "<span id='r1' class='r' name='g'>1</span><span id='r2' class='r' name='g'>2</span>"
                     "</body></html>";
  // One row is a sequence of events sent to a freshly loaded widget, with the state it must end in
  // and all it reported on the way. 52 enters the hover state and reports 42 and 38, and 51 leaves
  // it with 43. A press with 53 while held only returns to normal, with no report. On a checkable
  // widget 53 toggles between 44 and 45, but a member of a named group stays checked on the second
  // press and reports nothing.
  struct CASE
  {
    const char* widget;
    std::vector<int> events;
    int state;
    const char* sent; // what the widget told its observers
  } cases[] = {
    {"h", {52}, GRPWIDGET_STATE_HOVER, "42:h 38:h "},
    {"h", {52, 51}, GRPWIDGET_STATE_NORMAL, "42:h 38:h 43:h "},
    {"h", {56}, GRPWIDGET_STATE_HOLD, "39:h "},
    {"h", {56, 53}, GRPWIDGET_STATE_NORMAL, "39:h "},
    {"c", {53}, GRPWIDGET_STATE_CHECKED, "44:c "},
    {"c", {53, 53}, GRPWIDGET_STATE_NORMAL, "44:c 45:c "},
    {"r1", {53, 53}, GRPWIDGET_STATE_CHECKED, "44:r1 "},
  };
  for (const CASE& c : cases)
  {
    // Reloading gives each case widgets in their initial state, and the widget is looked up only
    // afterwards, on the new page.
    ASSERT_EQ(0, LoadText(html));
    WIDGETEVENTS seen;
    GRPWIDGET* widget = Find(c.widget);
    widget->AddObserver(&seen);
    for (int event : c.events)
      widget->Notify(event, nullptr);
    EXPECT_EQ(c.state, widget->GetState()) << c.widget << " after " << c.events.size() << " events";
    EXPECT_EQ(c.sent, seen.events) << c.widget;
    // The observer lives for one pass of the loop, so it has to be removed here.
    widget->RemoveObserver(&seen);
  }
}

TEST_F(INPUT, RadioGroupUnchecksTheOthers)
{
  // The shared name attribute makes the two spans one group, so checking one must uncheck the
  // other.
  ASSERT_EQ(0, LoadText("<html><head><style>.r:checked { color: white; } .r { color: red; }</style></head><body>"
                        "<span id='r1' class='r' name='g'>1</span><span id='r2' class='r' name='g'>2</span>"
                        "</body></html>"));
  WIDGETEVENTS seen;
  Find("r1")->AddObserver(&seen);
  Find("r2")->AddObserver(&seen);
  Find("r1")->Notify(53, nullptr);
  Find("r2")->Notify(53, nullptr);
  EXPECT_EQ(GRPWIDGET_STATE_NORMAL, Find("r1")->GetState());
  EXPECT_EQ(GRPWIDGET_STATE_CHECKED, Find("r2")->GetState());
  // The order counts: r1 reports its unchecking (45) before r2 reports its checking (44), so
  // observers do not see two checked members in between.
  EXPECT_EQ("44:r1 45:r1 44:r2 ", seen.events);
  Find("r1")->RemoveObserver(&seen);
  Find("r2")->RemoveObserver(&seen);
}

TEST_F(INPUT, CommandsRunBeforeTheClickIsReported)
{
  // The file must be in place before the press, because the open command loads it while the press
  // is being handled.
  UseGraphicsFolder();
  WriteGraphics("second.html", "<html><body><p>second</p></body></html>");
  // The empty :active rule is what makes the press count as a click; the action alone is not shown
  // to do so.
  ASSERT_EQ(0, LoadText("<html><head><style>#go:active { }</style></head><body>"
                        "<button id='go' action='open:second.html;play:click.wav'>go</button></body></html>"));
  // Added after the first page was loaded, so the only 31 recorded is the one for second.html.
  RECORDER recorder(&pass);
  pass.AddObserver(&recorder);
  EXPECT_TRUE(Find("go")->Notify(53, nullptr));
  pass.RemoveObserver(&recorder);
  // The page was loaded (31), the sound command reported (47) with the new
  // page already on top, and only then the click queued.
  std::vector<std::string> expected = {"31", "47:go"};
  EXPECT_EQ(expected, recorder.events);
  // Guards the index below: with fewer entries, pages[1] would read past the end.
  ASSERT_EQ(2u, recorder.pages.size());
  EXPECT_EQ("second.html", recorder.pages[1]);
  // The click waits in the queue of the page that holds the button, although second.html is now on
  // top.
  EXPECT_EQ("37:go ", Pending());
}

TEST_F(INPUT, CommandListTable)
{
  const char* html = "<html><head><style>#t:focus { } #t { }</style></head><body>"
                     "<input id='t' value='abc'/><p id='p'>x</p></body></html>";
  // A key command goes to the focused widget: 8 removes the last character, 13 is accepted without
  // changing the text and 65 appends an A. Without a focus it fails, and the failure becomes the
  // result of the list. An unknown command or a hide without a name is passed over and the list
  // goes on, so "unknown:1;hide:p" still hides p.
  struct CASE
  {
    const char* commands;
    bool focused;
    bool result;
    const char* text;
    bool pShown;
  } cases[] = {
    {"key:8", true, true, "ab", true},
    {"key:13", true, true, "abc", true},
    {"key:65", true, true, "abcA", true},
    {"key:8", false, false, "abc", true},
    {"key:8;hide:p", false, false, "abc", true}, // the failed key stops the list
    {"hide:p", false, true, "abc", false},
    {"hide:", false, true, "abc", true},
    {"unknown:1;hide:p", false, true, "abc", false},
    {"close", false, true, "abc", true},
  };
  for (const CASE& c : cases)
  {
    ASSERT_EQ(0, LoadText(html));
    page->SetFocused(c.focused ? Find("t") : nullptr);
    // The list runs on p while the focus is on t, which shows that keys follow the focus and not
    // the widget that runs the command.
    EXPECT_EQ(c.result, GRPWIDGETCOMMANDS::RunList(Find("p"), c.commands)) << c.commands;
    EXPECT_EQ(c.text, Text("t")) << c.commands;
    EXPECT_EQ(c.pShown, Find("p")->IsVisible()) << c.commands;
  }
}

TEST_F(INPUT, InsideIsStrictOnEveryEdge)
{
  // Without a margin the box starts at the origin and covers 0 to 20 by 0 to 10, so the points
  // below are plain distances from its edges.
  ASSERT_EQ(0, LoadText("<html><body style='margin:0px'><div id='d' style='width:20px;height:10px'/></body></html>"));
  GRPWIDGET* d = Find("d");
  EXPECT_TRUE(d->IsInside(1, 1));
  EXPECT_TRUE(d->IsInside(19, 9));
  // One point on each edge, left, top, right and bottom, with the other coordinate well inside, so
  // that only the tested edge can reject it.
  const float edges[][2] = {{0, 5}, {5, 0}, {20, 5}, {5, 10}};
  for (const auto& at : edges)
    EXPECT_FALSE(d->IsInside(at[0], at[1])) << at[0] << "," << at[1];
}

namespace
{
// A pointer with one cursor whose motion the test sets.
class TESTPOINTER : public INPDEVICE
{
public:
  // The list holds the address of this object's own cursor, so a copy would still point into the
  // original.
  TESTPOINTER() { cursors.Add(&cursor); }
  bool SetScreen(GRPSCREENAREA* screen) override { return true; }
  KVECTOR<INPCURSOR*>* GetCursors() override { return &cursors; }
  INPCURSOR cursor;
  KVECTOR<INPCURSOR*> cursors;
};
} // namespace

TEST_F(INPUT, HeldPointerScrollsAScrollingBoxByItsMotion)
{
  ASSERT_EQ(0, LoadText("<html><body><div id='d' style='overflow:scroll'/><div id='h' style='overflow:hidden'/>"
                        "</body></html>"));
  TESTPOINTER pointer;
  // The rows run on one page, so d keeps its scroll from row to row. A motion of -12.7 loses its
  // fraction and gives -12, another -5 gives -17, and 40 more would give 23 but stops at 0.
  // Nothing moves without a pointer as the subject, on event 50, or on a box with overflow hidden.
  const struct
  {
    const char* widget;
    int event;
    float motion;
    GRPSUBJECT* subject;
    float scroll;
  } cases[] = {
    {"d", 57, -12.7f, &pointer, -12}, {"d", 57, -5, &pointer, -17}, {"d", 57, 40, &pointer, 0},
    {"d", 57, -5, nullptr, 0},        {"d", 50, -5, &pointer, 0},   {"h", 57, -5, &pointer, 0},
  };
  for (const auto& c : cases)
  {
    // Set before the event, because the motion is read from the cursor while the event is handled.
    pointer.cursor.motion.y = c.motion;
    Find(c.widget)->Notify(c.event, c.subject);
    EXPECT_EQ(c.scroll, Find(c.widget)->GetScrollY()) << c.widget << " " << c.event << " " << c.motion;
  }
}

TEST_F(INPUT, ScrollNeverGoesAboveTheTop)
{
  ASSERT_EQ(0, LoadText("<html><body><div id='d' style='overflow:scroll'/></body></html>"));
  GRPWIDGET* d = Find("d");
  // Scrolling down is negative, and 100 from -30 would give 70, which is cut to 0.
  d->Scroll(-30);
  EXPECT_EQ(-30, d->GetScrollY());
  d->Scroll(100);
  EXPECT_EQ(0, d->GetScrollY());
}

TEST_F(INPUT, SubmitWritesTheFormAsJSON)
{
  RECORDER recorder(&pass);
  ASSERT_EQ(0, LoadText("<html><body><form id='f'><input id='a' value='x'/><input id='b' value='y'/>"
                        "<button id='s'>s</button></form></body></html>"));
  // Added only after loading, so that the load itself is not among the recorded events.
  pass.AddObserver(&recorder);
  // With an empty name the form around the button is used.
  EXPECT_TRUE(Find("s")->Submit(GRPSTRING()));
  pass.RemoveObserver(&recorder);
  // The button inside the form adds no member; only the two inputs do, in page order.
  EXPECT_EQ("{\n\"a\":\"x\",\n\"b\":\"y\"\n}\n", Find("f")->GetFormData()->ConvertToStdString());
  // The report names the form and not the button that submitted it.
  EXPECT_EQ(std::vector<std::string>{"48:f"}, recorder.events);
  // Quotation marks, backslashes and line breaks are escaped.
  Find("a")->SetText(GRPSTRING("say \"hi\"\\\nnow"));
  // Here the form is given by name, and its data is written anew instead of being added to the
  // first result.
  Find("s")->Submit(GRPSTRING("f"));
  std::string json = Find("f")->GetFormData()->ConvertToStdString();
  // The line break in the value becomes a backslash and an n, so the real line breaks in the
  // result are only those between the members.
  EXPECT_EQ("{\n\"a\":\"say \\\"hi\\\"\\\\\\nnow\",\n\"b\":\"y\"\n}\n", json);
  // The document stays whole: both members read back.
  KJSONNODE document = KJSONNODE::Parse(json);
  EXPECT_EQ(2u, document.children.size());
  EXPECT_EQ("y", document["b"].GetValue());
  // Without a form nothing happens.
  ASSERT_EQ(0, LoadText("<html><body><input id='a' value='x'/></body></html>"));
  // True even though there is no form, so the result does not tell whether anything was submitted.
  EXPECT_TRUE(Find("a")->Submit(GRPSTRING()));
  EXPECT_TRUE(Find("body")->GetFormData()->IsEmpty());
}

TEST_F(INPUT, ClearFormAndApplyJSON)
{
  ASSERT_EQ(0, LoadText("<html><body><form id='f'><input id='a' value='x'/><input id='b' value='y'/></form>"
                        "<p id='p'>keep</p></body></html>"));
  // Member names are matched with widget ids anywhere below the body, inside a form or not, and
  // each value becomes the text of its widget.
  Find("body")->ApplyJSON("{\"a\":\"one\",\"p\":\"two\"}");
  EXPECT_EQ("one", Text("a"));
  EXPECT_EQ("two", Text("p"));
  // Called on p, which lies outside the form, so the form is found by its name alone. Only the
  // fields within it are emptied, and p keeps its text.
  EXPECT_TRUE(Find("p")->ClearForm(GRPSTRING("f")));
  EXPECT_EQ("", Text("a"));
  EXPECT_EQ("", Text("b"));
  EXPECT_EQ("two", Text("p"));
}

TEST_F(INPUT, ShownAndEnabledChangeTheStateWithoutCommands)
{
  ASSERT_EQ(0, LoadText("<html><head><style>#b:disabled { } #b { }</style></head><body>"
                        "<button id='b' action='hide:b'>b</button></body></html>"));
  GRPWIDGET* b = Find("b");
  // The result equals the enabled state after the call, so false here does not mean that disabling
  // failed.
  EXPECT_FALSE(b->SetEnabled(false));
  EXPECT_EQ(GRPWIDGET_STATE_DISABLED, b->GetState());
  EXPECT_FALSE(b->IsEnabled());
  EXPECT_TRUE(b->SetEnabled(true));
  EXPECT_EQ(GRPWIDGET_STATE_NORMAL, b->GetState());
  b->SetShown(false);
  EXPECT_FALSE(b->IsVisible());
  // If showing the button ran its action, hide:b would hide it again at once and the next check
  // would fail.
  b->SetShown(true);
  EXPECT_TRUE(b->IsVisible());
}
