// Ear clipping against GLU's tessellator on the same outlines: the printable
// ASCII glyphs of Liberation Sans flattened at 3 steps (the space has none),
// a 500-point circle with a 250-point hole, and combs and spiral bands of 256
// to 4,096 corners (range(1); range(0) 0 comb, 1 spiral). The ear clipper meshes the
// contours bridged beforehand (as the builder's callers hand them over); GLU
// gets the flattened contours with their holes and fills them by the odd rule.
#include <cmath>
#include <map>
#include <utility> // pair
#include <vector>

#include <benchmark/benchmark.h>

#include "geometry/grpobjectbuilder.h"
#include "geometry/grpobjectbuilderalgorithmtriangulizationear.h"
#include "geometry/grpshape.h"
#include "graphics/grpmesh.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "platform/moprafactory.h"
#include "tests/geometry/outlinehelpers.h"
#include "tests/geometry/outlineoracle.h"

namespace
{
struct OUTLINES
{
  std::vector<GRPSHAPE*> bridged;                            // one per glyph
  std::vector<std::vector<OUTLINEORACLE::RING>> flattened;   // the same, unbridged
};

void Add(OUTLINES& set, GRPSHAPE* flat)
{
  set.flattened.push_back(OUTLINEORACLE::RingsOf(flat));
  set.bridged.push_back(GRPOBJECTBUILDER::GetInstance()->MergeHoles(flat));
  delete flat;
}

OUTLINES& Glyphs()
{
  static OUTLINES set;
  if (!set.bridged.empty())
    return set;
  static std::vector<unsigned char> bytes =
      OUTLINEORACLE::ReadFile("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
  stbtt_fontinfo font;
  if (bytes.empty() || !stbtt_InitFont(&font, bytes.data(), 0))
    return set;
  for (int c = 32; c < 127; c++)
  {
    GRPSHAPE* glyph = OUTLINEORACLE::GlyphShape(&font, c);
    Add(set, GRPOBJECTBUILDER::GetInstance()->FlattenShape(glyph, 3));
    delete glyph;
  }
  return set;
}

GRPSPLINE* Circle(int points, double radius, bool clockwise)
{
  GRPSPLINE* contour = new GRPSPLINE();
  for (int i = 0; i <= points; i++)
  {
    double a = (clockwise ? -2 : 2) * M_PI * (i % points) / points;
    contour->AddPoint2D(GRPANCHORPOINT_LINE, (float)(radius * cos(a)), (float)(radius * sin(a)));
  }
  return contour;
}

OUTLINES& Ring()
{
  static OUTLINES set;
  if (set.bridged.empty())
  {
    GRPSHAPE* shape = new GRPSHAPE();
    shape->AddSpline(Circle(500, 100, true));
    shape->AddSpline(Circle(250, 40, false));
    Add(set, shape);
  }
  return set;
}

// A comb (kind 0) or a spiral band (kind 1) of about the corners, clockwise.
OUTLINES& Concave(int kind, int corners)
{
  static std::map<std::pair<int, int>, OUTLINES> sets;
  OUTLINES& set = sets[{kind, corners}];
  if (set.bridged.empty())
  {
    std::vector<float> xy = kind == 0 ? Comb((corners - 2) / 4) : Spiral(8, corners / 16);
    GRPSHAPE* shape = new GRPSHAPE();
    shape->AddSpline(MakeContour(Clockwise(xy)));
    Add(set, shape);
  }
  return set;
}

void EarClip(benchmark::State& state, OUTLINES& set)
{
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(GRPOBJECTBUILDER::GetInstance());
  int64_t faces = 0;
  for (auto _ : state)
  {
    for (GRPSHAPE* shape : set.bridged)
    {
      for (uint32_t i = 0; i < shape->size; i++)
      {
        GRPSHAPE single;
        single.AddSpline(shape->data[i]);
        GRPMESH* mesh = ear.Build(&single);
        faces += mesh ? mesh->GetFaces()->size : 0;
        delete mesh;
        single.size = 0; // the contour stays the set's
      }
    }
  }
  state.counters["faces"] = benchmark::Counter((double)faces, benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(faces);
}

void Glu(benchmark::State& state, OUTLINES& set)
{
  int64_t faces = 0;
  for (auto _ : state)
    for (const std::vector<OUTLINEORACLE::RING>& rings : set.flattened)
      faces += (int64_t)OUTLINEORACLE::GluTriangles(rings).size();
  state.counters["faces"] = benchmark::Counter((double)faces, benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(faces);
}

void BM_EarClipGlyphs(benchmark::State& state) { EarClip(state, Glyphs()); }
void BM_GluGlyphs(benchmark::State& state) { Glu(state, Glyphs()); }
void BM_EarClipRingWithHole(benchmark::State& state) { EarClip(state, Ring()); }
void BM_GluRingWithHole(benchmark::State& state) { Glu(state, Ring()); }
void BM_EarClipConcave(benchmark::State& state) { EarClip(state, Concave((int)state.range(0), (int)state.range(1))); }
void BM_GluConcave(benchmark::State& state) { Glu(state, Concave((int)state.range(0), (int)state.range(1))); }
} // namespace

BENCHMARK(BM_EarClipGlyphs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GluGlyphs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EarClipRingWithHole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GluRingWithHole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EarClipConcave)
  ->ArgsProduct({{0, 1}, {256, 1024, 4096}})
  ->ArgNames({"kind", "corners"})
  ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GluConcave)
  ->ArgsProduct({{0, 1}, {256, 1024, 4096}})
  ->ArgNames({"kind", "corners"})
  ->Unit(benchmark::kMicrosecond);
