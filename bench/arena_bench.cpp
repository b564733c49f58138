// One playing frame of the game at 640 x 480: UpdateGameFrame (spawn pace,
// the heroine, every soldier, bullet hits, camera, drawing the scenes) and
// glFinish. First the empty arena (grid, heroine firing), then the same with
// 50 soldiers of strength 1 around her, half within reach of their axes and
// swinging, half walking in. She fires along +x, where no soldier stands,
// so the soldiers stay alive while the collider tests every one of them.
// Every run of a benchmark starts a new round with the soldiers where they
// were first put.
#include <chrono>
#include <cmath>
#include <cstdlib> // srand
#include <string>

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include "bench/benchworld.h"

#include "entity/mopraanimationplayer.h"
#include "entity/mopracamera.h"
#include "entity/mopramaterial.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"
#include "entity/mopratexturecache.h"
#include "game/gameworld.h"
#include "game/nivragame.h"
#include "game/player.h"
#include "graphics/grpprofiler.h"
#include "graphics/mopraprogramlibrary.h"
#include "tests/game/gamerig.h"

namespace
{
const int WIDTH = 640;
const int HEIGHT = 480;
const int SOLDIERS = 50;
// Milliseconds each frame is told it took.
const int FRAME_MS = 16;

class BENCHGAME : public NIVRAGAME
{
public:
  TESTDEVICE keys;
  TESTDEVICE pointer;

