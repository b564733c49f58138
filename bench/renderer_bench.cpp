// One frame of 1,000 small squares at 640 x 480 drawn through the renderer
// (scene, passes, elements) against the same 1,000 draws issued as raw GL
// calls: the same program, buffers and per-draw uniforms, with the model
// matrices computed on the CPU as the engine does. Both wait for the frame
// to finish (glFinish), so the figures include the rasteriser's time.
#include <algorithm> // reverse, shuffle
#include <chrono>
#include <cmath> // abs
#include <cstdio>
#include <ctime> // clock
#include <random>
#include <unordered_set>
#include <vector>

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include "bench/benchworld.h"
#include "bench/coldcaches.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

#include "foundation/grpmatrix.h"
#include "graphics/grpcamera.h"
#include "graphics/grpcontext.h"
#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmaterialattributes.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grppass.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "graphics/grpscreen.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/grpviewport.h"

namespace
{
const int WIDTH = 640;
const int HEIGHT = 480;
const int COLUMNS = 40;
const int ROWS = 25;

// The renderer and its scene of COLUMNS x ROWS squares, made once for all
// the benchmarks.
struct WORLD
{
  GRPRENDERER* renderer = nullptr;
  GRPSCENE* scene = nullptr;
  std::vector<GRPELEMENT*> elements;
};
WORLD world;

GRPMESH* Square(float s)
{
  std::vector<float> v(4 * GRPMESH_VERTEX_FLOATS, 0.0f);
  const float corners[4][2] = {{-s, -s}, {s, -s}, {s, s}, {-s, s}};
  for (int i = 0; i < 4; i++)
  {
    float* r = v.data() + (size_t)i * GRPMESH_VERTEX_FLOATS;
    r[0] = corners[i][0];
    r[1] = corners[i][1];
    r[5] = 1.0f;
  }
  const int32_t indices[6] = {0, 1, 2, 0, 2, 3};
  GRPMESH* mesh = new GRPMESH();
  mesh->CopyArrays(4, v.data(), 6, indices);
  return mesh;
}

bool Build(BENCHWORLD& bench)
{
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  world.renderer = factory->CreateRenderer(bench.GetScreen(), bench.GetContext());
  world.scene = world.renderer->CreateScene();
  world.renderer->AddScene(world.scene);
  world.renderer->Init();
  world.renderer->SetClearColor(GRPCOLOR(0.0f, 0.0f, 0.0f, 1.0f));
  GRPCAMERA* camera = world.scene->CreateCamera();
  camera->SetPosition(0.0f, 0.0f, 50.0f);
  world.scene->SelectCamera(camera);

  GRPOBJECT* object = new GRPOBJECT();
  GRPSHADERPROGRAM* diffuse = GRPSHADERLIBRARY::GetProgram(u"Diffuse");
  for (int row = 0; row < ROWS; row++)
    for (int column = 0; column < COLUMNS; column++)
    {
      GRPELEMENT* element = object->CreateElement();
      element->SetMesh(Square(0.4f));
      element->GetNode()->SetPosition(column - COLUMNS / 2 + 0.5f, row - ROWS / 2 + 0.5f, 0.0f);
      element->GetNode()->GetAttributes()->SetDiffuseColor(
        GRPCOLOR((float)column / COLUMNS, (float)row / ROWS, 0.5f, 1.0f));
      element->SetProgram(diffuse);
      world.elements.push_back(element);
    }
  world.scene->AddObject(object);
  // The first frame uploads the meshes and links the program.
  world.renderer->Clear();
  world.renderer->Render();
  glFinish();
  return true;
}

BENCHWORLD bench(WIDTH, HEIGHT, Build);

void Render()
{
  world.renderer->Render();
}

void ThroughTheRenderer(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  bench.Frames(state, Render);
  state.counters["draws"] = (double)world.elements.size();
  state.counters["covered"] = bench.GetCoveredPixels();
  state.SetItemsProcessed(state.iterations() * (int64_t)world.elements.size());
}

void RawGL(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  GRPPASS* pass = world.scene->GetMainPass();
  GRPSHADERPROGRAM* program = GRPSHADERLIBRARY::GetProgram(u"Diffuse");
  const int32_t programId = program->GetID();
  const int32_t mvpAt = program->GetLocations().modelviewprojectionMat;
  const int32_t materialAt = program->GetLocations().materialDataMat;
  // What the application keeps per object: position, colour, buffers.
  struct DRAW
  {
    float x, y, z;
    float material[16];
    uint32_t vertices, indices;
  };
  std::vector<DRAW> draws;
  for (GRPELEMENT* element : world.elements)
  {
    DRAW draw = {};
    GRPVECTOR* p = element->GetNode()->GetPosition();
    draw.x = p->x;
    draw.y = p->y;
    draw.z = p->z;
    GRPCOLOR color = *element->GetNode()->GetAttributes()->GetDiffuseColor();
    draw.material[0] = color.GetRed();
    draw.material[1] = color.GetGreen();
    draw.material[2] = color.GetBlue();
    draw.material[3] = 1.0f;
    draw.material[13] = 1.0f; // diffuse factor
    draw.vertices = element->GetMesh()->GetVertexBuffer();
    draw.indices = element->GetMesh()->GetIndexBuffer();
    draws.push_back(draw);
  }
  GRPMATRIX view = *pass->GetViewMatrix();
  GRPMATRIX projection = *pass->GetProjectionMatrix();
  GRPMATRIX viewProjection;
  viewProjection.Multiply(projection, view);

  bench.Frames(state, [&] {
    // The state the engine's pass draws with.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glUseProgram(programId);
    glEnableVertexAttribArray(0);
    for (const DRAW& draw : draws)
    {
      GRPMATRIX model;
      model.BuildTranslationMatrix(draw.x, draw.y, draw.z);
      GRPMATRIX mvp;
      mvp.Multiply(viewProjection, model);
      glUniformMatrix4fv(mvpAt, 1, GL_FALSE, mvp.m);
      glUniformMatrix4fv(materialAt, 1, GL_FALSE, draw.material);
      glBindBuffer(GL_ARRAY_BUFFER, draw.vertices);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, GRPMESH_VERTEX_FLOATS * sizeof(float), nullptr);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, draw.indices);
      glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    }
  });
  state.counters["covered"] = bench.GetCoveredPixels();
  // Leave GL as the engine's cache believes it to be.
  glUseProgram(0);
  GRPSHADERPROGRAM::UseID(0);
  GRPGL::ForgetBufferBindings();
  state.counters["draws"] = (double)draws.size();
  state.SetItemsProcessed(state.iterations() * (int64_t)draws.size());
}

