// Memory that runs out in the style sheet and the page: each request
// refused in turn, nothrow and throwing new alike (tests/support/refusal.h;
// this program's operator new is in page_test.cpp). The answer is the whole result, or
// one line naming the part left out and a result short of that part alone:
// a selector never matches more than it says.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/logcapture.h"
#include "tests/support/refusal.h"
#include "tests/ui/pagefontfolder.h"
#include "tests/ui/refusalcounts.h"
#include "tests/ui/uitestpage.h"
#include "ui/grpwidgetpage.h"
#include "ui/grpwidgetpass.h"
#include "ui/grpwidgetselector.h"
#include "ui/grpwidgetstyleclass.h"
#include "ui/grpwidgetstylelist.h"
#include "ui/grpwidgetstylesheet.h"
#include "ui/grpwidgettext.h"

namespace
{
// One class of a sheet: its selector with every part, and its declarations.
struct RULE
{
  std::string selector;
  std::vector<std::string> parts;
  std::vector<std::string> declarations; // "name: value"
  bool operator==(const RULE& other) const
  {
    return selector == other.selector && parts == other.parts && declarations == other.declarations;
  }
};

std::vector<RULE> Rules(GRPWIDGETSTYLELIST& list)
{
  std::vector<RULE> rules;
  KVECTOR<GRPWIDGETSTYLECLASS*>* classes = list.GetClasses();
  for (uint32_t i = 0; i < classes->size; i++)
  {
    RULE rule;
    for (GRPWIDGETSELECTOR* part : *classes->data[i]->GetParts())
    {
      rule.selector = part->selector.ConvertToStdString();
      rule.parts.push_back(std::to_string(part->kind) + ":" + part->name.ConvertToStdString() + ":" +
                           std::to_string(part->flags));
    }
    for (auto& entry : *classes->data[i]->GetValues())
      rule.declarations.push_back(entry.second->name.ConvertToStdString() + ": " +
                                  std::string(GRPWIDGETTEXT::Trim(entry.second->value.ConvertToStdString())));
    rules.push_back(rule);
  }
  return rules;
}

// The results a refusal may give, each with the text its line must name:
// one rule left out, or one declaration of one rule.
std::vector<std::pair<std::string, std::vector<RULE>>> Shortened(const std::vector<RULE>& whole)
{
  std::vector<std::pair<std::string, std::vector<RULE>>> out;
  for (size_t r = 0; r < whole.size(); r++)
  {
    std::vector<RULE> less = whole;
    less.erase(less.begin() + (long)r);
    out.emplace_back("rule \"" + whole[r].selector + "\"", less);
    for (size_t d = 0; d < whole[r].declarations.size(); d++)
    {
      less = whole;
      less[r].declarations.erase(less[r].declarations.begin() + (long)d);
      out.emplace_back("declaration \"" + whole[r].declarations[d] + "\"", less);
    }
  }
  return out;
}

// Each property's descriptor: id, inherited, percent reference.
std::vector<std::string> Table(const GRPWIDGETSTYLESHEET& sheet)
{
  std::vector<std::string> out;
  for (auto& entry : sheet.GetPropertyTable())
    out.push_back(std::to_string(entry.first) + (entry.second->inherited ? " inherited " : " own ") +
                  std::to_string(entry.second->percentOf));
  return out;
}
} // namespace

// The property table is whole however memory goes; a refused throwing new
// leaves no sheet (the exception) and nothing of it (LeakSanitizer).
TEST(NothrowRefusal, StyleSheetTable)
{
  std::vector<std::string> whole;
  {
    GRPWIDGETSTYLESHEET sheet;
    whole = Table(sheet);
  }
  ASSERT_GT(whole.size(), 90u);
  for (const REFUSALCOUNT& count : SweepCounts([] { GRPWIDGETSTYLESHEET sheet; }, REFUSAL::NEW))
  {
    SCOPED_TRACE(count.Trace());
    try
    {
      REFUSAL refusal(count.n, count.kinds);
      GRPWIDGETSTYLESHEET sheet;
      EXPECT_EQ(Table(sheet), whole);
    }
    catch (const std::bad_alloc&)
    {
    }
  }
}

