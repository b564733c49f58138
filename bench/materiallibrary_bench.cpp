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
#include "graphics/grptexture.h"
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

namespace
{
const int LAYER_ROUNDS = 20;

// N materials of two layers; each round sets every material's diffuse
// layer to the other of two textures (the listing each texture keeps of
// the layers that hold it follows). Timed: the rounds.
bool SetLayersOnce(BENCHPAIR::LAP& lap, int count)
{
  GRPTEXTURE red, green;
  std::vector<GRPMATERIAL*> made;
  for (int k = 0; k < count; k++)
  {
    made.push_back(new GRPMATERIAL());
    made.back()->AddLayer(GRPMATERIAL_LAYER_NORMAL, &green);
    made.back()->AddLayer(GRPMATERIAL_LAYER_DIFFUSE, &red);
  }
  ColdCaches();
  lap.Restart();
  for (int round = 0; round < LAYER_ROUNDS; round++)
    for (GRPMATERIAL* material : made)
      material->SetLayer(GRPMATERIAL_LAYER_DIFFUSE, round % 2 ? &red : &green);
  lap.Stop();
  const bool set = made.back()->GetLayer(GRPMATERIAL_LAYER_DIFFUSE) == &red;
  for (GRPMATERIAL* material : made)
    delete material;
  return set;
}

// The same rounds as plain assignments into layer lists of the same shape
// (the layer found by its type, its texture pointer written).
bool AssignLayersOnce(BENCHPAIR::LAP& lap, int count)
{
  GRPTEXTURE red, green;
  std::vector<KVECTOR<unsigned>> types(count);
  std::vector<KVECTOR<GRPTEXTURE*>> textures(count);
  for (int k = 0; k < count; k++)
  {
    types[k].AddWith(GRPMATERIAL_LAYER_NORMAL, textures[k], &green);
    types[k].AddWith(GRPMATERIAL_LAYER_DIFFUSE, textures[k], &red);
  }
  ColdCaches();
  lap.Restart();
  for (int round = 0; round < LAYER_ROUNDS; round++)
    for (int k = 0; k < count; k++)
    {
      const int at = types[k].Find(GRPMATERIAL_LAYER_DIFFUSE);
      textures[k].data[at] = round % 2 ? &red : &green;
      benchmark::DoNotOptimize(textures[k].data);
    }
  lap.Stop();
  return textures[count - 1].data[1] == &red;
}

// N materials listing one texture, deleted first to last (timed).
bool FreeListingOnce(BENCHPAIR::LAP& lap, int count)
{
  GRPTEXTURE shared;
  std::vector<GRPMATERIAL*> made;
  for (int k = 0; k < count; k++)
  {
    made.push_back(new GRPMATERIAL());
    made.back()->AddLayer(GRPMATERIAL_LAYER_DIFFUSE, &shared);
  }
  ColdCaches();
  lap.Restart();
  for (GRPMATERIAL* material : made)
    delete material;
  lap.Stop();
  return true;
}
} // namespace

// A material's own layer changes against plain assignments of the pointer.
static void MaterialSetLayerAgainstPlainAssignment(benchmark::State& state)
{
  BENCHPAIR::Run(state, [](BENCHPAIR::LAP& lap) { return SetLayersOnce(lap, 10000); },
                 [](BENCHPAIR::LAP& lap) { return AssignLayersOnce(lap, 10000); });
}
BENCHMARK(MaterialSetLayerAgainstPlainAssignment)->Unit(benchmark::kMillisecond)->Iterations(31);

static void MaterialSetLayerTenTimesAsMany(benchmark::State& state)
{
  auto side = [](int count) { return [count](BENCHPAIR::LAP& lap) { return SetLayersOnce(lap, count); }; };
  BENCHPAIR::Run(state, side(10000), side(1000));
}
BENCHMARK(MaterialSetLayerTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// Materials that list one texture freed: linear in their count.
static void MaterialsOfOneTextureFreedTenTimesAsMany(benchmark::State& state)
{
  auto side = [](int count) { return [count](BENCHPAIR::LAP& lap) { return FreeListingOnce(lap, count); }; };
  BENCHPAIR::Run(state, side(10000), side(1000));
}
BENCHMARK(MaterialsOfOneTextureFreedTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);