// The kinds of scene the add benchmarks build: how the elements look when
// they are added.
enum KIND
{
  BARE,         // no material
  TEXTURED,     // one material with a layer for all
  MIXED,        // none, without layers, with a layer, in turn
  UPLOADED,     // textured, with their meshes already in GL buffers
  REVERSED,     // the same, added last made first
  UNPROGRAMMED, // bare, the first added without program
};

// count one-element objects of one program, made as the kind says.
std::vector<GRPOBJECT*> MakeObjects(int count, int kind)
{
  static GRPMATERIAL plain;
  static GRPMATERIAL layered;
  if (!layered.GetLayerTypes()->size)
    layered.AddLayer(0, nullptr);
  GRPSHADERPROGRAM* diffuse = GRPSHADERLIBRARY::GetProgram(u"Diffuse");
  std::vector<GRPOBJECT*> objects;
  for (int i = 0; i < count; i++)
  {
    GRPOBJECT* object = new GRPOBJECT();
    GRPELEMENT* element = object->CreateElement();
    element->SetMesh(Square(0.4f));
    element->GetNode()->SetPosition((float)(i % 100), (float)(i / 100), 0.0f);
    if (kind == TEXTURED || kind == UPLOADED || kind == REVERSED)
      element->GetNode()->SetMaterial(&layered);
    else if (kind == MIXED)
      element->GetNode()->SetMaterial(i % 3 == 0 ? nullptr : i % 3 == 1 ? &plain : &layered);
    element->SetProgram(kind == UNPROGRAMMED && i == 0 ? nullptr : diffuse);
    objects.push_back(object);
  }
  return objects;
}

