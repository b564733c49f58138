// Fonts against bare stb_truetype in the same run: the glyph atlas of
// Liberation Sans (font loaded) against stbtt_GetGlyphBitmap over the same
// codes at the same scale, and loading a font against stbtt_InitFont plus
// stbtt_GetGlyphShape over all glyphs, alternated in one benchmark that
// reports their ratio. A font's load copies the file, checks its structure,
// starts stb_truetype on it and reads its names and metrics; it makes no
// outline: each glyph's outline is made from stb_truetype's shape when first
// asked for, and kept. The second pair also asks for every glyph's outline
// after the load, so that both sides read every glyph's shape. The font's
// side includes freeing the font.
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <stb/stb_truetype.h>

#include "geometry/grpfilettf.h"
#include "geometry/grpfilettfatlas.h"
#include "bench/benchpair.h"
#include "geometry/grpfont.h"
#include "geometry/grptextbox.h"
#include "graphics/grpscene.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "platform/moprafactory.h"

namespace
{
const std::vector<uint8_t>& Liberation()
{
  static std::vector<uint8_t> bytes = [] {
    std::ifstream file("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

void AtlasOfTheFont(benchmark::State& state)
{
  const std::vector<uint8_t>& bytes = Liberation();
  for (auto _ : state)
  {
    state.PauseTiming();
    std::unique_ptr<GRPFILETTF> ttf(new GRPFILETTF());
    ttf->LoadBytes(bytes.data(), bytes.size(), u"arial.ttf");
    state.ResumeTiming();
    benchmark::DoNotOptimize(ttf->GetAtlas());
    state.PauseTiming();
    ttf.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(AtlasOfTheFont)->Unit(benchmark::kMillisecond);

void BareGlyphBitmaps(benchmark::State& state)
{
  const std::vector<uint8_t>& bytes = Liberation();
  stbtt_fontinfo info;
  stbtt_InitFont(&info, bytes.data(), 0);
  float scale = stbtt_ScaleForPixelHeight(&info, 64.0f);
  for (auto _ : state)
  {
    for (int code = 0; code < info.numGlyphs; code++)
    {
      int glyph = stbtt_FindGlyphIndex(&info, code);
      if (!glyph)
        continue;
      int w = 0, h = 0, x = 0, y = 0;
      unsigned char* bitmap = stbtt_GetGlyphBitmap(&info, scale, scale, glyph, &w, &h, &x, &y);
      benchmark::DoNotOptimize(bitmap);
      stbtt_FreeBitmap(bitmap, nullptr);
    }
  }
}
BENCHMARK(BareGlyphBitmaps)->Unit(benchmark::kMillisecond);

void LoadFont(benchmark::State& state)
{
  const std::vector<uint8_t>& bytes = Liberation();
  for (auto _ : state)
  {
    GRPFONT font;
    benchmark::DoNotOptimize(font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
  }
}
BENCHMARK(LoadFont)->Unit(benchmark::kMillisecond);

void ReadBareShapes(const std::vector<uint8_t>& bytes)
{
  stbtt_fontinfo info;
  stbtt_InitFont(&info, bytes.data(), 0);
  for (int glyph = 0; glyph < info.numGlyphs; glyph++)
  {
    stbtt_vertex* vertices = nullptr;
    benchmark::DoNotOptimize(stbtt_GetGlyphShape(&info, glyph, &vertices));
    stbtt_FreeShape(&info, vertices);
  }
}

void BareGlyphShapes(benchmark::State& state)
{
  const std::vector<uint8_t>& bytes = Liberation();
  for (auto _ : state)
    ReadBareShapes(bytes);
}
BENCHMARK(BareGlyphShapes)->Unit(benchmark::kMillisecond);

double Seconds(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The font's work (with its freeing) and the bare glyph shapes in turn, so
// that the load of a shared machine falls on both alike; "ratio" is the
// font's time over stb_truetype's.
template <typename FONTWORK>
void AgainstBareShapes(benchmark::State& state, FONTWORK work)
{
  const std::vector<uint8_t>& bytes = Liberation();
  double font = 0.0, bare = 0.0;
  for (auto _ : state)
  {
    auto start = std::chrono::steady_clock::now();
    {
      GRPFONT loaded;
      work(loaded, bytes);
    }
    font += Seconds(start);
    start = std::chrono::steady_clock::now();
    ReadBareShapes(bytes);
    bare += Seconds(start);
  }
  const double n = state.iterations() ? (double)state.iterations() : 1.0;
  state.counters["font_ms"] = font * 1000.0 / n;
  state.counters["bare_ms"] = bare * 1000.0 / n;
  state.counters["ratio"] = bare > 0.0 ? font / bare : 0.0;
}

void LoadFontAgainstBareShapes(benchmark::State& state)
{
  AgainstBareShapes(state, [](GRPFONT& font, const std::vector<uint8_t>& bytes) {
    benchmark::DoNotOptimize(font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
  });
}
BENCHMARK(LoadFontAgainstBareShapes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The load, then every glyph's outline asked for, as first uses make them.
void LoadFontAndEveryOutlineAgainstBareShapes(benchmark::State& state)
{
  AgainstBareShapes(state, [](GRPFONT& font, const std::vector<uint8_t>& bytes) {
    benchmark::DoNotOptimize(font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
    benchmark::DoNotOptimize(font.GetShapes().data());
  });
}
BENCHMARK(LoadFontAndEveryOutlineAgainstBareShapes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One side: a box of the scene with glyphs glyphs, rebuilt untimed, then
// deleted, timed; the scene's teardown (its glyph nodes) is not timed.
auto DeleteBox(int glyphs)
{
  return [glyphs](BENCHPAIR::LAP& lap) {
    static GRPFONT* font = nullptr;
    if (!font)
    {
      MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
      font = new GRPFONT();
      font->LoadBytes(Liberation().data(), Liberation().size(), u"arial.ttf");
    }
    GRPSCENE scene;
    GRPTEXTBOX* box = font->CreateTextBoxInScene(&scene, u"", 0);
    std::u16string text;
    for (int i = 0; i < glyphs; i++)
      text += (char16_t)(u'A' + i % 26);
    box->GetText()->Set(text.c_str());
    const bool built = box->Rebuild(false) && box->GetElements()->size == (uint32_t)glyphs;
    lap.Restart();
    delete box;
    lap.Stop();
    return built;
  };
}

void TextBoxDeleteTenTimesAsMany(benchmark::State& state)
{
  BENCHPAIR::Run(state, DeleteBox(10000), DeleteBox(1000));
}
BENCHMARK(TextBoxDeleteTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);
} // namespace
