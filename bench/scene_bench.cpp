// One scene of 50 figures at 640 x 480, one MOPRA::SCENE::Update plus
// glFinish per frame. Each figure is a cylinder whose records are weighted
// to four bone nodes in a chain that bends every frame; drawn with "skin"
// (the skin's palette computed and uploaded per figure) against the same
// scene with the same meshes drawn unskinned with "light". The skinned run
// reports its ratio to the unskinned one of the same run.
#include <chrono>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/benchworld.h"

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"
#include "entity/moprascreensize.h"
#include "entity/mopraskin.h"
#include "foundation/grpmatrix.h"
#include "graphics/mopraprogramlibrary.h"

namespace
{
const int WIDTH = 640;
const int HEIGHT = 480;
const int FIGURES = 50;
const int BONES = 4;
const int COLUMNS = 10;

struct FIGURE
{
  MOPRA::OBJECT* object = nullptr;
  MOPRA::ENTITY* part = nullptr;
  MOPRA::NODE* bones[BONES] = {};
  MOPRA::SKIN skin;
};

struct WORLD
{
  MOPRA::SCENE* scene = nullptr;
  std::vector<FIGURE*> figures;
  float angle = 0.0f;
  double unskinnedMs = 0.0;
};
WORLD world;

// Rest height of bone i in the mesh (the cylinder spans y -1..1).
float BoneHeight(int i)
{
  return -1.0f + 2.0f * (float)i / (float)(BONES - 1);
}

// The cylinder with every record weighted to the two bones around its height.
MOPRA::MESH* WeightedCylinder()
{
  MOPRA::MESH* cylinder = MOPRA::MESH::CreateCylinder(24, 16, 0.0f);
  const int count = cylinder->GetVertexCount();
  std::vector<float> records(cylinder->GetVertices(), cylinder->GetVertices() + count * MOPRA::MESH::VERTEX_FLOATS);
  for (int v = 0; v < count; v++)
  {
    float* r = &records[(size_t)v * MOPRA::MESH::VERTEX_FLOATS];
    const float t = std::fmin(std::fmax((r[1] + 1.0f) / 2.0f * (BONES - 1), 0.0f), (float)(BONES - 1) - 1e-4f);
    const int low = (int)t;
    const float f = t - (float)low;
    const float bones[4] = {(float)low, (float)(low + 1), 0, 0};
    const float weights[4] = {1.0f - f, f, 0, 0};
    for (int k = 0; k < 4; k++)
    {
      r[14 + k] = bones[k];
      r[18 + k] = weights[k];
    }
  }
  MOPRA::MESH* mesh = MOPRA::MESH::Create();
  mesh->SetData(records.data(), (int64_t)records.size() * 4, cylinder->GetIndices(),
                (int64_t)cylinder->GetIndexCount() * 4);
  return MOPRA::MESH::RegisterUnnamed(mesh);
}

FIGURE* MakeFigure(MOPRA::MESH* mesh, int n)
{
  FIGURE* figure = new FIGURE();
  figure->object = MOPRA::OBJECT::Create();
  figure->object->GetRootNode()->SetPosition((float)(n % COLUMNS) * 3.0f - 13.5f, 1.0f,
                                             (float)(n / COLUMNS) * 3.0f - 6.0f);
  MOPRA::NODE* parent = figure->object->GetRootNode();
  for (int i = 0; i < BONES; i++)
  {
    MOPRA::NODE* bone = MOPRA::NODE::Create();
    bone->SetPosition(0, i ? BoneHeight(i) - BoneHeight(i - 1) : BoneHeight(0), 0);
    bone->SetParent(parent);
    figure->object->GetNodes()->Add(bone);
    figure->bones[i] = bone;
    parent = bone;
  }
  figure->part = MOPRA::ENTITY::Create();
  figure->part->SetMesh(mesh);
  figure->part->SetColor(MOPRA::COLOR(0.8f, 0.6f, 0.4f, 1.0f));
  figure->object->AddEntity(figure->part);
  figure->part->SetName("figure");
  for (int i = 0; i < BONES; i++)
  {
    MOPRA::SKIN::BONE bone;
    bone.name = figure->bones[i]->GetName();
    // Mesh space to the bone's space at rest.
    bone.transform.m[13] = -BoneHeight(i);
    figure->skin.AddBone(bone);
  }
  figure->skin.SetName("figure");
  figure->skin.Bind(figure->object);
  return figure;
}

bool Build(BENCHWORLD&)
{
  MOPRA::SCREENWIDTH = WIDTH;
  MOPRA::SCREENHEIGHT = HEIGHT;
  world.scene = new MOPRA::SCENE();
  world.scene->Init();
  MOPRA::CAMERA* camera = world.scene->GetCurrentCamera();
  camera->SetMode(MOPRA::CAMERA::ORBIT);
  camera->SetAngles(-90, -35, 0);
  camera->SetDistance(26);
  MOPRA::MESH* mesh = WeightedCylinder();
  for (int n = 0; n < FIGURES; n++)
  {
    world.figures.push_back(MakeFigure(mesh, n));
    world.scene->Add(world.figures.back()->object);
  }
  return true;
}

BENCHWORLD bench(WIDTH, HEIGHT, Build);

// Bends every chain a little further.
void Animate()
{
  world.angle += 1.0f;
  const float bend = 25.0f * std::sin(world.angle * 0.05f);
  for (FIGURE* figure : world.figures)
    for (int i = 1; i < BONES; i++)
      figure->bones[i]->SetRotation(0, 0, bend);
}

void UseSkin(bool skinned)
{
  MOPRA::PROGRAM* program = MOPRA::PROGRAMLIBRARY::GetProgram(skinned ? "skin" : "light");
  for (FIGURE* figure : world.figures)
  {
    figure->part->SetProgram(program);
    figure->part->SetSkin(skinned ? &figure->skin : nullptr);
  }
}

void Frame()
{
  Animate();
  bench.Frame([] { world.scene->Update(); });
}

double Run(benchmark::State& state, bool skinned)
{
  if (!bench.Use(state))
    return 0.0;
  UseSkin(skinned);
  world.angle = 0.0f; // every run bends the chains alike
  // The first frames build the programs and upload the mesh.
  for (int i = 0; i < 3; i++)
    Frame();
  double seconds = 0.0;
  for (auto _ : state)
  {
    const auto start = std::chrono::steady_clock::now();
    Frame();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double ms = state.iterations() ? seconds * 1000.0 / (double)state.iterations() : 0.0;
  state.counters["ms_per_frame"] = ms;
  state.counters["covered"] = bench.GetCoveredPixels();
  return ms;
}

void Unskinned(benchmark::State& state)
{
  world.unskinnedMs = Run(state, false);
}

void Skinned(benchmark::State& state)
{
  const double ms = Run(state, true);
  if (world.unskinnedMs > 0.0)
    state.counters["ratio_to_unskinned"] = ms / world.unskinnedMs;
}

// Both kinds of frame in turn, so that the load of a shared machine falls on
// both alike.
void Alternating(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  double seconds[2] = {0.0, 0.0};
  world.angle = 0.0f;
  for (auto _ : state)
    for (int skinned = 0; skinned < 2; skinned++)
    {
      UseSkin(skinned != 0);
      const auto start = std::chrono::steady_clock::now();
      Frame();
      seconds[skinned] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
  const double frames = state.iterations() ? (double)state.iterations() : 1.0;
  state.counters["unskinned_ms"] = seconds[0] * 1000.0 / frames;
  state.counters["skinned_ms"] = seconds[1] * 1000.0 / frames;
  state.counters["ratio"] = seconds[0] > 0.0 ? seconds[1] / seconds[0] : 0.0;
}
} // namespace

BENCHMARK(Unskinned)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Skinned)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Alternating)->Unit(benchmark::kMillisecond)->MinTime(6.0);
