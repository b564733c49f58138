#include <benchmark/benchmark.h>

#include <string>

#include "foundation/grpstring.h"
#include "foundation/rapidxml.h"

namespace
{
// An indented scene description of about 10 MB (counted in characters, all
// ASCII, so also its UTF-8 size): objects with attributes, nested elements
// and text.
const std::u16string& Document()
{
  static std::u16string text;
  if (!text.empty())
    return text;
  std::string utf8 = "<?xml version=\"1.0\"?>\n<scene name=\"benchmark\">\n";
  for (int i = 0; utf8.size() < 10u * 1000 * 1000; i++)
  {
    std::string n = std::to_string(i);
    utf8 += "  <object id=\"" + n + "\" name=\"object " + n + "\" visible=\"" + (i % 3 ? "true" : "false") +
            "\">\n"
            "    <position x=\"" + n + ".25\" y=\"-" + n + ".5\" z=\"0.125\"/>\n"
            "    <material diffuse=\"#ff8800\" shininess=\"32.5\">\n"
            "      <texture file=\"diffuse_" + n + ".png\"/>\n"
            "      <texture file=\"normal_" + n + ".png\"/>\n"
            "    </material>\n"
            "    <text>Object number " + n + " &amp; its parts</text>\n"
            "  </object>\n";
  }
  utf8 += "</scene>\n";
  text.assign(utf8.begin(), utf8.end());
  return text;
}
} // namespace

static void XmlParse(benchmark::State& state)
{
  const std::u16string& text = Document();
  for (auto _ : state)
  {
    RAPIDXML* xml = new RAPIDXML();
    XML::ELEMENT* root = xml->Parse(text.c_str());
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    if (!root || root->GetNumberOfElements() < 1000)
      state.SkipWithError("document not read");
    delete xml;
    state.ResumeTiming();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(XmlParse)->Unit(benchmark::kMillisecond);
