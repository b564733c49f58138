// A classic scene's cameras and lights taken out, 10,000 -> 1,000 of each
// (setup not timed; no GL): one object that brings them all added and then
// deleted by the user (the scene hears each of its members go), the same
// object deleted in no scene (what its members cost alone as they outgrow
// the caches), the members added alone and each deleted by the user in
// turn, or the scene deleted whole; beside them the add of that object
// alone, the same object added again while the scene holds it, and a scene
// of as many passes deleted.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/benchpair.h"
#include "graphics/grpcamera.h"
#include "graphics/grplight.h"
#include "graphics/grpobject.h"
#include "graphics/grpscene.h"

namespace
{
enum MEMBERSOUT
{
  OBJECTDELETED,
  OBJECTALONE,
  EACHDELETED,
  SCENEDELETED,
  OBJECTADDED,
  // The object the scene holds added again.
  OBJECTREADDED,
  // A scene of as many passes deleted (with one camera and no light).
  PASSESDELETED
};

// What the user does that a side times, in a function of its own, so that
// an instruction count (callgrind --toggle-collect='*UsersCall*') takes
// that call alone.
[[gnu::noinline]] void UsersCall(MEMBERSOUT way, GRPSCENE* scene, GRPOBJECT* object,
                                 const std::vector<GRPCAMERA*>& members)
{
  if (way == OBJECTDELETED || way == OBJECTALONE)
    delete object;
  else if (way == EACHDELETED)
    for (GRPCAMERA* member : members)
      delete member;
  else if (way == SCENEDELETED || way == PASSESDELETED)
    delete scene;
  else if (way == OBJECTREADDED)
    scene->AddObject(object);
}

bool MembersOutOnce(BENCHPAIR::LAP& lap, MEMBERSOUT way, int count)
{
  GRPSCENE* scene = new GRPSCENE();
  scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA);
  GRPOBJECT* object = new GRPOBJECT();
  std::vector<GRPCAMERA*> members;
  for (int i = 0; i < count && way == PASSESDELETED; i++)
    scene->CreatePass("main", i, true);
  for (int i = 0; i < count && way != PASSESDELETED; i++)
  {
    members.push_back(way == EACHDELETED ? scene->CreateCamera() : object->CreateCamera());
    members.push_back(way == EACHDELETED ? scene->CreateLight() : object->CreateLight());
  }
  lap.Restart();
  const bool added = way != EACHDELETED && way != OBJECTALONE;
  if (added)
    scene->AddObject(object);
  if (way != OBJECTADDED)
    lap.Restart();
  // Beside the default camera, each camera and light listed once.
  const uint32_t listed = way == PASSESDELETED || way == OBJECTALONE ? 0u : (uint32_t)count;
  bool whole = scene->GetCameras()->size == listed + 1 && scene->GetLights()->size == listed;
  UsersCall(way, scene, object, members);
  lap.Stop();
  if (way != SCENEDELETED && way != PASSESDELETED)
  {
    const bool held = way == OBJECTADDED || way == OBJECTREADDED;
    whole = whole && scene->GetCameras()->size == (held ? (uint32_t)count + 1 : 1u);
    delete scene;
  }
  // A scene deletes the objects it holds.
  if (way == EACHDELETED)
    delete object;
  return whole;
}

void CamerasAndLightsTenTimesAsMany(benchmark::State& state, MEMBERSOUT way)
{
  auto side = [way](int count)
  { return [way, count](BENCHPAIR::LAP& lap) { return MembersOutOnce(lap, way, count); }; };
  BENCHPAIR::Run(state, side(10000), side(1000));
}

// One side of the given size alone, for an instruction count at each size.
void CamerasAndLightsAlone(benchmark::State& state, MEMBERSOUT way)
{
  const int count = (int)state.range(0);
  BENCHPAIR::RunAlone(state, [way, count] {
    BENCHPAIR::LAP lap;
    return MembersOutOnce(lap, way, count);
  });
}
} // namespace

BENCHMARK_CAPTURE(CamerasAndLightsTenTimesAsMany, ObjectDeleted, OBJECTDELETED)
  ->Unit(benchmark::kMillisecond)
  ->Iterations(11);
BENCHMARK_CAPTURE(CamerasAndLightsTenTimesAsMany, ObjectAlone, OBJECTALONE)
  ->Unit(benchmark::kMillisecond)
  ->Iterations(11);
BENCHMARK_CAPTURE(CamerasAndLightsTenTimesAsMany, EachDeleted, EACHDELETED)
  ->Unit(benchmark::kMillisecond)
  ->Iterations(11);
BENCHMARK_CAPTURE(CamerasAndLightsTenTimesAsMany, SceneDeleted, SCENEDELETED)
  ->Unit(benchmark::kMillisecond)
  ->Iterations(11);
BENCHMARK_CAPTURE(CamerasAndLightsTenTimesAsMany, PassesDeleted, PASSESDELETED)
  ->Unit(benchmark::kMillisecond)
  ->Iterations(11);
BENCHMARK_CAPTURE(CamerasAndLightsTenTimesAsMany, ObjectAdded, OBJECTADDED)
  ->Unit(benchmark::kMillisecond)
  ->Iterations(31);
BENCHMARK_CAPTURE(CamerasAndLightsTenTimesAsMany, ObjectAddedAgain, OBJECTREADDED)
  ->Unit(benchmark::kMillisecond)
  ->Iterations(31);
BENCHMARK_CAPTURE(CamerasAndLightsAlone, EachDeleted, EACHDELETED)
  ->Arg(100)->Arg(1000)->Arg(10000)
  ->Unit(benchmark::kMillisecond)
  ->Iterations(1);
BENCHMARK_CAPTURE(CamerasAndLightsAlone, ObjectAddedAgain, OBJECTREADDED)
  ->Arg(1000)->Arg(10000)
  ->Unit(benchmark::kMillisecond)
  ->Iterations(1);
BENCHMARK_CAPTURE(CamerasAndLightsAlone, PassesDeleted, PASSESDELETED)
  ->Arg(100)->Arg(1000)->Arg(10000)
  ->Unit(benchmark::kMillisecond)
  ->Iterations(1);
