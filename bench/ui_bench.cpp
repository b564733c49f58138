// A head-up display of about 200 widgets (100 boxes, each with one word)
// at 640 x 480 shown by the "UI" pass over an empty scene: page load, the
// idle frame (the pass's own CPU time: update and draw submission, no
// glFinish), the full frame with glFinish, and the frame after one text
// changes (relayout). The empty frame (no UI pass) is the reference; each
// figure is also given as a ratio to it in the "per empty" counter. A page
// whose one style attribute holds 20,000 or 40,000 declarations is loaded
// too: a linear parse gives both the same "declarations" rate. Pages of N
// boxes, each with its own class and rule, load in turn with pages of ten
// times as many ("ratio": the larger's time over the smaller's): a widget's
// rules found by its class in a constant time give about 10. The same boxes
// under one shared rule are the reference for the boxes' own growth.
// A page's first frame (its words' meshes uploaded and drawn) is timed
// against the first frame of a page of a tenth of the words, and a page
// holding one long word, loaded and drawn once, against one whose word is a
// tenth as long: a cost linear in the characters gives about 10. A list of
// 10,000 items, shown, is cleared (or its page deleted) in turn with one of
// 1,000.
#include <chrono>
#include <string>

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include "bench/benchpair.h"
#include "bench/benchworld.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpagehtml.h"
#include "ui/grpwidgetpass.h"

