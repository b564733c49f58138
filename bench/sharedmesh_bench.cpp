// Deleting elements that share one mesh: the owner of the mesh first (its
// mesh handed on to a sharer), then every sharer in the order it shared,
// or in the reverse order; n sharers in turn with n / 10. Only the
// deletions are timed: a mesh that moves on in time linear in the sharers
// left gives a ratio near 10, one handed on at each deletion near 100.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/benchpair.h"
#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

namespace
{
auto OwnerFirst(int sharers, bool reverse)
{
  return [sharers, reverse](BENCHPAIR::LAP& lap) {
    MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
    GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
    GRPELEMENT* owner = factory->CreateElement();
    GRPMESH* mesh = factory->CreateMesh();
    owner->SetMesh(mesh);
    std::vector<GRPELEMENT*> order;
    bool shared = true;
    for (int i = 0; i < sharers && shared; i++)
    {
      order.push_back(factory->CreateElement());
      shared = order.back()->ShareMesh(owner);
    }
    if (reverse)
      std::reverse(order.begin(), order.end());
    const bool read = shared && order.back()->GetMesh() == mesh;
    lap.Restart();
    delete owner;
    for (GRPELEMENT* element : order)
      delete element;
    lap.Stop();
    return read;
  };
}
} // namespace

// 10,000 sharers against 1,000, deleted in the order they shared.
static void SharedMeshOwnerFirstTenTimesAsMany(benchmark::State& state)
{
  BENCHPAIR::Run(state, OwnerFirst(10000, false), OwnerFirst(1000, false));
}
BENCHMARK(SharedMeshOwnerFirstTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// The same, the sharers deleted from the last.
static void SharedMeshOwnerFirstReverseTenTimesAsMany(benchmark::State& state)
{
  BENCHPAIR::Run(state, OwnerFirst(10000, true), OwnerFirst(1000, true));
}
BENCHMARK(SharedMeshOwnerFirstReverseTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);
