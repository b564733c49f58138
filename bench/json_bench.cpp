// KJSONNODE::Parse against RapidJSON's DOM on the same bytes: parse alone,
// parse with the tree's destruction, and the peak of heap bytes each holds
// (counted by this program's own operator new and RapidJSON allocator).
// Shapes: a pretty-printed scene of records, many small objects, arrays of
// numbers, and objects nested 50 deep; each at 1 and 10 MB.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>  // memcpy
#include <malloc.h> // malloc_usable_size
#include <new>
#include <rapidjson/document.h>
#include <string>

#include "foundation/kjsonnode.h"

//----------------------------------------------------------------------------
// Heap accounting
//----------------------------------------------------------------------------
namespace
{
// The usable size of the blocks Take has handed out and Give has not yet had back, whether they
// came from operator new or from RapidJSON. Neither counter is atomic, so the figures hold only
// while one thread allocates at a time.
size_t liveBytes = 0;
size_t peakBytes = 0;

void* Take(size_t n)
{
  // malloc(0) may return null, which the next check would take for exhausted memory, so an empty
  // request asks for one byte.
  void* p = malloc(n ? n : 1);
  if (!p)
    throw std::bad_alloc();
  // Counts what malloc really reserved, not n: Give can ask for the same figure again, so no size
  // has to be stored with the block.
  liveBytes += malloc_usable_size(p);
  if (liveBytes > peakBytes)
    peakBytes = liveBytes;
  return p;
}

void Give(void* p)
{
  if (!p)
    return;
  liveBytes -= malloc_usable_size(p);
  free(p);
}

// RapidJSON's base allocator, counted like operator new.
class COUNTINGALLOCATOR
{
public:
  static const bool kNeedFree = true;
  void* Malloc(size_t size) { return size ? Take(size) : nullptr; }
  // Always moves to a new block instead of growing in place, so the old and the new block both
  // count towards the peak while the bytes are copied. A zero newSize frees the block and gives
  // null; a null original makes this a plain Take.
  void* Realloc(void* original, size_t originalSize, size_t newSize)
  {
    (void)originalSize;
    if (!newSize)
    {
      Give(original);
      return nullptr;
    }
    void* grown = Take(newSize);
    if (original)
    {
      // The smaller of the two sizes bounds the copy: going from 100 usable bytes to 200 copies
      // 100, going down to 40 copies 40.
      size_t keep = malloc_usable_size(original);
      memcpy(grown, original, keep < newSize ? keep : newSize);
      Give(original);
    }
    return grown;
  }
  static void Free(void* p) { Give(p); }
};

// The counting allocator stands in both places, under the pool that holds the values and under the
// parser's stack. RapidJSON's default allocator calls malloc directly and would be left out of the
// peak.
typedef rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<COUNTINGALLOCATOR>,
                                   COUNTINGALLOCATOR>
  PEERDOCUMENT;
} // namespace

// These replace the global operators for the whole program, so strings and KJSONNODE trees are
// counted too. New and delete must stay replaced together, as Give subtracts what Take added.
void* operator new(size_t n) { return Take(n); }
void* operator new[](size_t n) { return Take(n); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, size_t) noexcept { Give(p); }
void operator delete[](void* p, size_t) noexcept { Give(p); }

