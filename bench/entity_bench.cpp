// One frame of 1,000 boxes at 640 x 480 drawn through MOPRA::ENTITY (node
// update and the entity draw path) against the same 1,000 draws issued as
// raw GL calls: the same program and vertex array, the model matrices
// computed on the CPU per draw. Both wait for the frame (glFinish), so the
// figures include the rasteriser's time. Below them, pairs of loads and
// frames of entity models with ten times the nodes, no GL.
#include <cstdio>
#include <filesystem>
#include <memory> // unique_ptr
#include <string>
#include <vector>

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include "bench/benchpair.h"
#include "bench/benchwindow.h"
#include "bench/benchworld.h"
#include "bench/coldcaches.h"
#include "bench/fbxbenchhierarchy.h"
#include "bench/fbxbenchshapes.h"

#include "entity/mopraanimationchannel.h"
#include "entity/mopraanimationclip.h"
#include "entity/mopraanimationplayer.h"
#include "entity/mopraanimationset.h"
#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"
#include "entity/mopratexturecache.h"
#include "foundation/grpmatrix.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"
#include "tests/entity/modelfiles.h"

namespace
{
const int WIDTH = 640;
const int HEIGHT = 480;
const int COLUMNS = 40;
const int ROWS = 25;
const float SIZE = 0.4f;

// The camera block and COLUMNS x ROWS entities, made once for both
// benchmarks.
struct WORLD
{
  MOPRA::PROGRAM* program = nullptr;
  MOPRA::MESH* box = nullptr;
  std::vector<MOPRA::ENTITY*> entities;
};
WORLD world;

void WriteCamera()
{
  GRPMATRIX projection, view(1);
  projection.BuildOrthoMatrix(-COLUMNS / 2.0f, COLUMNS / 2.0f, -ROWS / 2.0f - 2.5f, ROWS / 2.0f + 2.5f, -10, 10);
  WriteCameraBlock(projection, view, 0, 0, 5);
}

void DrawEntities()
{
  for (MOPRA::ENTITY* entity : world.entities)
  {
    entity->Update();
    entity->Draw();
  }
}

bool Build(BENCHWORLD&)
{
  GRPGL::SetViewportRect(0, 0, WIDTH, HEIGHT);
  GRPGL::SetDepthTest(true);
  WriteCamera();
  MOPRA::PROGRAMLIBRARY::RegisterBuiltInPrograms();
  world.program = MOPRA::PROGRAMLIBRARY::GetProgram("diffuse");
  world.box = MOPRA::MESH::CreateBox(false);
  for (int row = 0; row < ROWS; row++)
    for (int column = 0; column < COLUMNS; column++)
    {
      MOPRA::ENTITY* entity = MOPRA::ENTITY::Create();
      entity->CreateNode();
      entity->GetNode()->SetPosition(column - COLUMNS / 2 + 0.5f, row - ROWS / 2 + 0.5f, 0.0f);
      entity->GetNode()->SetScale(SIZE);
      entity->SetMesh(world.box);
      entity->SetProgram(world.program);
      entity->SetColor(MOPRA::COLOR((float)column / COLUMNS, (float)row / ROWS, 0.5f, 1.0f));
      world.entities.push_back(entity);
    }
  // The first frame uploads the mesh and builds the program.
  DrawEntities();
  glFinish();
  return true;
}

BENCHWORLD bench(WIDTH, HEIGHT, Build);

void ThroughTheEntities(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  bench.Frames(state, DrawEntities);
  state.counters["covered"] = bench.GetCoveredPixels();
  state.counters["draws"] = (double)world.entities.size();
  state.SetItemsProcessed(state.iterations() * (int64_t)world.entities.size());
}

void RawGL(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  const GLuint programId = (GLuint)world.program->GetID();
  const GLint modelAt = world.program->GetLocation(MOPRA::PROGRAM::LOCATION_MODEL);
  const GLint colorAt = world.program->GetMaterial().locations[MOPRA::MATERIALUNIFORMS::COLOR];
  const GLuint vertexArray = world.box->GetVertexArrayObject();
  const GLsizei indices = (GLsizei)world.box->GetIndexCount();
  // What the application keeps per object: position, scale, colour.
  struct DRAW
  {
    float x, y, z, scale;
    float color[4];
  };
  std::vector<DRAW> draws;
  for (MOPRA::ENTITY* entity : world.entities)
  {
    const GRPVECTOR& p = entity->GetNode()->GetPosition();
    const MOPRA::COLOR& c = entity->GetColor();
    draws.push_back({p.x, p.y, p.z, SIZE, {c.GetRed(), c.GetGreen(), c.GetBlue(), c.GetAlpha()}});
  }
  bench.Frames(state, [&] {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glUseProgram(programId);
    glBindVertexArray(vertexArray);
    for (const DRAW& draw : draws)
    {
      GRPMATRIX translation, scale, model;
      translation.BuildTranslationMatrix(draw.x, draw.y, draw.z);
      scale.BuildScaleMatrix(draw.scale, draw.scale, draw.scale);
      model.Multiply(translation, scale);
      glUniformMatrix4fv(modelAt, 1, GL_FALSE, model.m);
      glUniform4fv(colorAt, 1, draw.color);
      glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr);
    }
  });
  state.counters["covered"] = bench.GetCoveredPixels();
  // Leave GL as the engine's cache believes it to be.
  GRPGL::UseProgramForced((uint32_t)programId);
  glBindVertexArray(0);
  GRPGL::UnbindVertexArray();
  state.counters["draws"] = (double)draws.size();
  state.SetItemsProcessed(state.iterations() * (int64_t)draws.size());
}
} // namespace

