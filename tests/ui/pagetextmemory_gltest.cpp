// What a page's text holds once drawn: after the first frame its words are
// in GL's buffers only (no client-side copy of their meshes), they draw the
// same in every frame and after a new text, and a page of 6,922 characters
// costs at most 40 KB of resident memory a character over an empty page,
// measured in a process of its own under a limit on its address space; the
// heap after a page's first frame holds no more than after its next.
#include <gtest/gtest.h>

#include <malloc.h> // mallinfo2
#include <sys/resource.h> // setrlimit
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <cstdlib> // getenv, setenv, unsetenv
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpscreen.h"
#include "tests/support/ownprocess.h"
#include "tests/ui/pagepasstest.h"
#include "tests/ui/pagepixels.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpagehtml.h"

namespace
{
const char* const PAGE_HEAD = "<html><head><style>html { font-family: arial; background-color: #000000;"
                              " color: #ffffff; } body { margin: 0px; } div { width: 250px; font-size: 24px; color: #ffffff; }"
                              "</style></head><body>";

// One box of n white words of 3 to 5 digits, 12 px, on blue.
std::string WordsPage(int n)
{
  std::string html = "<html><head><style>html { background-color: #000000; } body { margin: 0px; }"
                     " div { width: 250px; background-color: #204080; color: white; font-size: 12px; }"
                     "</style></head><body><div>";
  for (int i = 0; i < n; i++)
    html += (i ? " " : "") + std::to_string(100 + (i * 37) % 99900);
  return html + "</div></body></html>";
}

// The page's text meshes: the words with a drawn text, and how many of them
// still hold a client-side vertex or index array.
struct WORDMESHES
{
  int words = 0, drawn = 0, holding = 0;
};

WORDMESHES Words(GRPWIDGETPAGE* page)
{
  WORDMESHES found;
  for (uint32_t i = 0; i < page->GetWidgets()->size; i++)
  {
    GRPWIDGET* word = page->GetWidgets()->data[i];
    if (!word->IsAnonymousWord())
      continue;
    found.words++;
    auto text = word->GetParts()->find(3);
    GRPMESH* mesh = text != word->GetParts()->end() && text->second ? text->second->GetMesh() : nullptr;
    if (!mesh)
      continue;
    found.drawn += mesh->IsUploaded() && mesh->GetVertexCount() > 0 && mesh->GetIndexCount() > 0;
    found.holding += mesh->GetVertexData() != nullptr || mesh->GetIndexData() != nullptr;
  }
  return found;
}

// Page pixels of the area near the colour (within 40 per channel).
int Count(const std::vector<uint8_t>& frame, int x0, int y0, int x1, int y1, int r, int g, int b)
{
  int count = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++)
      count += PAGEPIXELS::Near(PAGEPIXELS::At(frame, x, y), r, g, b, 40);
  return count;
}

class PAGETEXTMEMORY : public PAGEPASSTEST
{
protected:
  void SetUp() override { SetUpWidgetPass("pagetextmemory"); }
  void TearDown() override { TearDownWidgetPass(); }

  void Show(const std::string& html)
  {
    page = new GRPWIDGETPAGEHTML();
    page->SetHTML(GRPSTRING(html.c_str()));
    pass->AddPage(page);
    ASSERT_TRUE(pass->ShowPage(page));
  }

  // Two frames, then each of the page's words drawn from its buffers alone.
  void ExpectWordsDrawnFromBuffers(int count)
  {
    Frame();
    Frame();
    WORDMESHES found = Words(page);
    EXPECT_EQ(count, found.words);
    EXPECT_EQ(count, found.drawn);
    EXPECT_EQ(0, found.holding);
  }
};
} // namespace

