#include <benchmark/benchmark.h>

#include <string>

#include "foundation/kjsonnode.h"

namespace
{
// A pretty-printed description of about 10 MB: an array of records with
// numbers, texts, truth values, a nested object and small arrays.
const std::string& Document()
{
  static std::string text;
  if (!text.empty())
    return text;
  text = "{\n  \"name\": \"benchmark scene\",\n  \"version\": 3,\n  \"objects\": [\n";
  for (int i = 0; text.size() < 10u * 1000 * 1000; i++)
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
  text += "\n  ]\n}\n";
  return text;
}
} // namespace

static void JsonParse(benchmark::State& state)
{
  const std::string& text = Document();
  for (auto _ : state)
  {
    state.PauseTiming();
    std::string copy = text;
    state.ResumeTiming();
    KJSONNODE* root = new KJSONNODE(KJSONNODE::Parse(std::move(copy)));
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    if ((*root)["objects"].items.size() < 1000)
      state.SkipWithError("document not read");
    delete root;
    state.ResumeTiming();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(JsonParse)->Unit(benchmark::kMillisecond);

// The same with the copy of the text and the tree's destruction inside the
// timing.
static void JsonParseAndFree(benchmark::State& state)
{
  const std::string& text = Document();
  for (auto _ : state)
  {
    KJSONNODE root = KJSONNODE::Parse(text);
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(JsonParseAndFree)->Unit(benchmark::kMillisecond);
