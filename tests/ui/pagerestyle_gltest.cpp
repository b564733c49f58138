// Pages that change after they are shown. Each page of the test data's
// "restyle" folder is driven by its steps between the frames of its own
// widget pass (classes, inline styles, the pointer, inserts, removals, the
// window's size), then drawn and laid out as the same page made in its end
// state: every pixel and every box. Where a browser's boxes for the end
// state are kept, the boxes' left edges and widths are a browser's too.
// Beside them, 300 small pages of fixed seeds are changed at random and
// compared the same way with the page written in their end state.
//
// A case is NAME.html with NAME.steps.txt ("steps: FRAME|WHAT|...~... (screen
// WxH, N frames)", after a line "page: FILE" naming a page of the sources
// in place of NAME.html); its end state is NAME.end.html, else the page
// with the fragment its insert step names put before "</body>", else the
// page itself (made at the end's window size).
#include <gtest/gtest.h>

#include <algorithm> // sort
#include <cmath>     // fabs
#include <cstdio>    // sscanf
#include <filesystem>
#include <fstream>
#include <iterator> // size
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/grpscreen.h"
#include "tests/support/gltestwindow.h"
#include "tests/ui/pageboxes.h"
#include "tests/ui/pagepasstest.h"
#include "tests/ui/testmouse.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpagehtml.h"

namespace
{
const std::filesystem::path FOLDER = std::filesystem::path(MOPRA_TEST_DATA) / "restyle";

std::string FileText(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Split(const std::string& text, char mark)
{
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, mark);)
    parts.push_back(part);
  if (!text.empty() && text.back() == mark)
    parts.push_back("");
  return parts;
}

// One step: the frame it follows and what it does, with its words.
struct STEP
{
  int after = 0;
  std::vector<std::string> words;
};

struct SCRIPT
{
  std::vector<STEP> steps;
  int width = 640, height = 480, frames = 6;
  std::filesystem::path page;
};

SCRIPT ReadScript(const std::string& name)
{
  SCRIPT script;
  std::string text = FileText(FOLDER / (name + ".steps.txt"));
  script.page = FOLDER / (name + ".html");
  if (text.rfind("page: ", 0) == 0)
    // The sources' root is three levels above the test data folder.
    script.page = std::filesystem::path(MOPRA_TEST_DATA).parent_path().parent_path().parent_path() /
                  text.substr(6, text.find('\n') - 6);
  size_t from = text.find("steps: ") + 7;
  size_t screen = text.find(" (screen ");
  sscanf(text.c_str() + screen, " (screen %dx%d, %d frames)", &script.width, &script.height, &script.frames);
  for (const std::string& item : Split(text.substr(from, screen - from), '~'))
  {
    std::vector<std::string> words = Split(item, '|');
    script.steps.push_back({std::stoi(words[0]), std::vector<std::string>(words.begin() + 1, words.end())});
  }
  return script;
}

// The window's size after the steps.
void EndSize(const SCRIPT& script, int& width, int& height)
{
  width = script.width;
  height = script.height;
  for (const STEP& step : script.steps)
    if (step.words[0] == "resize")
      sscanf(step.words[1].c_str(), "%dx%d", &width, &height);
}

std::string EndPage(const std::string& name, const SCRIPT& script)
{
  if (std::filesystem::exists(FOLDER / (name + ".end.html")))
    return FileText(FOLDER / (name + ".end.html"));
  std::string page = FileText(script.page);
  for (const STEP& step : script.steps)
    if (step.words[0] == "insert")
      page.insert(page.find("</body>"), FileText(FOLDER / step.words[2]));
  return page;
}

