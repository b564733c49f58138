// The widget tree: defaults, the style-value store, the update cycle, tree
// edits and deletion.
#include <algorithm> // count
#include <cinttypes>
#include <cstdio>
#include <map>
#include <new> // std::bad_alloc
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/grpnode.h"
#include "tests/support/refusal.h"
#include "tests/ui/uitestpage.h"

class WIDGETS : public UITESTPAGE
{
};

TEST_F(WIDGETS, NewWidgetHasItsDefaults)
{
  GRPWIDGET widget;
  EXPECT_EQ(u"undefined", std::u16string(widget.GetName()->Get()));
  EXPECT_EQ(38, widget.GetSubjectType());
  const struct
  {
    int property;
    float value;
  } defaults[] = {{9, 1}, {11, 1}, {72, 1}, {7, 0}, {8, 0}, {1, 0}, {2, 0}, {66, 0}};
  for (const auto& d : defaults)
  {
    EXPECT_EQ(d.value, widget.GetStyleValue(d.property)) << d.property;
    EXPECT_EQ(5, widget.GetStyleUnit(d.property)) << d.property;
  }
}

TEST_F(WIDGETS, StyleValuesInheritAndResolvePercentages)
{
  ASSERT_EQ(0, LoadText("<html><body><div id='outer'><div id='inner'><p id='leaf'/></div></div></body></html>"));
  GRPWIDGET* outer = Find("outer");
  GRPWIDGET* inner = Find("inner");
  GRPWIDGET* leaf = Find("leaf");
  ASSERT_TRUE(outer && inner && leaf);
  outer->SetStyleValue(5, 300, 5);
  outer->SetStyleValue(62, 7, 5);
  outer->SetStyleValue(7, 3, 5);
  struct CASE
  {
    GRPWIDGET* widget;
    int property;
    float value;
    int unit;
    float expected;
  } cases[] = {
    {inner, 5, 50, 2, 150},   // half of the parent's width
    {inner, 62, 0, 5, 7},     // colour not set: the ancestor's
    {leaf, 62, 0, 5, 7},      // two levels up
    {inner, 7, 0, 5, 0},      // display is not inherited
    {inner, 63, 0, 5, 1600},  // font-size from the html rule (1em x 100)
    {inner, 5, 0, 5, 300},    // width set to 0 counts as unset
    {inner, 12, 50, 2, 100},  // top: percent of the parent's height (6)
    {inner, 9, 4, 5, 4},      // own value
  };
  outer->SetStyleValue(6, 200, 5);
  for (const CASE& c : cases)
  {
    c.widget->SetStyleValue(c.property, c.value, c.unit);
    EXPECT_FLOAT_EQ(c.expected, c.widget->GetStyleValue(c.property)) << c.property;
  }
  // A percentage on the root stays as written.
  page->GetRoot()->SetStyleValue(5, 50, 2);
  EXPECT_FLOAT_EQ(50, page->GetRoot()->GetStyleValue(5));
}

TEST_F(WIDGETS, AnimatedValueIsCutToAWholeNumber)
{
  GRPWIDGET widget;
  EXPECT_TRUE(widget.SetAnimatedValue(nullptr, 5, 0, 12.9, 0));
  EXPECT_EQ(12, widget.GetStyleValue(5));
  EXPECT_EQ(5, widget.GetStyleUnit(5));
  widget.SetAnimatedValue(nullptr, 5, 0, -3.7, 0);
  EXPECT_EQ(-3, widget.GetStyleValue(5));
}