// Rules with one and several parts, pseudo-classes, a selector list and
// declarations of several properties, each refusal in turn.
TEST(NothrowRefusal, StyleSheetRules)
{
  const char* const css = "h1 { color: red; margin-top: 2px }\n"
                          "div.menu p:hover, #top { font-size: 12px; width: 5% }\n"
                          ".a .b c { height: 3px }\n";
  GRPWIDGETSTYLESHEET sheet;
  std::vector<RULE> whole;
  {
    GRPWIDGETSTYLELIST list;
    sheet.ParseSheet(&list, css);
    whole = Rules(list);
  }
  ASSERT_EQ(whole.size(), 4u);
  const auto shortened = Shortened(whole);
  const std::vector<REFUSALCOUNT> counts = SweepCounts([&] {
    GRPWIDGETSTYLELIST list;
    sheet.ParseSheet(&list, css);
  }, REFUSAL::NEW);
  ASSERT_GT(counts.size(), 10u);
  for (const REFUSALCOUNT& count : counts)
  {
    SCOPED_TRACE(count.Trace());
    LOGCAPTURE log;
    GRPWIDGETSTYLELIST list;
    bool parsed = false;
    {
      REFUSAL refusal(count.n, count.kinds);
      parsed = sheet.ParseSheet(&list, css);
    }
    std::vector<RULE> rules = Rules(list);
    EXPECT_EQ(parsed, rules == whole);
    if (rules == whole)
    {
      EXPECT_TRUE(log.GetLines().empty());
      continue;
    }
    ASSERT_EQ(log.GetLines().size(), 1u);
    const std::string& line = log.GetLines()[0].message;
    // Refused outside any rule: the rules from there on are left out.
    if (line.find("no memory for the style sheet's rules") != std::string::npos)
    {
      EXPECT_LE(rules.size(), whole.size());
      EXPECT_TRUE(std::equal(rules.begin(), rules.end(), whole.begin())) << line;
      continue;
    }
    bool named = false;
    for (const auto& candidate : shortened)
      named = named || (candidate.second == rules && line.find(candidate.first) != std::string::npos);
    EXPECT_TRUE(named) << line;
  }
}