TEST_F(PAGETEXTMEMORY, DrawnWordsKeepNoClientCopyAndDrawTheSameInEveryFrame)
{
  Show(std::string(PAGE_HEAD) + "<div id='w'>alpha beta gamma delta</div></body></html>");
  Frame();
  ASSERT_TRUE(page->IsLoaded());
  WORDMESHES first = Words(page);
  EXPECT_EQ(4, first.words);
  EXPECT_EQ(4, first.drawn);
  EXPECT_EQ(0, first.holding);
  // The words take their colour in the second frame.
  Frame();
  std::vector<uint8_t> drawn = PAGEPIXELS::Read();
  GLTESTWINDOW::WritePNG(TestOutPath("ui_pagetextmemory_words.png"));
  // White text on black inside the box (two lines of 24 px words).
  EXPECT_GT(Count(drawn, 0, 0, 250, 60, 255, 255, 255), 100);
  EXPECT_EQ(0, Count(drawn, 0, 80, 256, 256, 255, 255, 255));
  // Drawn again from the buffers alone, then kept as the page's picture.
  for (int frame = 3; frame <= 5; frame++)
  {
    Frame();
    EXPECT_TRUE(PAGEPIXELS::Read() == drawn) << "frame " << frame;
  }

  // A new text after the first frame: new meshes, drawn and let go of too.
  Find("w")->SetText(GRPSTRING("one two"));
  ExpectWordsDrawnFromBuffers(2);
  std::vector<uint8_t> changed = PAGEPIXELS::Read();
  GLTESTWINDOW::WritePNG(TestOutPath("ui_pagetextmemory_newtext.png"));
  EXPECT_GT(Count(changed, 0, 0, 250, 30, 255, 255, 255), 50);
  EXPECT_EQ(0, Count(changed, 0, 30, 256, 256, 255, 255, 255));
}

// One word of 1,000 letters: one text mesh, drawn from its buffers alone
// after the first frame, in every frame the same.
TEST_F(PAGETEXTMEMORY, ALongWordKeepsNoClientCopyEither)
{
  Show(std::string(PAGE_HEAD) + "<div id='w'>" + std::string(1000, 'a') + "</div></body></html>");
  ExpectWordsDrawnFromBuffers(1);
  std::vector<uint8_t> drawn = PAGEPIXELS::Read();
  // The word runs past the box and the window on its one line.
  EXPECT_GT(Count(drawn, 0, 0, 256, 30, 255, 255, 255), 500);
  EXPECT_EQ(0, Count(drawn, 0, 40, 256, 256, 255, 255, 255));
  Frame();
  EXPECT_TRUE(PAGEPIXELS::Read() == drawn);
}

// The sheet's rules are matched again at the first frame (the div's font
// size among them): the words the load made are drawn as they are, not
// made again, and only the words a change reaches are.
TEST_F(PAGETEXTMEMORY, TheFirstFrameDrawsTheWordsTheLoadMade)
{
  Show(std::string(PAGE_HEAD) + "<div id='w'>alpha beta gamma delta</div><div id='v'>one two</div></body></html>");
  ASSERT_EQ(GRPWIDGETPAGE_LOAD_DONE, page->Load());
  // Each word's text named after the frame it was made in.
  auto mark = [&](const char16_t* name) {
    for (uint32_t i = 0; i < page->GetWidgets()->size; i++)
    {
      GRPWIDGET* word = page->GetWidgets()->data[i];
      auto text = word->IsAnonymousWord() ? word->GetParts()->find(3) : word->GetParts()->end();
      if (text != word->GetParts()->end() && text->second && text->second->GetName()->IsEmpty())
        text->second->SetName(GRPSTRING(name));
    }
  };
  auto madeIn = [&](const char* box, const char16_t* name) {
    int count = 0;
    for (GRPWIDGET* word : *Find(box)->GetChildren())
    {
      auto text = word->GetParts()->find(3);
      count += word->IsAnonymousWord() && text != word->GetParts()->end() && text->second &&
               *text->second->GetName() == name;
    }
    return count;
  };
  mark(u"load");
  Frame();
  mark(u"frame 1");
  Frame();
  EXPECT_EQ(4, madeIn("w", u"load"));
  EXPECT_EQ(2, madeIn("v", u"load"));
  WORDMESHES words = Words(page);
  EXPECT_EQ(6, words.drawn);
  EXPECT_EQ(0, words.holding);
  std::vector<uint8_t> drawn = PAGEPIXELS::Read();
  EXPECT_GT(Count(drawn, 0, 0, 250, 60, 255, 255, 255), 100);
  EXPECT_GT(Count(drawn, 0, 60, 250, 90, 255, 255, 255), 50);

  // A new size for one box: its words are made again, the other's stay.
  Find("v")->SetInlineStyle("font-size: 12px");
  Frame();
  Frame();
  EXPECT_EQ(4, madeIn("w", u"load"));
  EXPECT_EQ(0, madeIn("v", u"load"));
  EXPECT_EQ(0, Words(page).holding);
}