TEST_F(WIDGETS, AddChildRestylesAndFlagsTheTree)
{
  ASSERT_EQ(0, LoadText("<html><body><div id='d'/></body></html>"));
  GRPWIDGET* root = page->GetRoot();
  GRPWIDGET* body = Find("body");
  GRPWIDGET* div = Find("d");
  EXPECT_FALSE(root->Update());
  GRPWIDGET* child = page->CreateWidget(GRPSTRING("p"), GRPSTRING(), GRPSTRING("new"), GRPSTRING("p"),
                                        "color:red", GRPSTRING());
  ASSERT_NE(nullptr, child);
  div->AddChild(child, nullptr);
  EXPECT_EQ(root, child->GetRoot());
  EXPECT_EQ(div, child->GetParent());
  EXPECT_EQ(1u, child->GetPartColors()->count(3)); // restyled: the inline colour
  EXPECT_TRUE(div->GetDirty() & GRPWIDGET_DIRTY_LAYOUT);
  EXPECT_TRUE(body->GetDirty() & GRPWIDGET_DIRTY_LAYOUT);
  EXPECT_TRUE(root->GetDirty() & GRPWIDGET_DIRTY_ALIGNERS);
  EXPECT_EQ(div->GetNode(), child->GetNode()->GetAttachedTo());
  EXPECT_TRUE(root->Update());
  EXPECT_EQ(0u, div->GetDirty());
  EXPECT_FALSE(root->Update());
}

// A widget moved from one div to another (SetParent, and AddChild of the
// new parent) with each request refused in turn: listed by one parent only,
// its node on that parent's node (std::bad_alloc refused before the move
// leaves it on the old one); moved when asked again with memory.
TEST_F(WIDGETS, AMovedWidgetIsListedAndHungOnOneParent)
{
  const int kinds = REFUSAL::NEW;
  for (bool add : {false, true})
  {
    SCOPED_TRACE(add ? "AddChild" : "SetParent");
    auto move = [add](GRPWIDGET* widget, GRPWIDGET* to) {
      if (add)
        to->AddChild(widget, nullptr);
      else
        widget->SetParent(to);
    };
    auto hangs = [](GRPWIDGET* widget, GRPWIDGET* on, GRPWIDGET* off) {
      EXPECT_EQ(widget->GetParent(), on);
      EXPECT_EQ(std::count(on->GetChildren()->begin(), on->GetChildren()->end(), widget), 1);
      EXPECT_EQ(std::count(off->GetChildren()->begin(), off->GetChildren()->end(), widget), 0);
      EXPECT_EQ(widget->GetNode()->GetAttachedTo(), on->GetNode());
    };
    uint64_t requests = 0;
    for (uint64_t n = 0; n <= requests + 1; n++)
    {
      SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
      ASSERT_EQ(0, LoadText("<html><body><div id='a'><p id='w'/></div><div id='b'/></body></html>"));
      GRPWIDGET* from = Find("a");
      GRPWIDGET* to = Find("b");
      GRPWIDGET* widget = Find("w");
      ASSERT_TRUE(from && to && widget && widget->GetNode() && to->GetNode());
      bool threw = false;
      {
        REFUSAL refusal(n, kinds);
        try
        {
          move(widget, to);
        }
        catch (const std::bad_alloc&)
        {
          threw = true;
        }
        if (n == 0)
          requests = refusal.Asked();
      }
      if (threw)
      {
        // Refused after the move (the restyle), it is moved whole.
        GRPWIDGET* on = widget->GetParent() == to ? to : from;
        hangs(widget, on, on == to ? from : to);
        move(widget, to);
      }
      hangs(widget, to, from);
    }
  }
}

TEST_F(WIDGETS, SortChildrenIsOnePass)
{
  const struct
  {
    int in[3];
    int out[3];
  } cases[] = {{{3, 0, 5}, {3, 5, 0}}, {{0, 5, 3}, {5, 3, 0}}, {{1, 1, 1}, {1, 1, 1}}, {{-1, 2, 0}, {2, 0, -1}}};
  for (const auto& c : cases)
  {
    GRPWIDGET parent;
    GRPWIDGET* kids[3];
    for (int i = 0; i < 3; i++)
    {
      kids[i] = new GRPWIDGET();
      kids[i]->zIndex = c.in[i];
      parent.InsertChild(kids[i], nullptr);
    }
    kids[1]->SetName(u"middle");
    parent.SortChildren();
    for (int i = 0; i < 3; i++)
      EXPECT_EQ(c.out[i], (*parent.GetChildren())[i]->zIndex) << i;
    if (c.in[0] == 1)
    {
      EXPECT_EQ(kids[1], (*parent.GetChildren())[1]); // equal values keep their order
    }
  }
}