BENCHMARK(RawGL)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ThroughTheEntities)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The hierarchy files (bench/fbxbenchhierarchy.h) read as entity models: a
// load, or ten frames of the loaded object, of a file with ten times the
// models in turn with the same of the smaller file; "ratio" is the larger
// file's time over the smaller's.
namespace
{
// What a side of a hierarchy pair times.
enum STEP
{
  LOADING, // MODEL::LoadModel
  FRAMES,  // ten OBJECT::Update of the loaded model
  CLONING  // MODEL::Instantiate of the loaded model (its copy)
};
const int FRAMECOUNT = 10;

// The file's name under the graphics root, written once.
std::string HierarchyFile(FBXBENCHHIERARCHY::SHAPE shape, int count)
{
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mopra_entity_bench";
  MOPRA::TEXTURECACHE::GetInstance();
  MOPRA::TEXTURECACHE::SetGraphicsRoot(folder.string());
  FBXBENCHHIERARCHY::Write(folder, shape, count);
  return FBXBENCHHIERARCHY::Name(shape, count);
}

// One load of the file, the step timed; false when its nodes were not all
// read.
bool HierarchyOnce(BENCHPAIR::LAP& lap, const std::string& name, int nodes, STEP step)
{
  MOPRA::OBJECT* object = MOPRA::MODEL::LoadModel(name, 0);
  std::unique_ptr<MOPRA::OBJECT> copy;
  if (step == CLONING && object)
  {
    lap.Restart();
    copy.reset(MOPRA::MODEL::Instantiate(name));
    object = copy.get();
  }
  if (step == FRAMES)
  {
    // The smaller model would still be in the caches after its load.
    ColdCaches();
    lap.Restart();
    for (int frame = 0; object && frame < FRAMECOUNT; frame++)
      object->Update();
  }
  lap.Stop();
  const bool read = object && object->GetNodes()->size == (uint32_t)nodes;
  copy.reset();
  MODELFILES::DeleteLoaded();
  return read;
}

void HierarchyPair(benchmark::State& state, FBXBENCHHIERARCHY::SHAPE shape, int count, STEP step)
{
  const std::string larger = HierarchyFile(shape, 10 * count), smaller = HierarchyFile(shape, count);
  auto side = [step](const std::string& name, int nodes)
  { return [step, name, nodes](BENCHPAIR::LAP& lap) { return HierarchyOnce(lap, name, nodes, step); }; };
  BENCHPAIR::Run(state, side(larger, FBXBENCHHIERARCHY::Nodes(shape, 10 * count)),
                 side(smaller, FBXBENCHHIERARCHY::Nodes(shape, count)));
}
} // namespace

