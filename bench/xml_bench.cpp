#include <benchmark/benchmark.h>

#include <rapidxml/rapidxml.hpp>
#include <string>

#include "foundation/grpstring.h"
#include "foundation/klogsink.h"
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

// Each benchmark starts with one untimed parse of each kind, so that none
// of them is timed on pages the program has never used (a first touch of
// fresh memory costs more than the parse itself on a busy machine).
const std::u16string& WarmDocument()
{
  const std::u16string& text = Document();
  {
    RAPIDXML xml;
    xml.Parse(text.c_str());
  }
  std::string utf8(text.begin(), text.end());
  rapidxml::xml_document<char> document;
  document.parse<0>(&utf8[0]);
  return text;
}
} // namespace

static void XmlParse(benchmark::State& state)
{
  const std::u16string& text = WarmDocument();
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

// The same with the tree's destruction inside the timing.
static void XmlParseAndFree(benchmark::State& state)
{
  const std::u16string& text = WarmDocument();
  for (auto _ : state)
  {
    RAPIDXML xml;
    XML::ELEMENT* root = xml.Parse(text.c_str());
    benchmark::DoNotOptimize(root);
    if (!root)
      state.SkipWithError("document not read");
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(XmlParseAndFree)->Unit(benchmark::kMillisecond);

// The peer: RapidXML alone, parse<0> in place on a fresh UTF-8 copy of the
// same text (the copy made outside the timing).
static void BareRapidXmlParse(benchmark::State& state)
{
  const std::u16string& text = WarmDocument();
  std::string utf8(text.begin(), text.end());
  for (auto _ : state)
  {
    state.PauseTiming();
    std::string copy = utf8;
    auto* document = new rapidxml::xml_document<char>();
    state.ResumeTiming();
    document->parse<0>(&copy[0]);
    benchmark::DoNotOptimize(document->first_node());
    state.PauseTiming();
    delete document;
    state.ResumeTiming();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BareRapidXmlParse)->Unit(benchmark::kMillisecond);

static void BareRapidXmlParseAndFree(benchmark::State& state)
{
  const std::u16string& text = WarmDocument();
  std::string utf8(text.begin(), text.end());
  for (auto _ : state)
  {
    state.PauseTiming();
    std::string copy = utf8;
    state.ResumeTiming();
    auto* document = new rapidxml::xml_document<char>();
    document->parse<0>(&copy[0]);
    benchmark::DoNotOptimize(document->first_node());
    delete document;
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BareRapidXmlParseAndFree)->Unit(benchmark::kMillisecond);

namespace
{
// count elements "<a>" each followed by the end tag given, then an element
// "<z>" left open: a text the reader refuses, naming the first element no
// end tag of its own name closes.
std::u16string RefusedText(int count, const char* end)
{
  std::string utf8;
  for (int i = 0; i < count; i++)
    utf8 += std::string("<a>") + end;
  utf8 += "<z>";
  return std::u16string(utf8.begin(), utf8.end());
}

void Refuse(benchmark::State& state, const char* end)
{
  const std::u16string text = RefusedText((int)state.range(0), end);
  KLOGSINK::WRITER previous = KLOGSINK::GetWriter();
  KLOGSINK::SetWriter([](const char*, int, const char*) {});
  for (auto _ : state)
  {
    RAPIDXML xml;
    if (xml.Parse(text.c_str()))
      state.SkipWithError("text read");
  }
  KLOGSINK::SetWriter(previous);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
} // namespace

// Stray end tags ("<a></c>", as a page written by hand may hold) against
// the same text with matched ones ("<a></a>"): the refusal looks at each end
// tag once, so the ratio of the two rows stays near 1 at any count.
static void XmlRefuseStrayEndTags(benchmark::State& state)
{
  Refuse(state, "</c>");
}
BENCHMARK(XmlRefuseStrayEndTags)->Arg(80000)->Unit(benchmark::kMillisecond);

static void XmlRefuseMatchedEndTags(benchmark::State& state)
{
  Refuse(state, "</a>");
}
BENCHMARK(XmlRefuseMatchedEndTags)->Arg(80000)->Unit(benchmark::kMillisecond);