namespace
{
// A widget of a page: its depth in the tree and what it shows.
struct SHOWN
{
  int depth;
  std::string tag, id, text;
  bool operator==(const SHOWN& other) const
  {
    return depth == other.depth && tag == other.tag && id == other.id && text == other.text;
  }
};

void Walk(GRPWIDGET* widget, int depth, std::vector<SHOWN>& out)
{
  std::string tag = widget->GetTag()->ConvertToStdString();
  std::string name = widget->GetName()->ConvertToStdString();
  out.push_back({depth, tag, name == tag ? "" : name, widget->GetText()->ConvertToStdString()});
  for (GRPWIDGET* child : *widget->GetChildren())
    Walk(child, depth + 1, out);
}

class REFUSEDPAGE : public UITESTPAGE
{
protected:
  REFUSEDPAGE() { MakePageFontFolder("refusal"); }
  // The tree after the load and one update (which makes the words).
  std::vector<SHOWN> Tree()
  {
    std::vector<SHOWN> out;
    if (page && page->GetRoot())
      Walk(page->GetRoot(), 0, out);
    return out;
  }
  // The rules the page's own sheets put in its style lists, in list order,
  // as written.
  std::vector<std::string> PageRules()
  {
    std::vector<std::string> out;
    for (size_t i = 0; page && i < page->GetStyleListCount(); i++)
    {
      GRPWIDGETSTYLELIST* list = page->GetStyleList(i);
      const std::vector<RULE> rules = Rules(*list);
      for (size_t r = 0; r < rules.size(); r++)
      {
        if (list->GetClasses()->data[r]->IsDefault())
          continue;
        std::string text = rules[r].selector + " {";
        for (const std::string& declaration : rules[r].declarations)
          text += " " + declaration + ";";
        out.push_back(text + " }");
      }
    }
    return out;
  }
  // The page object not made: its constructor threw std::bad_alloc.
  static const int NOT_MADE = -1;
  int LoadAndUpdate(const std::string& html)
  {
    try
    {
      page.reset(new GRPWIDGETPAGEHTML());
    }
    catch (const std::bad_alloc&)
    {
      page.reset();
      return NOT_MADE;
    }
    page->SetPass(&pass);
    int result = page->SetHTML(GRPSTRING(html));
    if (result == 0)
      result = page->Load();
    if (page->GetRoot())
      page->GetRoot()->Update();
    return result;
  }
  // The page's load and update, each request refused in turn: every
  // nothrow one, the throwing ones at a stride (tests/ui/refusalcounts.h).
  void Sweep(const std::string& html)
  {
    ASSERT_EQ(0, LoadAndUpdate(html));
    const std::vector<SHOWN> whole = Tree();
    const std::vector<std::string> wholeRules = PageRules();
    ASSERT_GT(whole.size(), 8u);
    const std::vector<REFUSALCOUNT> counts = RefusalCounts([&] { LoadAndUpdate(html); }, 64, 29);
    ASSERT_GT(counts.size(), 10u);
    for (const REFUSALCOUNT& count : counts)
    {
      SCOPED_TRACE(count.Trace());
      LOGCAPTURE log;
      int result = 0;
      {
        REFUSAL refusal(count.n, count.kinds);
        result = LoadAndUpdate(html);
      }
      std::vector<SHOWN> tree = Tree();
      if (result == NOT_MADE)
      {
        EXPECT_EQ(count.kinds, REFUSAL::THROWING_NEW);
        EXPECT_TRUE(log.GetLines().empty());
        continue;
      }
      if (result != 0)
      {
        // A failed load: nothing built, one line; the load again with
        // memory is one never refused.
        EXPECT_TRUE(tree.empty());
        EXPECT_EQ(log.GetLines().size(), 1u);
        ASSERT_EQ(0, page->SetHTML(GRPSTRING(html)));
        ASSERT_EQ(0, page->Load());
        page->GetRoot()->Update();
        EXPECT_EQ(Tree(), whole);
        EXPECT_EQ(PageRules(), wholeRules);
        continue;
      }
      if (tree == whole)
      {
        // Whole, or a part outside the tree named (a rule, a font).
        if (!log.GetLines().empty())
        {
          EXPECT_EQ(log.GetLines().size(), 1u);
          EXPECT_NE(log.GetLines()[0].message.find("no memory"), std::string::npos) << log.GetLines()[0].message;
        }
        continue;
      }
      ASSERT_EQ(log.GetLines().size(), 1u) << log.GetLines()[0].message << " / " << log.GetLines()[1].message;
      const std::string& line = log.GetLines()[0].message;
      EXPECT_TRUE(ShortOfOneNamed(whole, tree, line)) << line;
    }
  }
  // The tree is the whole one short of one element's subtree, the one the
  // line names.
  static bool ShortOfOneNamed(const std::vector<SHOWN>& whole, const std::vector<SHOWN>& tree,
                              const std::string& line)
  {
    for (size_t i = 0; i < whole.size(); i++)
    {
      size_t end = i + 1;
      while (end < whole.size() && whole[end].depth > whole[i].depth)
        end++;
      std::vector<SHOWN> less(whole.begin(), whole.begin() + (long)i);
      less.insert(less.end(), whole.begin() + (long)end, whole.end());
      const std::string what = "<" + whole[i].tag + " id=\"" + whole[i].id + "\"> \"" + whole[i].text + "\"";
      if (less == tree && line.find(what) != std::string::npos)
        return true;
    }
    return false;
  }
};
} // namespace

// A page with nested elements, loose text, a style element and inline
// styles: the whole tree, or one line naming the element or word left out
// and the tree short of that one subtree, or no tree and one line.
TEST_F(REFUSEDPAGE, PageLoad)
{
  const std::string html = "<html><style>p { color: red }</style><body id='b'>"
                           "<div id='menu' style='width: 50px'><p id='first'>one two</p><span>three</span></div>"
                           "<p id='last'>four</p></body></html>";
  Sweep(html);
}