// Pages whose words all upload in their first frame: from that frame on no
// word holds a client copy, and frames 1, 2 and 3 draw the same pixels.
TEST_F(PAGETEXTMEMORY, ABoxOfManyWordsDrawsTheSameFromItsFirstFrame)
{
  const struct
  {
    std::string html;
    int words;
  } pages[] = {
      {WordsPage(300), 300},
      {std::string(PAGE_HEAD) + "<div>alpha beta gamma delta</div></body></html>", 4},
  };
  for (const auto& shown : pages)
  {
    SCOPED_TRACE(shown.words);
    Show(shown.html);
    std::vector<uint8_t> frames[3];
    for (auto& drawn : frames)
    {
      Frame();
      drawn = PAGEPIXELS::Read();
      WORDMESHES found = Words(page);
      EXPECT_EQ(shown.words, found.words);
      EXPECT_EQ(shown.words, found.drawn);
      EXPECT_EQ(0, found.holding);
    }
    EXPECT_GT(Count(frames[0], 0, 0, 250, 40, 255, 255, 255), 100);
    EXPECT_TRUE(frames[1] == frames[0]);
    EXPECT_TRUE(frames[2] == frames[0]);
    pass->SetPage(nullptr);
  }
}

namespace
{
// A line of /proc/self/status in kB ("VmHWM:", "VmSize:"); -1 without it.
long StatusKB(const char* key)
{
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == key)
    {
      long value = -1;
      status >> value;
      return value;
    }
  return -1;
}

std::string ReadPage(const char* name)
{
  std::ifstream in(std::string(MOPRA_TEST_DATA) + "/pages/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Characters of text in the page's body: everything outside its tags.
long TextCharacters(const std::string& html)
{
  long count = 0;
  bool tag = false;
  for (size_t i = html.find("<body>") + 6; i < html.size(); i++)
  {
    if (html[i] == '<' || html[i] == '>')
      tag = html[i] == '<';
    else
      count += !tag;
  }
  return count;
}

// The address space may grow this much past what the window, GL and the
// empty page hold: a page that outgrows it is refused, not left to fill
// the machine.
const rlim_t ADDRESS_ROOM = 1536ull << 20;
const long MOST_PER_CHARACTER_KB = 40;

// Runs body in a process of its own whose freed memory is given back at
// once under AddressSanitizer as it is by the C library: its quarantine
// would hold the load's freed blocks.
void RunMeasured(const std::function<void()>& body)
{
  const char* given = std::getenv("ASAN_OPTIONS");
  const std::string kept = given ? given : "";
  setenv("ASAN_OPTIONS", (kept + (kept.empty() ? "" : ":") + "quarantine_size_mb=0").c_str(), 1);
  RunInOwnProcess(body);
  if (given)
    setenv("ASAN_OPTIONS", kept.c_str(), 1);
  else
    unsetenv("ASAN_OPTIONS");
}

// The window's renderer and a widget pass of its own, whose pages are drawn
// in whole frames as a user's frame goes.
struct MEASUREDPASS
{
  GRPRENDERER* renderer = nullptr;
  GRPWIDGETPASS* pass = nullptr;

  bool Open(const char* group)
  {
    GLTESTWINDOW* window = GLTESTWINDOW::Get();
    if (!window)
      return false;
    MakePageFontFolder(group);
    GRPPASSMANAGER::RegisterType("widget", GRPWIDGETPASS::Make);
    GRPSCENE* scene = nullptr;
    renderer = TESTRENDERER::Create(window, scene);
    if (!renderer)
      return false;
    GRPCAMERA* camera = scene->CreateCamera();
    camera->SetPosition(0.0f, 0.0f, 10.0f);
    scene->SelectCamera(camera);
    pass = dynamic_cast<GRPWIDGETPASS*>(scene->CreatePass("widget", 200, true));
    return pass != nullptr;
  }
  // A page of the text, owned by the pass.
  GRPWIDGETPAGE* Add(const std::string& text)
  {
    GRPWIDGETPAGEHTML* added = new GRPWIDGETPAGEHTML();
    added->SetHTML(GRPSTRING(text.c_str()));
    pass->AddPage(added);
    return added;
  }
  // The same, shown over the pages shown before (loaded in the next frame).
  GRPWIDGETPAGE* Show(const std::string& text)
  {
    GRPWIDGETPAGE* shown = Add(text);
    pass->ShowPage(shown);
    return shown;
  }
  // Whole frames, each ended as the application ends one: the window's swap.
  void Frames(int count)
  {
    for (int frame = 0; frame < count; frame++)
    {
      renderer->Clear();
      renderer->Render();
      GLTESTWINDOW::Get()->GetScreen()->Update();
    }
  }
};

// Bytes the heap holds in use.
double HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
  return (double)__sanitizer_get_current_allocated_bytes();
#else
  struct mallinfo2 in = mallinfo2();
  return (double)(in.uordblks + in.hblkhd);
#endif
}

// Bytes of the client arrays of the page's meshes.
double ClientBytes(GRPWIDGETPAGE* page)
{
  double bytes = 0;
  for (uint32_t i = 0; i < page->GetWidgets()->size; i++)
    for (auto& part : *page->GetWidgets()->data[i]->GetParts())
    {
      GRPMESH* mesh = part.second ? part.second->GetMesh() : nullptr;
      if (mesh && mesh->GetVertexData())
        bytes += (double)mesh->GetVertexCount() * GRPMESH_VERTEX_BYTES;
      if (mesh && mesh->GetIndexData())
        bytes += (double)mesh->GetIndexCount() * sizeof(int32_t);
    }
  return bytes;
}
} // namespace