namespace
{
const int WIDTH = 640;
const int HEIGHT = 480;
const int BOXES = 100;

struct WORLD
{
  GRPRENDERER* renderer = nullptr;
  GRPSCENE* scene = nullptr;
  GRPWIDGETPASS* pass = nullptr;
  GRPWIDGETPAGE* page = nullptr;
  double emptyFrame = 0; // seconds
};
WORLD world;

const char* const BOX_SHEET = "html { background-color: rgba(0,0,0,0); } body { margin: 0px; }"
                              " div { width: 60px; height: 20px; margin: 2px; background-color: #204080;"
                              " border: 1px solid #ffffff; color: white; font-size: 12px; }";

// n boxes, each showing a number; with rules, each has its own class and a
// rule for it.
std::string BoxesText(int n, bool rules)
{
  std::string html = std::string("<html><head><style>") + BOX_SHEET;
  for (int i = 0; rules && i < n; i++)
    html += " .c" + std::to_string(i) + " { width: " + std::to_string(40 + i % 30) + "px; }";
  html += "</style></head><body>";
  for (int i = 0; i < n; i++)
    html += "<div id='w" + std::to_string(i) + "'" + (rules ? " class='c" + std::to_string(i) + "'" : "") + ">" +
            std::to_string(i * 37) + "</div>";
  return html + "</body></html>";
}

// One box of n words of 3 to 5 digits (the "words" shape of the pages made
// for memory per word).
std::string WordsText(int n)
{
  std::string html = std::string("<html><head><style>") + BOX_SHEET +
                     "</style></head><body><div style='width: 600px; height: auto'>";
  for (int i = 0; i < n; i++)
    html += (i ? " " : "") + std::to_string(100 + (i * 37) % 99900);
  return html + "</div></body></html>";
}

// A box 300 px wide holding "before", a word of n letters and "after".
std::string LongWordText(int n)
{
  return "<html><head><style>html { font-family: arial; background-color: #ffffff; color: #000000; }"
         " body { margin: 0px; }</style></head><body><div id='d' style='width:300px;'>before " +
         std::string((size_t)n, 'a') + " after</div></body></html>";
}

bool Build(BENCHWORLD& bench)
{
  // Frames clear to the renderer's colour, as the renderer's own Clear did.
  bench.SetClearToBlack(false);
  PATHMANAGER::GetInstance()->SetBasePath(GRPSTRING(MOPRA_RESOURCES).Get());
  PATHMANAGER::GetInstance()->AddPath(u"fonts");
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  world.renderer = factory->CreateRenderer(bench.GetScreen(), bench.GetContext());
  world.scene = world.renderer->CreateScene();
  world.renderer->AddScene(world.scene);
  world.renderer->Init();
  GRPCAMERA* camera = world.scene->CreateCamera();
  camera->SetPosition(0, 0, 10);
  world.scene->SelectCamera(camera);
  world.pass = new GRPWIDGETPASS();
  world.scene->AddPass(world.pass);
  GRPWIDGETPAGEHTML* page = new GRPWIDGETPAGEHTML();
  page->SetHTML(GRPSTRING(BoxesText(BOXES, false).c_str()));
  world.pass->AddPage(page);
  world.page = page;
  return true;
}

BENCHWORLD bench(WIDTH, HEIGHT, Build);

double Seconds(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Ratio(benchmark::State& state, double seconds)
{
  if (world.emptyFrame > 0)
    state.counters["per empty"] = seconds / world.emptyFrame;
}

// Whole frames of the renderer, each finished with glFinish; the mean.
double WholeFrames(benchmark::State& state)
{
  double total = 0;
  for (auto _ : state)
  {
    auto start = std::chrono::steady_clock::now();
    bench.Frame([] { world.renderer->Render(); });
    total += Seconds(start);
  }
  return total / (double)state.iterations();
}

void EmptyFrame(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  world.pass->SetEnabled(false);
  world.emptyFrame = WholeFrames(state);
}

void PageLoad(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  std::string html = BoxesText(BOXES, false);
  double total = 0;
  for (auto _ : state)
  {
    GRPWIDGETPAGEHTML page;
    page.SetPass(world.pass);
    page.SetHTML(GRPSTRING(html.c_str()));
    auto start = std::chrono::steady_clock::now();
    page.Load();
    total += Seconds(start);
    state.counters["widgets"] = (double)page.GetWidgets()->size;
  }
  Ratio(state, total / (double)state.iterations());
}

// One paragraph whose style attribute holds n declarations and a long tail.
void HugeStyleAttribute(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  int declarations = (int)state.range(0);
  std::string html = "<html><p id='p' style='color:red;";
  for (int i = 0; i < declarations; i++)
    html += "width:1px;z-index:2;";
  html += std::string(5 * (size_t)declarations, 'x') + "'/></html>";
  for (auto _ : state)
  {
    GRPWIDGETPAGEHTML page;
    page.SetPass(world.pass);
    page.SetHTML(GRPSTRING(html.c_str()));
    page.Load();
  }
  state.counters["declarations"] =
      benchmark::Counter((double)declarations * (double)state.iterations(), benchmark::Counter::kIsRate);
}

// One load of the page of n boxes, timed; false when the last box has not
// its rule's width.
auto BoxesSide(int n, bool rules)
{
  return [n, rules, html = BoxesText(n, rules)](BENCHPAIR::LAP& lap) {
    GRPWIDGETPAGEHTML page;
    page.SetPass(world.pass);
    page.SetHTML(GRPSTRING(html.c_str()));
    lap.Restart();
    const bool loaded = page.Load() == 0;
    lap.Stop();
    GRPWIDGET* last = page.FindWidget(GRPSTRING(("w" + std::to_string(n - 1)).c_str()));
    const float width = rules ? (float)(40 + (n - 1) % 30) : 60.0f;
    return loaded && last && last->GetStyleValue(5) == width;
  };
}

void ClassesTenTimesAsMany(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  const int n = (int)state.range(0);
  BENCHPAIR::Run(state, BoxesSide(10 * n, true), BoxesSide(n, true));
}

// The same boxes under the one rule for every box: the reference for the
// growth of the boxes themselves (their numbers get longer too).
void SharedRuleTenTimesAsMany(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  const int n = (int)state.range(0);
  BENCHPAIR::Run(state, BoxesSide(10 * n, false), BoxesSide(n, false));
}

// True when every word of the page has its text drawn from its GL buffers
// alone (no client-side copy kept).
bool WordsDrawn(GRPWIDGETPAGE& page)
{
  int words = 0;
  for (uint32_t i = 0; i < page.GetWidgets()->size; i++)
  {
    GRPWIDGET* word = page.GetWidgets()->data[i];
    if (!word->IsAnonymousWord())
      continue;
    auto text = word->GetParts()->find(3);
    GRPMESH* mesh = text != word->GetParts()->end() && text->second ? text->second->GetMesh() : nullptr;
    if (!mesh || !mesh->IsUploaded() || mesh->GetVertexData())
      return false;
    words++;
  }
  return words > 0;
}

// The page of the text shown alone and its first whole frame (glFinish
// included) timed, with its load too when asked; false when it did not
// load or a word was not drawn.
auto FirstFrameSide(const std::string& html, bool timeLoad)
{
  return [html, timeLoad](BENCHPAIR::LAP& lap) {
    GRPWIDGETPAGEHTML page;
    page.SetPass(world.pass);
    page.SetHTML(GRPSTRING(html.c_str()));
    lap.Restart();
    const bool loaded = page.Load() == 0;
    if (!timeLoad)
      lap.Restart();
    world.pass->SetEnabled(true);
    world.pass->SetPage(&page);
    bench.Frame([] { world.renderer->Render(); });
    lap.Stop();
    // The next frame shows the first page of the pass again.
    world.pass->SetPage(nullptr);
    return loaded && WordsDrawn(page);
  };
}

void WordsFirstFrameTenTimesAsMany(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  const int n = (int)state.range(0);
  BENCHPAIR::Run(state, FirstFrameSide(WordsText(10 * n), false), FirstFrameSide(WordsText(n), false));
}

void LongWordTenTimesAsLong(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  const int n = (int)state.range(0);
  BENCHPAIR::Run(state, FirstFrameSide(LongWordText(10 * n), true), FirstFrameSide(LongWordText(n), true));
}

// One list of n items, each a digit (the list page).
std::string ListText(int n)
{
  std::string html = "<html><head><style>html { background-color: rgba(0,0,0,0); } body { margin: 0px; color: "
                     "white; font-size: 8px; } .i { height: 4px; } .alt { padding-left: 3px; color: #ff0000; }"
                     " .i:hover { color: #00ff00; }</style></head><body><ul id='top'>";
  for (int i = 0; i < n; i++)
    html += "<li class='i' id='w" + std::to_string(i) + "'>" + std::to_string(i % 10) + "</li>";
  return html + "</ul></body></html>";
}

// The list page loaded and shown in its first frame, against the page of a
// tenth of the items (callgrind --toggle-collect='*FirstFrameSide*' counts
// the loads and frames alone).
void ListFirstFrameTenTimesAsMany(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  const int n = (int)state.range(0);
  BENCHPAIR::Run(state, FirstFrameSide(ListText(10 * n), true), FirstFrameSide(ListText(n), true));
}

// What the user does to the list page: clears the list, deletes the page
// whole, or removes each item alone and then draws a frame.
enum LISTWAY
{
  CLEARED,
  PAGEDELETED,
  EACHREMOVED
};

// The user's call in a function of its own, so that an instruction count
// (callgrind --toggle-collect='*UsersCall*') takes that call alone.
[[gnu::noinline]] void UsersCall(GRPWIDGETPAGE* page, GRPWIDGET* list, LISTWAY way)
{
  if (way == PAGEDELETED)
    delete page;
  else if (list && way == CLEARED)
    list->Clear();
  else if (list)
  {
    const std::vector<GRPWIDGET*> items(*list->GetChildren());
    for (GRPWIDGET* item : items)
      page->RemoveWidget(item);
    bench.Frame([] { world.renderer->Render(); });
  }
}

// The list page of n items loaded and shown for a frame (untimed), then the
// user's call, timed.
auto ListSide(int n, LISTWAY way)
{
  const std::string html = ListText(n);
  return [html, n, way](BENCHPAIR::LAP& lap) {
    GRPWIDGETPAGEHTML* page = new GRPWIDGETPAGEHTML();
    page->SetPass(world.pass);
    page->SetHTML(GRPSTRING(html.c_str()));
    const bool loaded = page->Load() == 0;
    world.pass->SetEnabled(true);
    world.pass->SetPage(page);
    bench.Frame([] { world.renderer->Render(); });
    if (way != EACHREMOVED)
      world.pass->SetPage(nullptr);
    GRPWIDGET* list = page->FindWidget(GRPSTRING("top"));
    const bool whole = loaded && list && list->GetChildren()->size() == (size_t)n;
    lap.Restart();
    UsersCall(page, list, way);
    lap.Stop();
    world.pass->SetPage(nullptr);
    if (way == PAGEDELETED)
      return whole;
    const bool cleared = list && list->GetChildren()->empty();
    delete page;
    return whole && cleared;
  };
}

void ListClearedTenTimesAsMany(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  const int n = (int)state.range(0);
  BENCHPAIR::Run(state, ListSide(10 * n, CLEARED), ListSide(n, CLEARED));
}

void ListItemsRemovedAloneTenTimesAsMany(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  const int n = (int)state.range(0);
  BENCHPAIR::Run(state, ListSide(10 * n, EACHREMOVED), ListSide(n, EACHREMOVED));
}

// One side of the given size alone, for an instruction count at each size.
void ListAlone(benchmark::State& state, LISTWAY way)
{
  if (!bench.Use(state))
    return;
  auto side = ListSide((int)state.range(0), way);
  BENCHPAIR::RunAlone(state, [&side] {
    BENCHPAIR::LAP lap;
    return side(lap);
  });
}

void ListPageDeletedTenTimesAsMany(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  const int n = (int)state.range(0);
  BENCHPAIR::Run(state, ListSide(10 * n, PAGEDELETED), ListSide(n, PAGEDELETED));
}

// The pass's own work in a frame: update and draw submission.
double PassFrame()
{
  auto start = std::chrono::steady_clock::now();
  world.pass->Render();
  return Seconds(start);
}

void IdleFramePass(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  world.pass->SetEnabled(true);
  PassFrame();
  glFinish();
  double total = 0;
  for (auto _ : state)
  {
    total += PassFrame();
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
  state.counters["widgets"] = (double)world.page->GetWidgets()->size;
  Ratio(state, total / (double)state.iterations());
}

void FullFrame(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  world.pass->SetEnabled(true);
  double mean = WholeFrames(state);
  state.counters["covered"] = bench.GetCoveredPixels();
  Ratio(state, mean);
}

void RelayoutAfterTextChange(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  world.pass->SetEnabled(true);
  GRPWIDGET* widget = world.page->FindWidget(GRPSTRING("w50"));
  int n = 0;
  double total = 0;
  for (auto _ : state)
  {
    widget->SetText(GRPSTRING(std::to_string(n++).c_str()));
    total += PassFrame();
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
  Ratio(state, total / (double)state.iterations());
}
} // namespace

BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(PageLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(HugeStyleAttribute)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(ClassesTenTimesAsMany)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SharedRuleTenTimesAsMany)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WordsFirstFrameTenTimesAsMany)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ListFirstFrameTenTimesAsMany)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(LongWordTenTimesAsLong)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ListClearedTenTimesAsMany)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ListPageDeletedTenTimesAsMany)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ListItemsRemovedAloneTenTimesAsMany)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(ListAlone, Cleared, CLEARED)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ListAlone, PageDeleted, PAGEDELETED)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ListAlone, EachRemoved, EACHREMOVED)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(IdleFramePass)->Unit(benchmark::kMillisecond);
BENCHMARK(FullFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(RelayoutAfterTextChange)->Unit(benchmark::kMillisecond);