  explicit BENCHGAME(GRPSCREEN* window)
  {
    keyboard = &keys;
    mouse = &pointer;
    screen = window;
    lastFrameTime = FRAME_MS;
  }
};

struct WORLD
{
  BENCHGAME* game = nullptr;
  double emptyMs = 0.0;
};
WORLD world;

// The cursor place whose ground point lies furthest along +x.
void AimAlongX(BENCHGAME* game)
{
  MOPRA::CAMERA* camera = game->GetScene(0)->GetCameras()->data[0];
  float best = 0.0f;
  for (int y = 8; y < HEIGHT; y += 16)
    for (int x = 8; x < WIDTH; x += 16)
    {
      GRPVECTOR ground = PLAYER::GetGroundPoint(camera, (float)x, (float)y, game->GetGroundPlane());
      if (std::fabs(ground.z) < 0.5f && ground.x > best && ground.x < 30.0f)
      {
        best = ground.x;
        game->pointer.SetCursor((float)x, (float)y);
      }
    }
  game->pointer.Set(INPBUTTON::MOUSE_LEFT_BUTTON, INPBUTTON_STATE_HELD);
}

bool Build(BENCHWORLD& bench)
{
  MOPRA::PROGRAMLIBRARY::RegisterBuiltInPrograms();
  MOPRA::TEXTURECACHE::GetInstance();
  MOPRA::TEXTURECACHE::SetGraphicsRoot(std::string(MOPRA_RESOURCES) + "/graphics/");
  world.game = new BENCHGAME(bench.GetScreen());
  return world.game->OnStart() && world.game->LoadAssets();
}

BENCHWORLD bench(WIDTH, HEIGHT, Build, "no GL context or no game data");

void Frame(BENCHGAME* game)
{
  // She neither dies nor runs dry, and no soldier joins during the run.
  PLAYER::Get().life = 100.0f;
  PLAYER::Get().ammo = 100.0f;
  GAMEWORLD::Get().spawnPace = SPAWNPACE();
  GRPPROFILER::frame.Reset();
  bench.Frame([game] { game->UpdateGameFrame(); });
}

// A new round as every run starts it: the round's camera and clock, ten
// frames with the button up, then the heroine firing along +x.
void NewRound(BENCHGAME* game)
{
  game->pointer.Set(INPBUTTON::MOUSE_LEFT_BUTTON, INPBUTTON_STATE_UP);
  game->StartRound();
  for (int i = 0; i < 10; i++)
    Frame(game);
  AimAlongX(game);
}

// The arena for a run of a benchmark, the same for every run; false with the
// benchmark skipped when there is none.
bool UseArena(benchmark::State& state)
{
  if (!bench.Use(state))
    return false;
  NewRound(world.game);
  return true;
}

// The soldiers, made once, put where every run starts them: on the half
// circle away from +x, even ones within reach (2 units), odd ones 6 to 12
// units out, new, with no animation begun, and the same random draws for
// their pace. False with the benchmark skipped when there are none.
bool PlaceSoldiers(benchmark::State& state, BENCHGAME* game)
{
  std::vector<ENEMY>& enemies = GAMEWORLD::Get().enemies;
  if (enemies.empty())
    for (int i = 0; i < SOLDIERS; i++)
      game->SpawnEnemy(1);
  GRPVECTOR heroine = PLAYER::Get().GetPosition();
  for (size_t i = 0; i < enemies.size(); i++)
  {
    ENEMY& enemy = enemies[i];
    enemy.state = ENEMY_STATE_NEW;
    enemy.swingArmed = false;
    if (!enemy.object)
      continue;
    float angle = 0.6f + 5.0f * (float)i / SOLDIERS;
    float distance = i % 2 ? 6.0f + (float)(i % 7) : 2.0f;
    MOPRA::NODE* root = enemy.object->GetRootNode();
    root->SetPosition(heroine.x + std::cos(angle) * distance, 0.4f, heroine.z + std::sin(angle) * distance);
    root->SetRotation(0.0f, 0.0f, 0.0f);
    MOPRA::ANIMATION::PLAYER* player = enemy.object->GetPlayer();
    player->SetAnimations(player->GetAnimations());
  }
  srand(1);
  if (!enemies.empty())
    return true;
  state.SkipWithError("no soldiers");
  return false;
}

// The soldiers' counters at the end of a run: "attacking" swinging or about
// to, which reads 0 when the last frame falls between the swings of the
// soldiers in reach (they swing in step, timed by the scene's clock), and
// "in_reach" closer to the heroine than an axe reaches.
void CountSoldiers(benchmark::State& state)
{
  int attacking = 0, inReach = 0;
  GRPVECTOR heroine = PLAYER::Get().GetPosition();
  for (const ENEMY& enemy : GAMEWORLD::Get().enemies)
  {
    attacking += enemy.state == ENEMY_STATE_ATTACK || enemy.state == ENEMY_STATE_CLOSE;
    if (!enemy.object)
      continue;
    GRPVECTOR to = heroine - enemy.object->GetRootNode()->GetWorldPosition();
    to.w = 0.0f;
    inReach += to.GetLength() < ENEMY::REACH;
  }
  state.counters["attacking"] = attacking;
  state.counters["in_reach"] = inReach;
}

double Measure(benchmark::State& state, BENCHGAME* game)
{
  double seconds = 0.0;
  for (auto _ : state)
  {
    auto start = std::chrono::steady_clock::now();
    Frame(game);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double ms = state.iterations() ? seconds * 1000.0 / (double)state.iterations() : 0.0;
  state.counters["ms_per_frame"] = ms;
  // What the last frame asked of GL.
  state.counters["draws"] = GRPPROFILER::frame.drawCalls;
  state.counters["triangles"] = GRPPROFILER::frame.triangles;
  state.counters["state_changes"] = GRPPROFILER::frame.stateChanges;
  state.counters["program_switches"] = GRPPROFILER::frame.programSwitches;
  state.counters["covered"] = bench.GetCoveredPixels();
  return ms;
}

void EmptyArena(benchmark::State& state)
{
  if (!UseArena(state))
    return;
  world.emptyMs = Measure(state, world.game);
}

void FiftySoldiers(benchmark::State& state)
{
  if (!UseArena(state) || !PlaceSoldiers(state, world.game))
    return;
  double ms = Measure(state, world.game);
  state.counters["soldiers"] = (double)GAMEWORLD::Get().enemies.size();
  CountSoldiers(state);
  if (world.emptyMs > 0.0)
    state.counters["ratio_to_empty"] = ms / world.emptyMs;
}

// Where the time goes: the game's own step (spawn pace, the heroine and the
// 50 soldiers' rules) without updating or drawing any scene.
void FiftySoldiersRulesOnly(benchmark::State& state)
{
  if (!UseArena(state) || !PlaceSoldiers(state, world.game))
    return;
  double seconds = 0.0;
  for (auto _ : state)
  {
    PLAYER::Get().life = 100.0f;
    // As in Frame: the pace is stepped, but no soldier joins.
    GAMEWORLD::Get().spawnPace = SPAWNPACE();
    auto start = std::chrono::steady_clock::now();
    world.game->Tick((float)FRAME_MS);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ms_per_frame"] = seconds * 1000.0 / (double)state.iterations();
  CountSoldiers(state);
}

// The arena's objects brought up to date (animations, node matrices, skin
// palettes) without drawing.
void FiftySoldiersObjectUpdates(benchmark::State& state)
{
  if (!UseArena(state) || !PlaceSoldiers(state, world.game))
    return;
  // Frames enough for the near soldiers to swing and the far ones to walk:
  // animations play.
  for (int i = 0; i < 4; i++)
    Frame(world.game);
  KVECTOR<MOPRA::OBJECT*>* objects = world.game->GetScene(0)->GetObjects();
  double seconds = 0.0;
  for (auto _ : state)
  {
    auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < objects->size; i++)
      objects->data[i]->Update();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ms_per_frame"] = seconds * 1000.0 / (double)state.iterations();
  CountSoldiers(state);
}
} // namespace

BENCHMARK(EmptyArena)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(FiftySoldiers)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(FiftySoldiersRulesOnly)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(FiftySoldiersObjectUpdates)->Unit(benchmark::kMillisecond)->Iterations(300);