TEST_F(WIDGETS, RemovingAWidgetDeletesItsSubtree)
{
  ASSERT_EQ(0, LoadText("<html><body><div id='a'><div id='b'><p id='c'>x</p></div></div><div id='z'/>"
                        "</body></html>"));
  uint32_t widgets = page->GetWidgets()->size;
  uint32_t nodes = page->GetNodes()->size;
  // The text "x" is one anonymous word widget with its node.
  uint32_t words = widgets - ElementCount();
  ASSERT_EQ(1u, words);
  GRPWIDGET* a = Find("a");
  Find("body")->RemoveChild(a);
  EXPECT_EQ(nullptr, Find("a"));
  EXPECT_EQ(nullptr, Find("c"));
  EXPECT_NE(nullptr, Find("z"));
  EXPECT_EQ(widgets - 3 - words, page->GetWidgets()->size);
  EXPECT_EQ(nodes - 3 - words, page->GetNodes()->size);
  // A stranger is left alone.
  GRPWIDGET stranger;
  Find("body")->RemoveChild(&stranger);
  EXPECT_NE(nullptr, Find("z"));
}

TEST_F(WIDGETS, ClearKeepsObserversAndDropsChildren)
{
  ASSERT_EQ(0, LoadText("<html><body><form id='f'><input id='i'/></form></body></html>"));
  GRPWIDGET* form = Find("f");
  EXPECT_EQ(1u, form->GetObservers()->size); // the page
  form->Clear();
  // The form stays on the page: the page still hears it.
  EXPECT_EQ(1u, form->GetObservers()->size);
  EXPECT_TRUE(form->GetChildren()->empty());
  EXPECT_EQ(nullptr, Find("i"));
  // On the way to deletion nobody is told any more.
  form->ClearForDeletion();
  EXPECT_EQ(0u, form->GetObservers()->size);
}

TEST_F(WIDGETS, DescribePrintsTheWholeAddress)
{
  ASSERT_EQ(0, LoadText("<html><body><div id='d' class='box'/></body></html>"));
  GRPWIDGET* div = Find("d");
  GRPSTRING text;
  div->Describe(text);
  char address[40];
  snprintf(address, sizeof(address), "%016" PRIxPTR, (uintptr_t)div);
  std::string described = text.ConvertToStdString();
  EXPECT_EQ(0u, described.find(address)) << described;
  EXPECT_NE(std::string::npos, described.find(" >  > ")) << described;
  EXPECT_NE(std::string::npos, described.find("div ")) << described;
}

TEST_F(WIDGETS, ClassEditsMarkTheClassesChanged)
{
  ASSERT_EQ(0, LoadText("<html><body><div id='d' class='a'/></body></html>"));
  GRPWIDGET* div = Find("d");
  div->SetClassesChanged(false);
  EXPECT_TRUE(div->HasClass(GRPSTRING("a")));
  EXPECT_TRUE(div->AddClass(GRPSTRING("b")));
  EXPECT_EQ("div a b", div->GetClassText()->ConvertToStdString());
  EXPECT_FALSE(div->AddClass(GRPSTRING("b")));
  EXPECT_TRUE(div->RemoveClass(GRPSTRING("a")));
  EXPECT_EQ("div b", div->GetClassText()->ConvertToStdString());
  EXPECT_TRUE(div->HaveClassesChanged());
  page->RematchStyles(div);
  EXPECT_FALSE(div->HaveClassesChanged());
}