// A block holding inline content and a block (the run wrapped into an
// anonymous holder), loaded with each throwing request of the load refused
// in turn: every widget of the tree is the page's, listed and watched by
// it; the page deleted next leaves nothing of them (LeakSanitizer).
TEST_F(REFUSEDPAGE, EveryWidgetOfTheTreeIsListedAndWatched)
{
  const GRPSTRING html("<html><body><div id='c'><span id='a' style='display:inline'>a</span><div id='d'/>"
                       "</div></body></html>");
  auto fresh = [&] {
    page.reset(new GRPWIDGETPAGEHTML());
    page->SetPass(&pass);
    EXPECT_EQ(0, page->SetHTML(html));
  };
  // The widgets of the tree, pre-order.
  std::function<void(GRPWIDGET*, std::vector<GRPWIDGET*>&)> walk = [&](GRPWIDGET* widget,
                                                                     std::vector<GRPWIDGET*>& out) {
    out.push_back(widget);
    for (GRPWIDGET* child : *widget->GetChildren())
      walk(child, out);
  };
  fresh();
  ASSERT_EQ(0, page->Load());
  std::vector<GRPWIDGET*> whole;
  walk(page->GetRoot(), whole);
  ASSERT_TRUE(std::any_of(whole.begin(), whole.end(),
                          [](GRPWIDGET* widget) { return *widget->GetName() == u"anonymousholder"; }));
  fresh();
  const std::vector<REFUSALCOUNT> counts = SweepCounts([&] { page->Load(); }, REFUSAL::THROWING_NEW);
  ASSERT_GT(counts.size(), 10u);
  for (const REFUSALCOUNT& count : counts)
  {
    SCOPED_TRACE(count.Trace());
    fresh();
    LOGCAPTURE log;
    int result = 0;
    EXPECT_NO_THROW(result = Refused(count.n, [&] { return page->Load(); }, count.kinds));
    std::vector<GRPWIDGET*> tree;
    if (result == 0 && page->GetRoot())
      walk(page->GetRoot(), tree);
    for (GRPWIDGET* widget : tree)
    {
      EXPECT_GE(page->GetWidgets()->Find(widget), 0) << widget->GetName()->ConvertToStdString();
      EXPECT_GE(widget->GetObservers()->Find(page.get()), 0) << widget->GetName()->ConvertToStdString();
    }
    page.reset();
  }
}

// Markup inserted into a loaded page, each request of the insert refused in
// turn (every nothrow one, the throwing ones at a stride,
// tests/ui/refusalcounts.h): the whole subtree, its names
// grouped, and no line (or one naming a word left out); or short of one
// element's subtree with one line
// naming it, as a page load; or the page as it was, null, no name of the
// markup grouped, nothing of its style element, and one line; then the
// same insert with memory as one never refused. No exception.
TEST_F(REFUSEDPAGE, InsertMarkupWholeOrNothing)
{
  const std::string html = "<html><body id='b'><div id='menu'><p id='first'>one</p></div></body></html>";
  const GRPSTRING markup("<div id='added'><style>span { color: red }</style><p id='inner'>two three</p>"
                         "<input type='radio' name='g'/><span name='g'>four</span></div>");
  const GRPSTRING menu("menu");
  GRPWIDGET* target = nullptr;
  auto load = [&] {
    const int result = LoadAndUpdate(html);
    target = result == 0 ? page->FindWidget(menu) : nullptr;
    return result;
  };
  auto insert = [&] { return page->InsertMarkup(markup, target, nullptr); };
  auto grouped = [&] {
    auto found = page->GetNameGroups()->find("g");
    return found == page->GetNameGroups()->end() ? 0u : found->second.size();
  };
  ASSERT_EQ(0, load());
  const std::vector<SHOWN> before = Tree();
  const std::vector<std::string> rulesBefore = PageRules();
  ASSERT_NE(insert(), nullptr);
  page->GetRoot()->Update();
  const std::vector<SHOWN> whole = Tree();
  const std::vector<std::string> wholeRules = PageRules();
  ASSERT_GT(whole.size(), before.size() + 3);
  ASSERT_EQ(wholeRules.size(), rulesBefore.size() + 1);
  ASSERT_EQ(grouped(), 2u);
  ASSERT_EQ(0, load());
  const std::vector<REFUSALCOUNT> counts = RefusalCounts(insert, 64, 29);
  ASSERT_GT(counts.size(), 10u);
  {
    for (const REFUSALCOUNT& count : counts)
    {
      SCOPED_TRACE(count.Trace());
      ASSERT_EQ(0, load());
      LOGCAPTURE log;
      GRPWIDGET* inserted = nullptr;
      EXPECT_NO_THROW(inserted = Refused(count.n, insert, count.kinds));
      page->GetRoot()->Update();
      // Whole, or a part outside the tree named (a word).
      if (inserted && Tree() == whole)
      {
        EXPECT_EQ(grouped(), 2u);
        EXPECT_LE(log.GetLines().size(), 1u);
        for (const LOGCAPTURE::LINE& line : log.GetLines())
          EXPECT_NE(line.message.find("no memory"), std::string::npos) << line.message;
        continue;
      }
      ASSERT_EQ(log.GetLines().size(), 1u);
      if (inserted)
      {
        EXPECT_TRUE(ShortOfOneNamed(whole, Tree(), log.GetLines()[0].message)) << log.GetLines()[0].message;
        continue;
      }
      EXPECT_EQ(Tree(), before);
      EXPECT_EQ(PageRules(), rulesBefore);
      EXPECT_EQ(grouped(), 0u);
      ASSERT_NE(insert(), nullptr);
      page->GetRoot()->Update();
      EXPECT_EQ(Tree(), whole);
      EXPECT_EQ(PageRules(), wholeRules);
      EXPECT_EQ(grouped(), 2u);
    }
  }
}