//----------------------------------------------------------------------------
// Documents
//----------------------------------------------------------------------------
namespace
{
// The values index texts in Document and NAMES in Describe, so a new shape needs a place in both,
// in the same order, and a case in the switch.
enum SHAPE
{
  RECORDS,
  SMALL_OBJECTS,
  NUMBER_ARRAYS,
  DEEP
};

// Whole records are added until the text reaches size, so it ends up longer by at most part of a
// record and the closing lines. Every third object, from 0 on, is invisible.
std::string Records(size_t size)
{
  std::string text = "{\n  \"name\": \"benchmark scene\",\n  \"version\": 3,\n  \"objects\": [\n";
  for (int i = 0; text.size() < size; i++)
  {
    std::string n = std::to_string(i);
    text += i ? ",\n" : "";
    text += "    {\n"
            "      \"id\": " + n + ",\n"
            "      \"name\": \"object " + n + "\",\n"
            "      \"visible\": " + (i % 3 ? "true" : "false") + ",\n"
            "      \"position\": [" + n + ".25, -" + n + ".5, 0.125],\n"
            "      \"material\": {\n"
            "        \"diffuse\": \"#ff8800\",\n"
            "        \"shininess\": 32.5,\n"
            "        \"textures\": [\"diffuse_" + n + ".png\", \"normal_" + n + ".png\"]\n"
            "      }\n"
            "    }";
  }
  return text + "\n  ]\n}\n";
}

std::string SmallObjects(size_t size)
{
  std::string text = "{\"items\": [";
  for (int i = 0; text.size() < size; i++)
  {
    std::string n = std::to_string(i);
    text += (i ? "," : "") + std::string("{\"a\": ") + n + ", \"b\": \"t" + n + "\", \"c\": true}";
  }
  return text + "]}";
}

std::string NumberArrays(size_t size)
{
  std::string text = "{\"arrays\": [";
  for (int i = 0; text.size() < size; i++)
  {
    text += i ? ",[" : "[";
    // Number j of array i is i * 100 + j with the last digit of j as its fraction: i = 2, j = 13
    // gives 213.3.
    for (int j = 0; j < 100; j++)
      text += (j ? "," : "") + std::to_string(i * 100 + j) + "." + std::to_string(j % 10);
    text += "]";
  }
  return text + "]}";
}

// Blocks of objects nested 50 deep, side by side.
std::string Deep(size_t size)
{
  std::string text = "{\"blocks\": [";
  for (int i = 0; text.size() < size; i++)
  {
    text += i ? ",{" : "{";
    // The block's own brace and these 49 make 50 open objects, the innermost holding only the
    // leaf; the 49 + 1 braces below close them.
    for (int d = 0; d < 49; d++)
      text += "\"v" + std::to_string(d) + "\": " + std::to_string(i) + ", \"n\": {";
    text += "\"leaf\": \"end\"";
    text += std::string(49, '}') + "}";
  }
  return text + "]}";
}

// Builds each text on first use and keeps it, so the benchmarks parse the same bytes. The
// megabytes are the index itself, hence 11 places for sizes up to 10.
const std::string& Document(int shape, int megabytes)
{
  static std::string texts[4][11];
  std::string& text = texts[shape][megabytes];
  if (!text.empty())
    return text;
  size_t size = (size_t)megabytes * 1000 * 1000;
  switch (shape)
  {
  case RECORDS: text = Records(size); break;
  case SMALL_OBJECTS: text = SmallObjects(size); break;
  case NUMBER_ARRAYS: text = NumberArrays(size); break;
  default: text = Deep(size); break;
  }
  return text;
}

// Call it after the timing loop, when the iteration count is final.
void Describe(benchmark::State& state, const std::string& text)
{
  static const char* const NAMES[] = {"records", "small objects", "number arrays", "depth 50"};
  state.SetLabel(NAMES[state.range(0)]);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

// The heap held at the peak of one parse, above what was held before it
// (the text's copy is made before).
template <typename PARSE>
double PeakMegabytes(const std::string& text, PARSE parse)
{
  std::string copy = text;
  size_t before = liveBytes;
  // Forgets earlier, higher peaks. As the peak starts at before and can only rise, the subtraction
  // below cannot wrap.
  peakBytes = liveBytes;
  parse(std::move(copy));
  return (double)(peakBytes - before) / 1e6;
}

// Each generated text has a member at its top, so an empty root means the parse failed.
bool Read(const KJSONNODE& root) { return !root.value.empty(); }
} // namespace

//----------------------------------------------------------------------------
// Benchmarks
//----------------------------------------------------------------------------
static void JsonParse(benchmark::State& state)
{
  const std::string& text = Document((int)state.range(0), (int)state.range(1));
  for (auto _ : state)
  {
    state.PauseTiming();
    std::string copy = text;
    state.ResumeTiming();
    // On the heap, so that the tree can be deleted while the timing is paused; a local would be
    // destroyed after ResumeTiming.
    KJSONNODE* root = new KJSONNODE(KJSONNODE::Parse(std::move(copy)));
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    if (!Read(*root))
      state.SkipWithError("document not read");
    delete root;
    state.ResumeTiming();
  }
  Describe(state, text);
  // Measured once, outside the timed loop. The tree dies with the lambda, but peakBytes keeps the
  // height it reached.
  state.counters["peak_MB"] = PeakMegabytes(text, [](std::string&& t) {
    KJSONNODE root = KJSONNODE::Parse(std::move(t));
    benchmark::DoNotOptimize(root);
  });
}

// The same with the copy of the text and the tree's destruction inside the
// timing.
static void JsonParseAndFree(benchmark::State& state)
{
  const std::string& text = Document((int)state.range(0), (int)state.range(1));
  for (auto _ : state)
  {
    KJSONNODE root = KJSONNODE::Parse(text);
    benchmark::DoNotOptimize(root);
  }
  Describe(state, text);
}

// The peer: RapidJSON's DOM, parsing from the text (not in place).
static void RapidJsonParse(benchmark::State& state)
{
  const std::string& text = Document((int)state.range(0), (int)state.range(1));
  for (auto _ : state)
  {
    state.PauseTiming();
    std::string copy = text;
    PEERDOCUMENT* document = new PEERDOCUMENT();
    state.ResumeTiming();
    document->Parse(copy.c_str());
    benchmark::DoNotOptimize(document);
    state.PauseTiming();
    if (document->HasParseError())
      state.SkipWithError("document not read");
    delete document;
    state.ResumeTiming();
  }
  Describe(state, text);
  state.counters["peak_MB"] = PeakMegabytes(text, [](std::string&& t) {
    PEERDOCUMENT document;
    document.Parse(t.c_str());
    benchmark::DoNotOptimize(document);
  });
}

static void RapidJsonParseAndFree(benchmark::State& state)
{
  const std::string& text = Document((int)state.range(0), (int)state.range(1));
  for (auto _ : state)
  {
    // Parse only reads the characters, up to the terminating null; the copy is timed here as it is
    // in JsonParseAndFree.
    std::string copy = text;
    PEERDOCUMENT document;
    document.Parse(copy.c_str());
    benchmark::DoNotOptimize(document);
  }
  Describe(state, text);
}

// Four shapes by two sizes give eight runs of each benchmark. The shape comes first because
// range(0) is read as the shape and range(1) as the megabytes.
#define SHAPES ArgsProduct({{RECORDS, SMALL_OBJECTS, NUMBER_ARRAYS, DEEP}, {1, 10}})
BENCHMARK(JsonParse)->SHAPES->Unit(benchmark::kMillisecond);
BENCHMARK(RapidJsonParse)->SHAPES->Unit(benchmark::kMillisecond);
BENCHMARK(JsonParseAndFree)->SHAPES->Unit(benchmark::kMillisecond);
BENCHMARK(RapidJsonParseAndFree)->SHAPES->Unit(benchmark::kMillisecond);