namespace
{
// The page's widgets by name, then its nodes by the name of the widget they
// place ("part" for a node of a widget's part), in the lists' order.
std::vector<std::string> PageLists(GRPWIDGETPAGE* page)
{
  std::vector<std::string> out;
  std::map<GRPNODE*, std::string> owners;
  KVECTOR<GRPWIDGET*>* widgets = page->GetWidgets();
  for (uint32_t i = 0; i < widgets->size; i++)
  {
    std::string name = widgets->data[i]->GetName()->ConvertToStdString();
    out.push_back("widget " + name);
    owners[widgets->data[i]->GetNode()] = name;
  }
  KVECTOR<GRPNODE*>* nodes = page->GetNodes();
  for (uint32_t i = 0; i < nodes->size; i++)
    out.push_back("node " + (owners.count(nodes->data[i]) ? owners[nodes->data[i]] : std::string("part")));
  return out;
}
} // namespace

// A list of items with words in them cleared at once leaves the page's
// widget and node lists as deleting the items one by one, first to last,
// does: the widgets and nodes around the list in their order.
TEST_F(WIDGETS, ClearingAListLeavesThePageListsAsDeletingEachItemDoes)
{
  const std::string html = "<html><body><div id='before'>a b</div><ul id='u'><li id='l0'>one</li>"
                           "<li id='l1'>two words</li><li id='l2'><p id='p2'>three</p></li><li id='l3'/>"
                           "</ul><div id='after'><p id='p'>end</p></div></body></html>";
  ASSERT_EQ(0, LoadText(html));
  GRPWIDGET* list = Find("u");
  std::vector<GRPWIDGET*> items(*list->GetChildren());
  ASSERT_EQ(4u, items.size());
  for (GRPWIDGET* item : items)
    list->RemoveChild(item);
  const std::vector<std::string> oneByOne = PageLists(page.get());
  EXPECT_EQ(nullptr, Find("p2"));

  ASSERT_EQ(0, LoadText(html));
  const std::vector<std::string> whole = PageLists(page.get());
  Find("u")->Clear();
  EXPECT_TRUE(Find("u")->GetChildren()->empty());
  EXPECT_EQ(nullptr, Find("l1"));
  EXPECT_EQ(PageLists(page.get()), oneByOne);
  EXPECT_LT(oneByOne.size(), whole.size());
  EXPECT_NE(nullptr, Find("after"));
}

// Items of a list removed one at a time (by the page or by their parent,
// in several orders, the lists read after each removal or only at the end)
// leave the page's widget and node lists as the page written without them.
TEST_F(WIDGETS, ItemsRemovedOneAtATimeLeaveThePageListsAsThePageWrittenWithout)
{
  const int items = 12;
  auto written = [](const std::vector<bool>& kept) {
    std::string html = "<html><body><div id='before'>a b</div><ul id='u'>";
    for (size_t i = 0; i < kept.size(); i++)
      if (kept[i])
        html += "<li id='l" + std::to_string(i) + "'>item " + std::to_string(i) + (i % 3 ? "" : " <p>more</p>") +
                "</li>";
    return html + "</ul><div id='after'><p id='p'>end</p></div></body></html>";
  };
  const struct
  {
    const char* name;
    std::vector<int> removed;
  } orders[] = {{"one", {5}},
                {"first to last", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                {"last to first", {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}},
                {"every other", {0, 2, 4, 6, 8, 10, 11, 1, 3}}};
  for (const auto& order : orders)
    for (bool byPage : {true, false})
      for (bool readEach : {false, true})
      {
        SCOPED_TRACE(std::string(order.name) + (byPage ? ", RemoveWidget" : ", RemoveChild") +
                     (readEach ? ", read after each" : ""));
        std::vector<bool> kept(items, true);
        ASSERT_EQ(0, LoadText(written(kept)));
        for (int item : order.removed)
        {
          GRPWIDGET* widget = Find(("l" + std::to_string(item)).c_str());
          ASSERT_NE(nullptr, widget);
          if (byPage)
            page->RemoveWidget(widget);
          else
            Find("u")->RemoveChild(widget);
          kept[item] = false;
          if (readEach)
            PageLists(page.get());
        }
        const std::vector<std::string> removed = PageLists(page.get());
        ASSERT_EQ(0, LoadText(written(kept)));
        EXPECT_EQ(removed, PageLists(page.get()));
      }
}