// A page whose node list is full, so that the next widget's node needs new
// room in it: each request of an insert refused in turn leaves the page's
// nodes as they were when it answers null, and no node of the insert
// unlisted (LeakSanitizer).
TEST_F(REFUSEDPAGE, InsertIntoAFullNodeListLeavesNoNode)
{
  const std::string html = "<html><body id='b'><div id='menu'><p id='first'>one</p></div></body></html>";
  const GRPSTRING filler("<i></i>");
  const GRPSTRING markup("<b id='added'>two</b>");
  const GRPSTRING menu("menu");
  GRPWIDGET* target = nullptr;
  auto fill = [&] {
    if (LoadAndUpdate(html) != 0)
      return false;
    target = page->FindWidget(menu);
    KVECTOR<GRPNODE*>* nodes = page->GetNodes();
    while (target && nodes->size != nodes->capacity && nodes->size < 1000)
      page->InsertMarkup(filler, target, nullptr);
    return target && nodes->size == nodes->capacity;
  };
  auto insert = [&] { return page->InsertMarkup(markup, target, nullptr); };
  ASSERT_TRUE(fill());
  const std::vector<SHOWN> before = Tree();
  const uint32_t nodesBefore = page->GetNodes()->size;
  ASSERT_NE(insert(), nullptr);
  ASSERT_GT(page->GetNodes()->capacity, nodesBefore);
  for (const REFUSALCOUNT& count : SweepCounts(insert, REFUSAL::THROWING_NEW))
  {
    SCOPED_TRACE(count.Trace());
    ASSERT_TRUE(fill());
    LOGCAPTURE log;
    if (Refused(count.n, insert, count.kinds))
      continue;
    EXPECT_EQ(log.GetLines().size(), 1u);
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(page->GetNodes()->size, nodesBefore);
  }
}