// False, with the benchmark skipped, without a GL context.
bool HaveRenderer(benchmark::State& state)
{
  return bench.Use(state);
}

// Draws every element once, which uploads its mesh.
void Upload(const std::vector<GRPOBJECT*>& objects)
{
  GRPMATRIX identity;
  for (GRPOBJECT* object : objects)
    object->GetElements()->data[0]->DrawPass(&identity, &identity, &identity, nullptr);
  glFinish();
}

// Adding range(0) objects of one square element each, every one with the
// same program, to an empty classic scene: the time of the adds alone.
// range(1) is the kind of element.
void AddObjects(benchmark::State& state)
{
  if (!HaveRenderer(state))
    return;
  const int count = (int)state.range(0);
  for (auto _ : state)
  {
    state.PauseTiming();
    GRPSCENE* scene = new GRPSCENE();
    scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA);
    std::vector<GRPOBJECT*> objects = MakeObjects(count, (int)state.range(1));
    if (state.range(1) == UPLOADED || state.range(1) == REVERSED)
      Upload(objects);
    if (state.range(1) == REVERSED)
      std::reverse(objects.begin(), objects.end());
    state.ResumeTiming();
    for (GRPOBJECT* object : objects)
      scene->AddObject(object);
    state.PauseTiming();
    if (scene->GetMainPass()->GetDrawList()->count != (uint32_t)count)
      state.SkipWithError("objects not listed");
    delete scene;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// The peer of AddObjects: the least an add must do, for the same objects
// in the same memory: read what orders each element (priority, program,
// node, material, layers), and keep it in a vector and a hash set.
void ReadObjects(benchmark::State& state)
{
  if (!HaveRenderer(state))
    return;
  const int count = (int)state.range(0);
  for (auto _ : state)
  {
    state.PauseTiming();
    std::vector<GRPOBJECT*> objects = MakeObjects(count, (int)state.range(1));
    std::vector<GRPELEMENT*> listed;
    std::unordered_set<GRPELEMENT*> known;
    int64_t sum = 0;
    state.ResumeTiming();
    for (GRPOBJECT* object : objects)
    {
      GRPELEMENT* element = object->GetElements()->data[0];
      GRPMATERIAL* material = element->GetNode()->GetMaterial();
      sum += element->GetPriority() + element->GetProgram()->GetIndex() + (material ? material->GetLayerTypes()->size : 0);
      listed.push_back(element);
      known.insert(element);
    }
    benchmark::DoNotOptimize(sum);
    state.PauseTiming();
    for (GRPOBJECT* object : objects)
      delete object;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// What happens between the adds of AddsWithUploads.
enum BETWEEN
{
  NOTHING,  // the adds alone
  UPLOADS,  // each object drawn after its add, which uploads its mesh
  DRAWS,    // the same draws, of meshes uploaded before the adds
};

// Seconds of the adds alone of count new textured objects to a new scene,
// with what the mode says done after each add (not timed), as when a
// loader adds objects while frames are drawn.
double TimeAdds(int count, BETWEEN between)
{
  GRPSCENE* scene = new GRPSCENE();
  scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA);
  std::vector<GRPOBJECT*> objects = MakeObjects(count, TEXTURED);
  GRPMATRIX identity;
  if (between == DRAWS)
    Upload(objects);
  double seconds = 0.0;
  for (GRPOBJECT* object : objects)
  {
    auto start = std::chrono::steady_clock::now();
    scene->AddObject(object);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (between != NOTHING)
      object->GetElements()->data[0]->DrawPass(&identity, &identity, &identity, nullptr);
  }
  glFinish();
  delete scene;
  return seconds;
}

// Adds of range(0) objects each followed by its upload, against the same
// adds without uploads, and against the same adds each followed by the
// same draw of a mesh uploaded before, in turn (the order rotating each
// iteration, each mode run once untimed first so that none takes the
// process's first pages for the others). "ratio" is the time of the adds
// with uploads over that of the adds alone, "ratio_draws" over that of the
// adds between draws.
void AddsWithUploads(benchmark::State& state)
{
  if (!HaveRenderer(state))
    return;
  const int count = (int)state.range(0);
  double seconds[3] = {0.0, 0.0, 0.0};
  for (int mode = 0; mode < 3; mode++)
    TimeAdds(count, (BETWEEN)mode);
  int first = 0;
  for (auto _ : state)
  {
    for (int k = 0; k < 3; k++)
    {
      int mode = (first + k) % 3;
      seconds[mode] += TimeAdds(count, (BETWEEN)mode);
    }
    first = (first + 1) % 3;
  }
  const double n = state.iterations() ? (double)state.iterations() : 1.0;
  state.counters["ms_uploads"] = seconds[UPLOADS] * 1000.0 / n;
  state.counters["ms_no_uploads"] = seconds[NOTHING] * 1000.0 / n;
  state.counters["ms_draws"] = seconds[DRAWS] * 1000.0 / n;
  state.counters["ratio"] = seconds[NOTHING] > 0.0 ? seconds[UPLOADS] / seconds[NOTHING] : 0.0;
  state.counters["ratio_draws"] = seconds[DRAWS] > 0.0 ? seconds[UPLOADS] / seconds[DRAWS] : 0.0;
}

// Deleting the elements of the range(0) one-element objects of a scene in
// random order; each leaves the scene, its pass and its object: the time of
// the deletions alone.
// count one-element objects in random order, in a new scene (returned)
// unless inScene is false.
GRPSCENE* SceneOfObjects(int count, std::mt19937& random, std::vector<GRPOBJECT*>& objects, bool inScene = true,
                         bool shuffled = true)
{
  GRPSCENE* scene = nullptr;
  objects = MakeObjects(count, MIXED);
  if (inScene)
  {
    scene = new GRPSCENE();
    scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA);
    for (GRPOBJECT* object : objects)
      scene->AddObject(object);
  }
  if (shuffled)
    std::shuffle(objects.begin(), objects.end(), random);
  return scene;
}

void DeleteElements(benchmark::State& state)
{
  if (!HaveRenderer(state))
    return;
  const int count = (int)state.range(0);
  std::mt19937 random(38);
  for (auto _ : state)
  {
    state.PauseTiming();
    std::vector<GRPOBJECT*> objects;
    GRPSCENE* scene = SceneOfObjects(count, random, objects);
    state.ResumeTiming();
    for (GRPOBJECT* object : objects)
      delete object->GetElements()->data[0];
    state.PauseTiming();
    if (scene->GetMainPass()->GetDrawList()->count != 0)
      state.SkipWithError("objects still listed");
    delete scene;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// Seconds to delete the elements of count new objects, in a new scene or in
// none (setup and cleanup not counted).
double TimeDeletions(int count, std::mt19937& random, bool inScene)
{
  std::vector<GRPOBJECT*> objects;
  GRPSCENE* scene = SceneOfObjects(count, random, objects, inScene);
  auto start = std::chrono::steady_clock::now();
  for (GRPOBJECT* object : objects)
    delete object->GetElements()->data[0];
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  delete scene;
  if (!inScene)
    for (GRPOBJECT* object : objects)
      delete object;
  return seconds;
}

// The mean milliseconds of the 10,000 and of the 1,000 and their ratio;
// the number of iterations.
double TenTimesCounters(benchmark::State& state, double many, double few)
{
  const double n = state.iterations() ? (double)state.iterations() : 1.0;
  state.counters["ms_10000"] = many * 1000.0 / n;
  state.counters["ms_1000"] = few * 1000.0 / n;
  state.counters["ratio"] = few > 0.0 ? many / few : 0.0;
  return n;
}

// Runs time (seconds for count objects, in a scene or in none) on 10,000
// objects and 1,000 in turn; "ratio" is the time of the 10,000 over that of
// the 1,000 (10 when an object costs the same in both, 100 when the cost is
// quadratic). "ratio_no_scene" is the same for objects in no scene: what
// they cost alone as they outgrow the caches.
void TenTimesAsMany(benchmark::State& state, double (*time)(int, std::mt19937&, bool))
{
  if (!HaveRenderer(state))
    return;
  std::mt19937 random(38);
  std::mt19937 other(39); // the scenes get the same orders as without the peer
  double many = 0.0, few = 0.0, manyAlone = 0.0, fewAlone = 0.0;
  for (auto _ : state)
  {
    many += time(10000, random, true);
    few += time(1000, random, true);
    state.PauseTiming();
    manyAlone += time(10000, other, false);
    fewAlone += time(1000, other, false);
    state.ResumeTiming();
  }
  const double n = TenTimesCounters(state, many, few);
  state.counters["ms_10000_no_scene"] = manyAlone * 1000.0 / n;
  const double alone = fewAlone > 0.0 ? manyAlone / fewAlone : 0.0;
  state.counters["ratio_no_scene"] = alone;
  // What the scene adds: to the growth, and to the time of the 10,000.
  state.counters["growth_over_alone"] = alone > 0.0 && few > 0.0 ? many / few / alone : 0.0;
  state.counters["time_over_alone"] = manyAlone > 0.0 ? many / manyAlone : 0.0;
}

// Deleting 10,000 elements and 1,000 in turn.
void DeleteTenTimesAsMany(benchmark::State& state)
{
  TenTimesAsMany(state, TimeDeletions);
}

// Seconds to add one object of count cameras and count lights to a scene
// that holds none of them, or, not in a scene, to file the same members in
// a hash set (setup not counted).
double TimeCamerasAdded(int count, std::mt19937&, bool inScene)
{
  GRPOBJECT* object = new GRPOBJECT();
  for (int i = 0; i < count; i++)
  {
    object->CreateCamera();
    object->CreateLight();
  }
  GRPSCENE* scene = new GRPSCENE();
  scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA);
  std::unordered_set<const void*> known;
  auto start = std::chrono::steady_clock::now();
  if (inScene)
    scene->AddObject(object);
  else
  {
    for (uint32_t i = 0; i < object->GetCameras()->size; i++)
      known.insert(object->GetCameras()->data[i]);
    for (uint32_t i = 0; i < object->GetLights()->size; i++)
      known.insert(object->GetLights()->data[i]);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!inScene)
    delete object;
  delete scene;
  return seconds;
}

// Adding an object of 10,000 cameras and lights and one of 1,000 in turn.
void AddCamerasTenTimesAsMany(benchmark::State& state)
{
  TenTimesAsMany(state, TimeCamerasAdded);
}

// Seconds to delete a scene of count one-element objects, which deletes
// every object, node and element it holds, or to delete the same objects
// in no scene (setup not counted).
double TimeSceneDeletion(int count, std::mt19937& random, bool inScene)
{
  std::vector<GRPOBJECT*> objects;
  GRPSCENE* scene = SceneOfObjects(count, random, objects, inScene, false);
  auto start = std::chrono::steady_clock::now();
  if (scene)
    delete scene;
  else
    // In the order the scene deletes its own: from the last added.
    for (auto object = objects.rbegin(); object != objects.rend(); ++object)
      delete *object;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Deleting the scene of DeleteElements, range(0) objects, as a whole.
void DeleteScene(benchmark::State& state)
{
  if (!HaveRenderer(state))
    return;
  std::mt19937 random(38);
  double seconds = 0.0;
  for (auto _ : state)
  {
    double once = TimeSceneDeletion((int)state.range(0), random, true);
    state.SetIterationTime(once);
    seconds += once;
  }
  const double n = state.iterations() ? (double)state.iterations() : 1.0;
  state.counters["ms_delete"] = seconds * 1000.0 / n;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Deleting scenes of 10,000 and 1,000 objects in turn (in no scene: the
// same objects deleted one by one).
void DeleteSceneTenTimesAsMany(benchmark::State& state)
{
  TenTimesAsMany(state, TimeSceneDeletion);
}
// A scene whose nodes hang in one chain of count, root first, in the FBX
// mode the FBX readers give them, each turned and moved a little from its
// parent.
GRPSCENE* SceneOfAChain(int count)
{
  GRPSCENE* scene = world.renderer->CreateScene();
  scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA);
  GRPNODE* parent = nullptr;
  for (int i = 0; i < count; i++)
  {
    GRPNODE* node = scene->CreateNode();
    node->SetTransformMode(GRPNODE_TRANSFORMMODE_FBX);
    node->SetPosition(0.0f, 0.01f, 0.0f);
    node->SetRotation(0.0f, 0.1f, 0.0f);
    node->UpdateGeometricTransform();
    if (parent)
      node->SetParent(parent);
    parent = node;
  }
  return scene;
}

// Seconds of the first frame of a scene of one chain of count nodes (setup
// and cleanup not counted), each side starting with cold caches: a scene
// of 1,000 nodes just made would be in them and one of 10,000 not; false
// in done when the last node's world matrix misses its parent's.
double TimeChainFrame(int count, bool& done)
{
  GRPSCENE* scene = SceneOfAChain(count);
  ColdCaches();
  // Process time: a busy machine's waits for a core do not enter it.
  const std::clock_t start = std::clock();
  scene->Render();
  glFinish();
  const double seconds = (double)(std::clock() - start) / CLOCKS_PER_SEC;
  // The chain climbs 0.01 a node.
  GRPNODE* last = scene->GetNodes()->data[scene->GetNodes()->size - 1];
  done = done && std::abs(last->GetWorldPosition().y - 0.01f * (float)count) < 1e-3f * (float)count;
  delete scene;
  return seconds;
}

// One frame of a chain of 10,000 nodes and of one of 1,000 in turn; "ratio"
// is the time of the 10,000 over that of the 1,000 (10 when a node costs
// the same in both, 100 when each node walks its chain to the root).
void FrameOfAChainTenTimesAsLong(benchmark::State& state)
{
  if (!HaveRenderer(state))
    return;
  bool done = true;
  TimeChainFrame(10000, done);
  TimeChainFrame(1000, done);
  double many = 0.0, few = 0.0;
  int round = 0;
  for (auto _ : state)
  {
    const bool longFirst = round++ % 2 == 0;
    if (longFirst)
      many += TimeChainFrame(10000, done);
    few += TimeChainFrame(1000, done);
    if (!longFirst)
      many += TimeChainFrame(10000, done);
  }
  if (!done)
    state.SkipWithError("a chain's world matrices are wrong");
  TenTimesCounters(state, many, few);
}
} // namespace

BENCHMARK(AddObjects)
  ->ArgsProduct({{1000, 10000}, {BARE, TEXTURED, MIXED, UPLOADED, REVERSED, UNPROGRAMMED}})
  ->ArgNames({"n", "kind"})
  ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadObjects)
  ->ArgsProduct({{1000, 10000}, {BARE, TEXTURED, MIXED}})
  ->ArgNames({"n", "kind"})
  ->Unit(benchmark::kMillisecond);
BENCHMARK(AddsWithUploads)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(DeleteElements)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(AddCamerasTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(DeleteScene)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(DeleteSceneTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(FrameOfAChainTenTimesAsLong)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(RawGL)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ThroughTheRenderer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