static void EntityChainLoadTenTimesAsMany(benchmark::State& state)
{
  HierarchyPair(state, FBXBENCHHIERARCHY::CHAIN, 1000, LOADING);
}
BENCHMARK(EntityChainLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

static void EntityWideLoadTenTimesAsMany(benchmark::State& state)
{
  HierarchyPair(state, FBXBENCHHIERARCHY::WIDE, 10000, LOADING);
}
BENCHMARK(EntityWideLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

static void EntityChainFramesTenTimesAsMany(benchmark::State& state)
{
  HierarchyPair(state, FBXBENCHHIERARCHY::CHAIN, 1000, FRAMES);
}
BENCHMARK(EntityChainFramesTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// The chain's models are meshes: each is a part whose update places it too.
static void EntityMeshChainFramesTenTimesAsMany(benchmark::State& state)
{
  HierarchyPair(state, FBXBENCHHIERARCHY::MESHCHAIN, 1000, FRAMES);
}
BENCHMARK(EntityMeshChainFramesTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// Many meshes side by side, each model with a geometry of its own.
static void EntityMeshWideLoadTenTimesAsMany(benchmark::State& state)
{
  HierarchyPair(state, FBXBENCHHIERARCHY::MESHWIDE, 5000, LOADING);
}
BENCHMARK(EntityMeshWideLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// Two-model subtrees linked under a deep parent after their own links.
static void EntityLateSubtreesLoadTenTimesAsMany(benchmark::State& state)
{
  HierarchyPair(state, FBXBENCHHIERARCHY::LATESUB, 5000, LOADING);
}
BENCHMARK(EntityLateSubtreesLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// One skin of as many clusters as bones.
static void EntitySkinClustersLoadTenTimesAsMany(benchmark::State& state)
{
  HierarchyPair(state, FBXBENCHHIERARCHY::SKIN, 5000, LOADING);
}
BENCHMARK(EntitySkinClustersLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// A copy of a loaded model of 100,000 Nulls in a deep chain and subtrees
// in turn with 10,000: each node finds its parent among the copy's nodes
// by name.
static void EntityLateSubtreesCloneTenTimesAsMany(benchmark::State& state)
{
  HierarchyPair(state, FBXBENCHHIERARCHY::LATESUB, 10000, CLONING);
}
BENCHMARK(EntityLateSubtreesCloneTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// The same three shapes at 100,000 models in turn with 10,000, where the
// records no longer fit the caches.
static void EntityLoadTenTimesAsManyPast10k(benchmark::State& state, FBXBENCHHIERARCHY::SHAPE shape)
{
  HierarchyPair(state, shape, 10000, LOADING);
}
BENCHMARK_CAPTURE(EntityLoadTenTimesAsManyPast10k, MeshWide, FBXBENCHHIERARCHY::MESHWIDE)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);
BENCHMARK_CAPTURE(EntityLoadTenTimesAsManyPast10k, LateSubtrees, FBXBENCHHIERARCHY::LATESUB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);
BENCHMARK_CAPTURE(EntityLoadTenTimesAsManyPast10k, SkinClusters, FBXBENCHHIERARCHY::SKIN)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);

// N / 3 Null models, each keyed by a translation curve node of three
// curves (FBXBENCHSHAPES::NODECURVES), 30,000 in turn with 3,000: each
// channel is bound to its node by name.
namespace
{
// Every channel of the object's animations bound to a node of its name.
bool ChannelsBound(MOPRA::OBJECT* object)
{
  MOPRA::ANIMATION::SET* set = object ? object->GetPlayer()->GetAnimations() : nullptr;
  if (!set || !set->GetAnimationCount())
    return false;
  KVECTOR<MOPRA::NODE*>* nodes = object->GetNodes();
  for (auto& entry : set->GetAnimations())
  {
    KVECTOR<MOPRA::ANIMATION::CHANNEL*>* channels = entry.second->GetChannels();
    for (uint32_t c = 0; c < channels->size; c++)
    {
      const int32_t at = channels->data[c]->GetTargetIndex();
      if (at < 0 || (uint32_t)at >= nodes->size || nodes->data[at]->GetName() != channels->data[c]->GetTargetName())
        return false;
    }
  }
  return true;
}

bool KeyedNullsOnce(BENCHPAIR::LAP& lap, const std::string& name, int records)
{
  MOPRA::OBJECT* object = MOPRA::MODEL::LoadModel(name, 0);
  lap.Stop();
  const bool read = object && object->GetNodes()->size == (uint32_t)(records / 3 + 2) && ChannelsBound(object);
  MODELFILES::DeleteLoaded();
  return read;
}
} // namespace

static void EntityKeyedNullsLoadTenTimesAsMany(benchmark::State& state)
{
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mopra_entity_bench";
  MOPRA::TEXTURECACHE::GetInstance();
  MOPRA::TEXTURECACHE::SetGraphicsRoot(folder.string());
  auto side = [&folder](int records)
  {
    FBXBENCHSHAPES::Write(folder, FBXBENCHSHAPES::NODECURVES, records);
    const std::string name = FBXBENCHSHAPES::Name(FBXBENCHSHAPES::NODECURVES, records);
    return [name, records](BENCHPAIR::LAP& lap) { return KeyedNullsOnce(lap, name, records); };
  };
  BENCHPAIR::Run(state, side(90000), side(9000));
}
BENCHMARK(EntityKeyedNullsLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// Ten frames of a scene's chain of 1,000 -> 10,000 nodes, each the child of
// the one before and listed after it, the top turned each frame so that
// every world matrix changes: the scene's own nodes (SCENE::UpdateNodes) or
// its entities' nodes (SCENE::UpdateEntities).
namespace
{
bool SceneChainOnce(BENCHPAIR::LAP& lap, int count, bool entities)
{
  MOPRA::SCENE scene;
  MOPRA::NODE* top = nullptr;
  MOPRA::NODE* above = nullptr;
  for (int depth = 0; depth < count; depth++)
  {
    MOPRA::NODE* node = entities ? nullptr : scene.CreateNode();
    if (entities)
    {
      MOPRA::ENTITY* entity = MOPRA::ENTITY::Create();
      entity->CreateNode();
      node = entity->GetNode();
      scene.AddEntity(entity);
    }
    node->SetPosition(0, 0.01f, 0);
    node->SetParent(above);
    top = top ? top : node;
    above = node;
  }
  lap.Restart();
  for (int frame = 0; frame < FRAMECOUNT; frame++)
  {
    top->SetRotation(0, (float)frame, 0);
    if (entities)
      scene.UpdateEntities();
    else
      scene.UpdateNodes();
  }
  lap.Stop();
  const bool placed = above->GetWorldMatrix().m[13] > 0.0f;
  MODELFILES::DeleteLoaded();
  return placed;
}

void SceneChainPair(benchmark::State& state, bool entities)
{
  auto side = [entities](int count)
  { return [entities, count](BENCHPAIR::LAP& lap) { return SceneChainOnce(lap, count, entities); }; };
  BENCHPAIR::Run(state, side(10000), side(1000));
}
} // namespace

static void SceneNodeChainFramesTenTimesAsMany(benchmark::State& state)
{
  SceneChainPair(state, false);
}
BENCHMARK(SceneNodeChainFramesTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

static void SceneEntityChainFramesTenTimesAsMany(benchmark::State& state)
{
  SceneChainPair(state, true);
}
BENCHMARK(SceneEntityChainFramesTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// A scene's members taken out, 10,000 -> 1,000 of them: Clear of a scene of
// objects that each bring a camera, of cameras added alone or of nodes it
// made; Remove of one object that brings them all as cameras; each of the
// objects deleted by the user in turn (the scene hears each go); beside the
// clears of cameras and nodes, the same deleted in no scene.
namespace
{
enum SCENEEXIT
{
  CLEAROBJECTS,
  CLEARCAMERAS,
  CLEARNODES,
  REMOVECAMERAS,
  DELETEOBJECTS,
  // The peers of the clears: the same cameras or nodes made, then deleted
  // in a plain loop, in no scene.
  CAMERASALONE,
  NODESALONE,
  // The peer of DELETEOBJECTS: the same objects deleted, in no scene.
  OBJECTSALONE
};

// The scene filled for the way out; the objects made, in the order added.
void FillScene(MOPRA::SCENE& scene, SCENEEXIT exit, int count, std::vector<MOPRA::OBJECT*>& objects)
{
  MOPRA::OBJECT* holder = exit == REMOVECAMERAS ? MOPRA::OBJECT::Create() : nullptr;
  for (int i = 0; i < count; i++)
    if (exit == CLEARCAMERAS)
      scene.AddCamera(new MOPRA::CAMERA());
    else if (exit == CLEARNODES)
      scene.CreateNode();
    else if (exit == CAMERASALONE || exit == NODESALONE)
      break;
    else if (holder)
      holder->GetCameras()->Add(new MOPRA::CAMERA());
    else
    {
      MOPRA::OBJECT* object = MOPRA::OBJECT::Create();
      object->GetCameras()->Add(new MOPRA::CAMERA());
      if (exit != OBJECTSALONE)
        scene.Add(object);
      objects.push_back(object);
    }
  if (holder)
  {
    scene.Add(holder);
    objects.push_back(holder);
  }
}

bool SceneExitOnce(BENCHPAIR::LAP& lap, SCENEEXIT exit, int count)
{
  bool emptied = false;
  {
    MOPRA::SCENE scene;
    std::vector<MOPRA::OBJECT*> objects;
    std::vector<MOPRA::CAMERA*> cameras;
    std::vector<MOPRA::NODE*> nodes;
    FillScene(scene, exit, count, objects);
    for (int i = 0; i < count && exit == CAMERASALONE; i++)
      cameras.push_back(new MOPRA::CAMERA());
    for (int i = 0; i < count && exit == NODESALONE; i++)
      nodes.push_back(new MOPRA::NODE());
    lap.Restart();
    for (MOPRA::CAMERA* camera : cameras)
      delete camera;
    for (MOPRA::NODE* node : nodes)
      delete node;
    if (exit == REMOVECAMERAS)
      scene.Remove(objects[0]);
    else if (exit == DELETEOBJECTS || exit == OBJECTSALONE)
      for (MOPRA::OBJECT* object : objects)
      {
        MOPRA::OBJECT::Unregister(object);
        delete object;
      }
    else if (exit != CAMERASALONE && exit != NODESALONE)
      scene.Clear();
    // Read once, as the next frame reads them: the lists without the gone.
    benchmark::DoNotOptimize(scene.GetObjects()->size + scene.GetCameras()->size);
    lap.Stop();
    emptied = !scene.GetObjects()->size && !scene.GetCameras()->size && !scene.GetNodes()->size;
  }
  MODELFILES::DeleteLoaded();
  return emptied;
}

void SceneExitPair(benchmark::State& state, SCENEEXIT exit)
{
  auto side = [exit](int count)
  { return [exit, count](BENCHPAIR::LAP& lap) { return SceneExitOnce(lap, exit, count); }; };
  BENCHPAIR::Run(state, side(10000), side(1000));
}
} // namespace

static void SceneMembersOutTenTimesAsMany(benchmark::State& state, SCENEEXIT exit)
{
  SceneExitPair(state, exit);
}
BENCHMARK_CAPTURE(SceneMembersOutTenTimesAsMany, ClearObjects, CLEAROBJECTS)
  ->Unit(benchmark::kMillisecond)
  ->Iterations(11);
BENCHMARK_CAPTURE(SceneMembersOutTenTimesAsMany, ClearCameras, CLEARCAMERAS)
  ->Unit(benchmark::kMillisecond)
  ->Iterations(11);
BENCHMARK_CAPTURE(SceneMembersOutTenTimesAsMany, CamerasAlone, CAMERASALONE)
  ->Unit(benchmark::kMillisecond)
  ->Iterations(11);
BENCHMARK_CAPTURE(SceneMembersOutTenTimesAsMany, ClearNodes, CLEARNODES)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK_CAPTURE(SceneMembersOutTenTimesAsMany, NodesAlone, NODESALONE)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK_CAPTURE(SceneMembersOutTenTimesAsMany, RemoveCameras, REMOVECAMERAS)
  ->Unit(benchmark::kMillisecond)
  ->Iterations(11);
BENCHMARK_CAPTURE(SceneMembersOutTenTimesAsMany, DeleteObjects, DELETEOBJECTS)
  ->Unit(benchmark::kMillisecond)
  ->Iterations(11);
BENCHMARK_CAPTURE(SceneMembersOutTenTimesAsMany, ObjectsAlone, OBJECTSALONE)
  ->Unit(benchmark::kMillisecond)
  ->Iterations(11);