TEST(PAGETEXTPEAK, TheTextOfAn8KBPageCostsAtMost40KBACharacterOverAnEmptyPage)
{
  const std::string html = ReadPage("text-memory-8k-page.html");
  const long characters = TextCharacters(html);
  ASSERT_EQ(6922, characters);
  RunMeasured([&] {
    MEASUREDPASS measured;
    ASSERT_TRUE(measured.Open("pagetextpeak")) << GLTESTWINDOW::GetError();
    GRPWIDGETPAGE* empty = measured.Show(html.substr(0, html.find("<body>") + 6) + "</body></html>");
    measured.Frames(2);
    ASSERT_TRUE(empty->IsLoaded());
    const long emptyPeak = StatusKB("VmHWM:");
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = (rlim_t)StatusKB("VmSize:") * 1024 + ADDRESS_ROOM;
    ASSERT_EQ(0, setrlimit(RLIMIT_AS, &limit));

    GRPWIDGETPAGE* page = measured.Show(html);
    measured.Frames(2);
    ASSERT_TRUE(page->IsLoaded());
    WORDMESHES words = Words(page);
    EXPECT_EQ(words.words, words.drawn);
    EXPECT_EQ(1312, words.words); // the blank-separated words of its 82 paragraphs
    const long over = StatusKB("VmHWM:") - emptyPeak;
    EXPECT_LE(over, MOST_PER_CHARACTER_KB * characters)
        << over << " kB over the empty page, " << over / characters << " kB a character";
  });
}

// After the first frame of 300 words they are GL's alone: the first frame
// keeps no more than the next (a software GL keeps the last frame it drew),
// and once another page is drawn the heap is within 1.1x of the heap after
// the load, the client arrays given up for GL's copy of them.
TEST(PAGETEXTPEAK, AfterTheFirstFrameOf300WordsTheHeapHoldsOnlyGLsCopy)
{
  RunMeasured([&] {
    MEASUREDPASS measured;
    ASSERT_TRUE(measured.Open("pagetextfirstframe")) << GLTESTWINDOW::GetError();
    // One word first: the programs are made before anything is measured.
    GRPWIDGETPAGE* one = measured.Show(WordsPage(1));
    measured.Frames(2);
    GRPWIDGETPAGE* page = measured.Add(WordsPage(300));
    ASSERT_EQ(GRPWIDGETPAGE_LOAD_DONE, page->Load());
    const double buffers = ClientBytes(page), loaded = HeapInUse();
    ASSERT_GT(buffers, 0.0);
    measured.pass->ShowPage(page);
    measured.Frames(1);
    const double first = HeapInUse();
    EXPECT_EQ(0, Words(page).holding);
    EXPECT_EQ(300, Words(page).drawn);
    measured.Frames(1);
    const double second = HeapInUse();
    EXPECT_LE(first - second, 0.05 * buffers) << (first - second) / 1048576 << " MB more after the first frame";
    measured.pass->SetPage(one);
    measured.Frames(1);
    const double after = HeapInUse();
    EXPECT_LE(after, 1.1 * loaded) << after / loaded << " times the heap after the load";
  });
}
