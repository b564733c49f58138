// The three FBX readers (the entity reader MOPRA::MODEL, GRPMODELFBX and
// GRPFILE3DFBX) on the generated animation file of 2,752 frames (about
// 5.6 MB of text, 90 curves keyed on every frame), each against the same
// file cut to an eighth of the frames, the two loads alternating in one
// run. Loading that grows linearly with the keys gives a ratio near 8; key
// vectors that grow by a fixed step give a ratio near 64. The files are
// left in the temporary folder ("mopra_fbxanimation_bench/graphics"), so
// that the fuzz targets can be run on them.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "bench/fbxbenchanimation.h"
#include "entity/mopramodel.h"
#include "entity/mopratexturecache.h"
#include "foundation/klogsink.h"
#include "geometry/grpanimationcontrol.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobject.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "images/mopraimagecache.h"
#include "import/grpfile3dfbx.h"
#include "import/grpmodelfbx.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "tests/entity/modelfiles.h"

namespace
{
const int SHORT_FRAMES = FBXBENCHANIMATION::FRAMES / 8;

struct TEXTS
{
  std::string full;
  std::string cut;
};

const TEXTS& Texts()
{
  static TEXTS texts;
  if (!texts.full.empty())
    return texts;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mopra_fbxanimation_bench";
  FBXBENCHANIMATION::Write(folder, FBXBENCHANIMATION::FRAMES);
  FBXBENCHANIMATION::Write(folder, SHORT_FRAMES);
  texts.full = FBXBENCHANIMATION::Generate(FBXBENCHANIMATION::FRAMES);
  texts.cut = FBXBENCHANIMATION::Generate(SHORT_FRAMES);
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  KLOGSINK::SetWriter([](const char*, int, const char*) {});
  return texts;
}

// The entity reader as a whole model (mode 3), then its registries emptied.
bool LoadEntity(std::string_view text)
{
  MOPRA::MODEL reader;
  reader.SetFileName("anim.fbx");
  reader.SetReadMode(3);
  reader.CreateRootNode(0);
  bool read = reader.ParseDocument(text, "anim") != nullptr;
  MODELFILES::DeleteLoaded();
  MOPRA::TEXTURECACHE::DelInstance();
  MOPRA::IMAGECACHE::DelInstance();
  return read;
}

// A classic reader into an object of its own, deleted afterwards.
template <class READER>
bool LoadClassic(std::string_view text)
{
  GRPOBJECT* object = new GRPOBJECT();
  bool read;
  {
    READER reader;
    reader.SetObject(object);
    read = reader.LoadText(text, u"anim.fbx") != nullptr;
  }
  delete object;
  GRPMATERIALLIBRARY::DelInstance();
  return read;
}

double Seconds(bool (*load)(std::string_view), const std::string& text, bool* read)
{
  const auto start = std::chrono::steady_clock::now();
  *read = load(text) && *read;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Alternate(benchmark::State& state, bool (*load)(std::string_view))
{
  const TEXTS& texts = Texts();
  double full = 0.0, cut = 0.0;
  bool read = true;
  for (auto _ : state)
  {
    full += Seconds(load, texts.full, &read);
    cut += Seconds(load, texts.cut, &read);
  }
  if (!read)
    state.SkipWithError("file not read");
  const double n = state.iterations() ? (double)state.iterations() : 1.0;
  state.counters["full_ms"] = full * 1000.0 / n;
  state.counters["eighth_ms"] = cut * 1000.0 / n;
  state.counters["ratio"] = cut > 0.0 ? full / cut : 0.0;
}

void EntityReader(benchmark::State& state)
{
  Alternate(state, LoadEntity);
}

void ModelFbx(benchmark::State& state)
{
  Alternate(state, LoadClassic<GRPMODELFBX>);
}

void File3dFbx(benchmark::State& state)
{
  Alternate(state, LoadClassic<GRPFILE3DFBX>);
}
} // namespace

BENCHMARK(EntityReader)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(ModelFbx)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(File3dFbx)->Unit(benchmark::kMillisecond)->MinTime(3.0);
