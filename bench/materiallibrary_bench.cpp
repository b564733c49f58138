// The material library's look-ups after materials are renamed in place
// (through the name GetName gives, which the library never copies): N
// materials, each renamed and then looked up by its old name, ten times
// the materials in turn with the fewer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/benchpair.h"
#include "bench/coldcaches.h"
#include "foundation/klogsink.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "platform/moprafactory.h"

namespace
{
std::u16string Wide(const std::string& text)
{
  return std::u16string(text.begin(), text.end());
}

// N materials m0.., then for each: renamed in place to rK, its old name
// looked up (timed); false unless no look-up finds one.
bool RenameInPlaceOnce(BENCHPAIR::LAP& lap, int count)
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  std::vector<GRPMATERIAL*> made;
  std::vector<std::u16string> olds, news;
  for (int k = 0; k < count; k++)
  {
    olds.push_back(Wide("m" + std::to_string(k)));
    news.push_back(Wide("r" + std::to_string(k)));
    made.push_back(library->CreateMaterial(olds.back().c_str()));
  }
  // Both sides start from memory: the fewer materials would still be in
  // the caches.
  ColdCaches();
  lap.Restart();
  int lost = 0;
  for (int k = 0; k < count; k++)
  {
    made[k]->GetName()->Set(news[k].c_str());
    lost += library->FindMaterial(olds[k].c_str()) != nullptr;
  }
  lap.Stop();
  const bool found = library->FindMaterial(news[count - 1].c_str()) == made[count - 1];
  GRPMATERIALLIBRARY::DelInstance();
  return lost == 0 && found;
}
} // namespace

static void MaterialLibraryRenameInPlaceTenTimesAsMany(benchmark::State& state)
{
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  auto side = [](int count) { return [count](BENCHPAIR::LAP& lap) { return RenameInPlaceOnce(lap, count); }; };
  BENCHPAIR::Run(state, side(10000), side(1000));
}
BENCHMARK(MaterialLibraryRenameInPlaceTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);