// A file of the graphics folder loaded into a widget of a loaded page, each
// request refused in turn (every nothrow one, the throwing ones at a
// stride): its subtree whole (or short of a word, or of one element's
// subtree, with one line naming it), or 0 with one line and the page as it
// was, its style element's rule left out, then the same load with memory as
// one never refused. No exception.
TEST_F(REFUSEDPAGE, LoadIntoWholeOrNothing)
{
  const std::filesystem::path base(GRPSTRING(PATHMANAGER::GetInstance()->GetBasePath()).ConvertToStdString());
  std::filesystem::create_directories(base / "graphics");
  PATHMANAGER::GetInstance()->AddPath(u"graphics");
  std::ofstream(base / "graphics" / "part.html")
      << "<div id='added'><style>span { color: red }</style><p id='inner'>two three</p><span>four</span></div>";
  const std::string html = "<html><body id='b'><div id='menu'><p id='first'>one</p></div></body></html>";
  auto into = [&] { return page->LoadInto(u"part.html", u"menu"); };
  ASSERT_EQ(0, LoadAndUpdate(html));
  const std::vector<SHOWN> before = Tree();
  const std::vector<std::string> rulesBefore = PageRules();
  ASSERT_EQ(into(), 1);
  page->GetRoot()->Update();
  const std::vector<SHOWN> whole = Tree();
  const std::vector<std::string> wholeRules = PageRules();
  ASSERT_GT(whole.size(), before.size() + 2);
  ASSERT_EQ(wholeRules.size(), rulesBefore.size() + 1);
  ASSERT_EQ(0, LoadAndUpdate(html));
  const std::vector<REFUSALCOUNT> counts = RefusalCounts(into, 64, 29);
  ASSERT_GT(counts.size(), 10u);
  for (const REFUSALCOUNT& count : counts)
  {
    SCOPED_TRACE(count.Trace());
    ASSERT_EQ(0, LoadAndUpdate(html));
    LOGCAPTURE log;
    int loaded = 0;
    EXPECT_NO_THROW(loaded = Refused(count.n, into, count.kinds));
    page->GetRoot()->Update();
    const std::vector<SHOWN> tree = Tree();
    if (loaded && tree == whole)
    {
      EXPECT_LE(log.GetLines().size(), 1u);
      continue;
    }
    ASSERT_EQ(log.GetLines().size(), 1u);
    if (loaded)
    {
      EXPECT_TRUE(ShortOfOneNamed(whole, tree, log.GetLines()[0].message)) << log.GetLines()[0].message;
      continue;
    }
    EXPECT_EQ(tree, before) << log.GetLines()[0].message;
    EXPECT_EQ(PageRules(), rulesBefore) << log.GetLines()[0].message;
    ASSERT_EQ(into(), 1);
    page->GetRoot()->Update();
    EXPECT_EQ(Tree(), whole);
    EXPECT_EQ(PageRules(), wholeRules);
  }
}

// A page the pass cannot make is one line and no page; a page made is the
// pass's and shown. Every nothrow request, the throwing ones at a stride
// (tests/ui/refusalcounts.h).
TEST(NothrowRefusal, PassPage)
{
  const std::vector<REFUSALCOUNT> counts = RefusalCounts([] {
    GRPWIDGETPASS pass;
    pass.AddPage(0, u"page.html");
  }, 64, 29);
  ASSERT_GE(counts.size(), 1u);
  for (const REFUSALCOUNT& count : counts)
  {
    SCOPED_TRACE(count.Trace());
    GRPWIDGETPASS pass;
    LOGCAPTURE log;
    GRPWIDGETPAGE* page = Refused(count.n, [&] { return pass.AddPage(0, u"page.html"); }, count.kinds);
    if (page)
    {
      EXPECT_EQ(pass.GetCurrentPage(), page);
      continue;
    }
    EXPECT_TRUE(pass.GetPages().empty());
    ASSERT_EQ(log.GetLines().size(), 1u);
    EXPECT_NE(log.GetLines()[0].message.find("page.html"), std::string::npos) << log.GetLines()[0].message;
  }
}

// A page loaded, updated and then deleted with each request of its
// teardown refused in turn: nothing thrown (a destructor's throw would end
// the program), nothing left (LeakSanitizer), its pass reads nothing of it.
TEST_F(REFUSEDPAGE, APageDeletedGoesWholeAtEveryRequest)
{
  const GRPSTRING html("<html><head><style>p { color: red } .b { width: 20px }</style></head><body>"
                       "<div id='c' class='b'><span id='a' style='display:inline'>a b</span><div id='d'/>"
                       "<p>three words here</p></div></body></html>");
  auto loaded = [&] {
    page.reset(new GRPWIDGETPAGEHTML());
    page->SetPass(&pass);
    EXPECT_EQ(0, page->SetHTML(html));
    EXPECT_EQ(0, page->Load());
    page->GetRoot()->Update();
  };
  loaded();
  const std::vector<REFUSALCOUNT> counts =
      SweepCounts([&] { page.reset(); }, REFUSAL::EVERY | REFUSAL::THROWING_NEW);
  for (const REFUSALCOUNT& count : counts)
  {
    SCOPED_TRACE(count.Trace());
    loaded();
    EXPECT_NO_THROW(Refused(count.n, [&] { page.reset(); return true; }, count.kinds));
    EXPECT_EQ(page, nullptr);
  }
}