// The cases: every steps file of the folder, in name order.
std::vector<std::string> Cases()
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FOLDER))
  {
    std::string file = entry.path().filename().string();
    const std::string tail = ".steps.txt";
    if (file.size() > tail.size() && file.compare(file.size() - tail.size(), tail.size(), tail) == 0)
      names.push_back(file.substr(0, file.size() - tail.size()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A widget's tag, name and border box.
struct SEEN
{
  std::string tag, name;
  float box[4];
};

// What a run ends with: the pixels of the window and every widget's box in
// pre-order.
struct RESULT
{
  std::vector<uint8_t> pixels;
  std::vector<SEEN> boxes;
};

void Collect(GRPWIDGET* widget, std::vector<SEEN>& out)
{
  SEEN seen{widget->GetTag()->ConvertToStdString(), widget->GetName()->ConvertToStdString(), {}};
  PAGEBOXES::Border(widget, seen.box);
  out.push_back(seen);
  for (GRPWIDGET* child : *widget->GetChildren())
    if (child->IsShown())
      Collect(child, out);
}

class PAGERESTYLE : public PAGEPASSTEST, public ::testing::WithParamInterface<std::string>
{
protected:
  void SetUp() override { SetUpWidgetPass("pagerestyle"); }
  void TearDown() override
  {
    TearDownWidgetPass();
    window->GetScreen()->Resize(GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  }

  // The page shown in a new pass at the size, the steps run after their
  // frames; the end read after the last frame and saved as a picture.
  RESULT Run(const std::string& html, const SCRIPT& script, int width, int height, const std::string& picture)
  {
    RESULT result;
    EndWidgetPass();
    window->GetScreen()->Resize(width, height);
    StartWidgetPass();
    page = new GRPWIDGETPAGEHTML();
    page->SetHTML(GRPSTRING(html.c_str()));
    pass->AddPage(page);
    EXPECT_TRUE(pass->ShowPage(page));
    TESTMOUSE mouse;
    page->AddPointerDevice(&mouse);
    for (int frame = 1; frame <= script.frames; frame++)
    {
      Frame();
      for (const STEP& step : script.steps)
        if (step.after == frame)
          Do(step, mouse);
    }
    GRPSCREEN* screen = window->GetScreen();
    result.pixels = GLTESTWINDOW::ReadPixels(0, 0, screen->GetWidth(), screen->GetHeight());
    GLTESTWINDOW::WritePNG(TestOutPath("ui_pagerestyle_" + picture + ".png"), 0, 0, screen->GetWidth(),
                           screen->GetHeight());
    if (page->GetRoot())
      Collect(page->GetRoot(), result.boxes);
    // The pass goes with the mouse the page holds.
    EndWidgetPass();
    StartWidgetPass();
    return result;
  }

  void Do(const STEP& step, TESTMOUSE& mouse)
  {
    const std::vector<std::string>& w = step.words;
    SCOPED_TRACE("step " + w[0]);
    if (w[0] == "move")
      return mouse.MoveTo(std::stof(w[1]), std::stof(w[2]));
    if (w[0] == "press" || w[0] == "release")
      return mouse.SetLeft(w[0] == "press");
    if (w[0] == "resize")
    {
      int width = 0, height = 0;
      sscanf(w[1].c_str(), "%dx%d", &width, &height);
      window->GetScreen()->Resize(width, height);
      return;
    }
    GRPWIDGET* widget = Find(w[1].c_str());
    ASSERT_NE(widget, nullptr) << w[1];
    if (w[0] == "style")
      EXPECT_TRUE(widget->SetInlineStyle(w[2]));
    else if (w[0] == "addclass")
      EXPECT_TRUE(widget->AddClass(GRPSTRING(w[2].c_str())));
    else if (w[0] == "rmclass")
      EXPECT_TRUE(widget->RemoveClass(GRPSTRING(w[2].c_str())));
    else if (w[0] == "setclass")
      EXPECT_TRUE(widget->SetClassIfChanged(GRPSTRING(w[2].c_str())));
    else if (w[0] == "insert")
      EXPECT_NE(page->InsertMarkup(GRPSTRING(FileText(FOLDER / w[2]).c_str()), widget, nullptr), nullptr);
    else if (w[0] == "markup")
      EXPECT_NE(page->InsertMarkup(GRPSTRING(w[2].c_str()), widget, nullptr), nullptr);
    else if (w[0] == "hide" || w[0] == "show")
      widget->SetVisible(*widget->GetName(), w[0] == "show");
    else if (w[0] == "text")
      widget->SetText(w[2].c_str());
    else if (w[0] == "remove")
      page->RemoveWidget(widget);
    else if (w[0] == "clear")
      widget->Clear();
    else
      ADD_FAILURE() << "unknown step " << w[0];
  }
};

// The browser's boxes of the end state: left edges and widths.
void ExpectBrowserBoxes(const std::string& name, const std::vector<SEEN>& boxes)
{
  std::filesystem::path file = FOLDER / (name + ".end.browser-boxes.json");
  if (!std::filesystem::exists(file))
    return;
  int checked = 0;
  for (const PAGEBOXES::BROWSERBOX& want : PAGEBOXES::BrowserBoxes(FileText(file)))
  {
    const SEEN* seen = nullptr;
    for (const SEEN& box : boxes)
      if (box.name == want.id && !seen)
        seen = &box;
    ASSERT_NE(seen, nullptr) << want.id;
    EXPECT_NEAR(want.x, seen->box[0], 1.5f) << want.id << " x";
    EXPECT_NEAR(want.w, seen->box[2], 1.5f) << want.id << " width";
    checked++;
  }
  EXPECT_GT(checked, 0);
}

// The same pixels (within 2 per channel) and boxes (within 0.01 px).
void ExpectSameEnd(const RESULT& made, const RESULT& stepped)
{
  ASSERT_EQ(made.pixels.size(), stepped.pixels.size());
  size_t different = 0;
  for (size_t i = 0; i < made.pixels.size(); i += 4)
    for (size_t c = 0; c < 3; c++)
      if (std::abs(made.pixels[i + c] - stepped.pixels[i + c]) > 2)
      {
        different++;
        break;
      }
  EXPECT_EQ(0u, different) << "pixels off the page made in its end state";
  ASSERT_EQ(made.boxes.size(), stepped.boxes.size()) << "widgets";
  for (size_t i = 0; i < made.boxes.size(); i++)
  {
    const SEEN& want = made.boxes[i];
    const SEEN& got = stepped.boxes[i];
    ASSERT_EQ(want.tag, got.tag) << "widget " << i;
    const char* names[4] = {"x", "y", "width", "height"};
    for (int k = 0; k < 4; k++)
      EXPECT_NEAR(want.box[k], got.box[k], 0.01f) << want.tag << " " << want.name << " (" << i << ") " << names[k];
  }
}

TEST_P(PAGERESTYLE, EndsAsThePageMadeInItsEndState)
{
  const std::string name = GetParam();
  SCRIPT script = ReadScript(name);
  int width = 0, height = 0;
  EndSize(script, width, height);
  RESULT stepped = Run(FileText(script.page), script, script.width, script.height, name);
  RESULT made = Run(EndPage(name, script), SCRIPT{{}, width, height, 3, {}}, width, height, name + "_end");
  ExpectSameEnd(made, stepped);
  ExpectBrowserBoxes(name, stepped.boxes);
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info)
{
  std::string name = info.param;
  for (char& c : name)
    c = c == '-' ? '_' : c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, PAGERESTYLE, ::testing::ValuesIn(Cases()), CaseName);

// Small pages of a fixed seed changed step by step: classes added and
// taken off, inline declarations set, replaced and cleared, texts set; each
// ends as the page written in its end state.
class RANDOMPAGE
{
public:
  explicit RANDOMPAGE(unsigned seed) : state(seed * 2654435761u + 1u) {}
  // The page now, as written.
  std::string Text() const
  {
    std::string body;
    for (const ELEMENT& e : elements)
    {
      std::string style;
      for (const auto& [name, value] : e.style)
        style += name + ": " + value + "; ";
      body += "<div id=\"e" + std::to_string(&e - elements.data()) + "\" class=\"" + e.classes + "\"" +
              (style.empty() ? "" : " style=\"" + style + "\"") + ">" + e.text + "</div>";
    }
    return "<html><head><style>html { font-family: arial; } body { margin: 0px; }"
           " .qr { background-color: #ff0000; } .qg { background-color: #00ff00; } .qw { width: 200px; }"
           " .qp { width: 50%; } .qm { margin-left: 10%; } .qd { border: 3px solid #0000ff; }"
           " .qf { font-size: 12px; } .qa { padding-left: 10px; } .qh { display: none; }"
           "</style></head><body>" + body + "</body></html>";
  }
  void Build()
  {
    size_t count = 2 + Next(3);
    elements.resize(count);
    for (ELEMENT& e : elements)
    {
      e.classes = CLASSES[Next(std::size(CLASSES))];
      e.text = WORDS[Next(std::size(WORDS))];
    }
  }
  // One change to the page and the step that makes it.
  std::vector<std::string> Change()
  {
    size_t at = Next(elements.size());
    ELEMENT& e = elements[at];
    std::string id = "e" + std::to_string(at);
    switch (Next(4))
    {
    case 0:
    {
      std::string name = CLASSES[Next(std::size(CLASSES))];
      if (e.classes.find(name) != std::string::npos)
        break;
      e.classes += (e.classes.empty() ? "" : " ") + name;
      return {"addclass", id, name};
    }
    case 1:
    {
      if (e.classes.empty())
        break;
      std::string name = e.classes.substr(e.classes.size() - 2);
      e.classes.resize(e.classes.size() > 2 ? e.classes.size() - 3 : 0);
      return {"rmclass", id, name};
    }
    case 2:
    {
      const char* names[] = {"width", "margin-left", "color", "height"};
      const char* values[] = {"120px", "25%", "#0000ff", "30px"};
      size_t k = Next(4);
      if (Next(3) == 0)
      {
        e.style.clear();
        return {"style", id, ""};
      }
      e.style[names[k]] = values[k];
      return {"style", id, std::string(names[k]) + ": " + values[k]};
    }
    default:
      e.text = WORDS[Next(std::size(WORDS))];
      return {"text", id, e.text};
    }
    return {};
  }

private:
  struct ELEMENT
  {
    std::string classes;
    std::map<std::string, std::string> style;
    std::string text;
  };
  // Names no other class text holds (a class is found in the text).
  static constexpr const char* CLASSES[] = {"qr", "qg", "qw", "qp", "qm", "qd", "qf", "qa", "qh"};
  static constexpr const char* WORDS[] = {"sphinx", "of black quartz", "judge my vow and five more words",
                                          "jumps"};
  std::vector<ELEMENT> elements;
  uint32_t state;
  size_t Next(size_t n)
  {
    state = state * 1664525u + 1013904223u;
    return (size_t)((state >> 8) % n);
  }
};

class PAGERESTYLERANDOM : public PAGERESTYLE
{
};

TEST_P(PAGERESTYLERANDOM, EndsAsThePageMadeInItsEndState)
{
  RANDOMPAGE random(GetParam() == "" ? 0 : (unsigned)std::stoul(GetParam()));
  random.Build();
  std::string start = random.Text();
  SCRIPT script;
  for (int frame = 1; frame <= 3; frame++)
  {
    std::vector<std::string> step = random.Change();
    if (!step.empty())
      script.steps.push_back({frame, step});
  }
  SCOPED_TRACE(start);
  RESULT stepped = Run(start, script, 640, 480, "random_" + GetParam());
  RESULT made = Run(random.Text(), SCRIPT{{}, 640, 480, 3, {}}, 640, 480, "random_" + GetParam() + "_end");
  ExpectSameEnd(made, stepped);
}

// The seeds 1 to count, as test parameters.
std::vector<std::string> Seeds(int count)
{
  std::vector<std::string> seeds;
  for (int seed = 1; seed <= count; seed++)
    seeds.push_back(std::to_string(seed));
  return seeds;
}

INSTANTIATE_TEST_SUITE_P(Seeds, PAGERESTYLERANDOM, ::testing::ValuesIn(Seeds(300)));

// Small trees of a fixed seed (blocks, spans, lists; every display value
// by a class; %, em, floats and positioned boxes) changed by every kind of
// step a program takes: the pointer on and off, the button pressed and
// released, markup inserted, widgets removed, hidden and shown, classes,
// inline styles, texts and the window's size.
class RANDOMTREE
{
public:
  explicit RANDOMTREE(unsigned seed) : state(seed * 2246822519u + 7u) {}
  std::string Text() const
  {
    return "<html><head><style>html { font-family: arial; } body { margin: 0px; }"
           " .dn { display: none; } .di { display: inline; } .db { display: block; } .dib { display: inline-block; }"
           " .dl { display: list-item; } .dt { display: table; } .dr { display: table-row; }"
           " .dc { display: table-cell; } .cr { background-color: #ff0000; } .cw { width: 30%; }"
           " .ce { font-size: 1.5em; padding: 4px; } .cf { float: right; } .cm { margin-left: 10%; }"
           " .ca { position: absolute; left: 20px; top: 30px; } .cb { border: 2px solid #0000ff; }"
           " .ch:hover { background-color: #00ff00; width: 200px; }"
           "</style></head><body>" + Children(-1) + "</body></html>";
  }
  void Build()
  {
    size_t count = 3 + Next(5);
    for (size_t i = 0; i < count; i++)
      Add(i == 0 ? -1 : (int)Next(i + 1) - 1);
  }
  // One change and the step that makes it; the pointer and the button end
  // where they started, a hidden widget is shown again.
  std::vector<std::vector<std::string>> Change()
  {
    int at = Live();
    std::string id = "e" + std::to_string(at);
    ELEMENT& e = elements[at];
    switch (Next(9))
    {
    case 0:
      return {{"move", std::to_string(Next(300)), std::to_string(Next(120))}, {"move", "630", "470"}};
    case 1:
      return {{"move", std::to_string(Next(300)), std::to_string(Next(120))}, {"press"}, {"release"},
              {"move", "630", "470"}};
    case 2:
    {
      size_t before = elements.size();
      Add(at);
      if (Next(2))
        Add(at);
      std::string markup;
      for (size_t i = before; i < elements.size(); i++)
        markup += Element((int)i);
      return {{"markup", id, markup}};
    }
    case 3:
      if (at == 0)
        return {};
      Remove(at);
      return {{"remove", id}};
    case 4:
      return {{"hide", id}, {"show", id}};
    case 5:
    {
      std::string name = CLASSES[Next(std::size(CLASSES))];
      if ((" " + e.classes + " ").find(" " + name + " ") != std::string::npos)
        return {};
      e.classes += (e.classes.empty() ? "" : " ") + name;
      return {{"addclass", id, name}};
    }
    case 6:
    {
      if (e.classes.empty())
        return {};
      size_t space = e.classes.rfind(' ');
      std::string name = space == std::string::npos ? e.classes : e.classes.substr(space + 1);
      e.classes.resize(space == std::string::npos ? 0 : space);
      return {{"rmclass", id, name}};
    }
    case 7:
    {
      const char* names[] = {"width", "margin-left", "display", "height", "font-size"};
      const char* values[] = {"120px", "25%", "inline", "30px", "2em"};
      size_t k = Next(std::size(names));
      if (Next(3) == 0)
      {
        e.style.clear();
        return {{"style", id, ""}};
      }
      e.style[names[k]] = values[k];
      std::string all;
      for (const auto& [name, value] : e.style)
        all += name + ": " + value + "; ";
      return {{"style", id, all}};
    }
    default:
      e.text = WORDS[Next(std::size(WORDS))];
      return {{"text", id, e.text}};
    }
  }
  // A window size to end at, now and then.
  bool Resized(int& width, int& height)
  {
    if (Next(4) != 0)
      return false;
    width = 400 + (int)Next(500);
    height = 300 + (int)Next(400);
    return true;
  }

private:
  struct ELEMENT
  {
    int parent;
    std::string tag, classes;
    std::map<std::string, std::string> style;
    std::string text;
    bool removed = false;
  };
  static constexpr const char* TAGS[] = {"div", "span", "ul", "li", "p"};
  static constexpr const char* CLASSES[] = {"dn", "di", "db", "dib", "dl", "dt", "dr", "dc", "cr",
                                            "cw", "ce", "cf", "cm", "ca", "cb", "ch"};
  static constexpr const char* WORDS[] = {"sphinx", "of black quartz", "judge my vow", "", "jumps"};
  std::vector<ELEMENT> elements;
  uint32_t state;
  size_t Next(size_t n)
  {
    state = state * 1664525u + 1013904223u;
    return (size_t)((state >> 8) % n);
  }
  void Add(int parent)
  {
    ELEMENT e{parent, TAGS[Next(std::size(TAGS))], "", {}, WORDS[Next(std::size(WORDS))]};
    if (Next(2))
      e.classes = CLASSES[Next(std::size(CLASSES))];
    elements.push_back(e);
  }
  void Remove(int at)
  {
    elements[at].removed = true;
    for (size_t i = 0; i < elements.size(); i++)
      if (elements[i].parent == at && !elements[i].removed)
        Remove((int)i);
  }
  int Live()
  {
    for (;;)
    {
      int at = (int)Next(elements.size());
      if (!elements[at].removed)
        return at;
    }
  }
  std::string Element(int at) const
  {
    const ELEMENT& e = elements[at];
    std::string style;
    for (const auto& [name, value] : e.style)
      style += name + ": " + value + "; ";
    return "<" + e.tag + " id=\"e" + std::to_string(at) + "\"" +
           (e.classes.empty() ? "" : " class=\"" + e.classes + "\"") +
           (style.empty() ? "" : " style=\"" + style + "\"") + ">" + e.text + Children(at) + "</" + e.tag + ">";
  }
  std::string Children(int parent) const
  {
    std::string text;
    for (size_t i = 0; i < elements.size(); i++)
      if (elements[i].parent == parent && !elements[i].removed)
        text += Element((int)i);
    return text;
  }
};

class PAGERESTYLETREE : public PAGERESTYLE
{
};

TEST_P(PAGERESTYLETREE, EndsAsThePageMadeInItsEndState)
{
  RANDOMTREE random((unsigned)std::stoul(GetParam()));
  random.Build();
  std::string start = random.Text();
  SCRIPT script{{}, 640, 480, 5, {}};
  for (int frame = 1; frame <= 3; frame++)
    for (const std::vector<std::string>& step : random.Change())
      script.steps.push_back({frame, step});
  int width = 640, height = 480;
  if (random.Resized(width, height))
    script.steps.push_back({4, {"resize", std::to_string(width) + "x" + std::to_string(height)}});
  std::string steps;
  for (const STEP& step : script.steps)
  {
    steps += "~" + std::to_string(step.after);
    for (const std::string& word : step.words)
      steps += "|" + word;
  }
  SCOPED_TRACE(start + "\nsteps: " + steps);
  RESULT stepped = Run(start, script, 640, 480, "tree_" + GetParam());
  RESULT made = Run(random.Text(), SCRIPT{{}, width, height, 3, {}}, width, height, "tree_" + GetParam() + "_end");
  ExpectSameEnd(made, stepped);
}

// Off until a changed page is laid out as the page built in its end state
// for every kind of step (run with --gtest_also_run_disabled_tests).
INSTANTIATE_TEST_SUITE_P(DISABLED_Seeds, PAGERESTYLETREE, ::testing::ValuesIn(Seeds(1000)));
} // namespace
