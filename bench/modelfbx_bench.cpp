// The FBX model reader (GRPMODELFBX) through the model front end on the
// generated mesh file of about 50 MB, no GL: the whole load (node tree,
// arrays, scene, 58-float mesh) in turn with its peer, the text followed by
// writing the mesh's records once from the geometry's arrays; the text
// alone (node tree and arrays, no mesh); and a plain read of the same file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/benchpair.h"
#include "bench/benchrecords.h"
#include "bench/fbxbenchhierarchy.h"
#include "bench/fbxbenchmesh.h"
#include "bench/fbxbenchmeshes.h"
#include "bench/fbxbenchshapes.h"
#include "geometry/grpanimationcontrol.h"
#include "graphics/grpelement.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpobject.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "import/grpmodel.h"
#include "import/grpmodelfbx.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"

namespace
{
// The file in the "graphics" folder of a resource folder of its own.
const std::string& File()
{
  static std::string path;
  if (!path.empty())
    return path;
  std::filesystem::path base = std::filesystem::temp_directory_path() / "mopra_modelfbx_bench";
  std::filesystem::create_directories(base / "graphics");
  path = (base / "graphics" / "bench.fbx").string();
  std::string text = FBXBENCHMESH::Generate();
  std::error_code missing;
  // A file left by an earlier run is kept when it is the same.
  if (std::filesystem::file_size(path, missing) != text.size())
    std::ofstream(path, std::ios::binary) << text;
  PATHMANAGER* paths = PATHMANAGER::GetInstance();
  paths->SetBasePath(GRPSTRING(base.string()).Get());
  paths->AddPath(u"graphics");
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  GRPMODELFBX::Register();
  return path;
}
} // namespace

namespace
{
// Checks the loaded mesh and lets go of the load; false when the file was
// not read as made.
bool Finish(GRPMODEL* model, GRPOBJECT* object, GRPOBJECT* result)
{
  const int32_t corners = 6 * (FBXBENCHMESH::SIDE - 1) * (FBXBENCHMESH::SIDE - 1);
  bool read = result && result->GetElements()->size == 1 &&
              result->GetElements()->data[0]->GetMesh()->GetVertexCount() == corners;
  delete model;
  delete object;
  GRPMATERIALLIBRARY::DelInstance();
  return read;
}

// A new model of a new object, loaded.
GRPOBJECT* Load(GRPMODEL*& model, GRPOBJECT*& object)
{
  object = new GRPOBJECT();
  model = new GRPMODEL();
  model->SetObject(object);
  return model->Load(u"bench.fbx", 0);
}
} // namespace

namespace
{
// The records of the geometry's layers, written once into records.
bool WriteRecords(const FBXGEOMETRY* geometry, BENCHRECORDS::RECORDS& records)
{
  const FBXELEMENTLAYER* vertices = geometry->Find(FBXELEMENTLAYER::VERTICES);
  const FBXELEMENTLAYER* polygons = geometry->Find(FBXELEMENTLAYER::POLYGONVERTEXINDEX);
  const FBXELEMENTLAYER* normals = geometry->Find(FBXELEMENTLAYER::NORMALS);
  const FBXELEMENTLAYER* uvs = geometry->Find(FBXELEMENTLAYER::UV);
  if (!vertices || !polygons || !normals || !uvs)
    return false;
  const std::vector<int32_t>& corners = polygons->indexes;
  const std::vector<int32_t>& uvIndex = uvs->indexes;
  records = BENCHRECORDS::Write<GRPMESH_VERTEX_FLOATS>(
      corners.size(), vertices->data.data(), [&corners](size_t v) { return BENCHRECORDS::PointOf(corners[v]); },
      normals->data.data(), uvs->data.data(), [&uvIndex](size_t v) { return uvIndex[v]; }, true);
  return true;
}

// The node tree and the geometry's arrays, then the records when asked
// (given to the caller, as the load gives its mesh); false when the file is
// not read as made. The file is read as the whole load reads it, into
// memory taken the same way.
bool TextOnce(BENCHRECORDS::RECORDS* records)
{
  size_t size = 0;
  std::unique_ptr<char[]> text = BENCHRECORDS::ReadWhole(File(), size, true);
  GRPMODELFBX reader;
  FBXNODE root;
  reader.ParseBody(text.get(), text.get() + size, &root);
  FBXNODE* objects = nullptr;
  for (FBXNODE* child : root.children)
    if (child->name == "Objects:")
      objects = reader.ParseNode(child);
  FBXGEOMETRY* geometry = objects ? reader.GetGeometry(objects->GetChild(0)) : nullptr;
  return geometry && geometry->layers.size() == 4 && (!records || WriteRecords(geometry, *records));
}
} // namespace

static void ModelFbxText(benchmark::State& state)
{
  BENCHPAIR::RunAlone(state, [] { return TextOnce(nullptr); });
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)std::filesystem::file_size(File()));
}
BENCHMARK(ModelFbxText)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The whole load and its peer in turn (bench/benchpair.h); "ratio" is the
// load's time over the peer's. Each keeps what it made (the loaded model,
// the records) untimed until the check.
static void ModelFbxLoadAgainstTextRecords(benchmark::State& state)
{
  File();
  auto load = [](BENCHPAIR::LAP& lap) {
    GRPMODEL* model = nullptr;
    GRPOBJECT* object = nullptr;
    GRPOBJECT* result = Load(model, object);
    lap.Stop();
    return Finish(model, object, result);
  };
  BENCHPAIR::Run(state, load, BENCHPAIR::Keeping<BENCHRECORDS::RECORDS>(TextOnce));
}
BENCHMARK(ModelFbxLoadAgainstTextRecords)->Unit(benchmark::kMillisecond)->Iterations(31);

static void ModelFbxPlainRead(benchmark::State& state)
{
  for (auto _ : state)
  {
    std::ifstream file(File(), std::ios::binary);
    std::string text(std::filesystem::file_size(File()), '\0');
    file.read(&text[0], (std::streamsize)text.size());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)std::filesystem::file_size(File()));
}
BENCHMARK(ModelFbxPlainRead)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The hierarchy files (bench/fbxbenchhierarchy.h): a load of a file with
// ten times the models in turn with that of the smaller file; "ratio" is
// the larger file's time over the smaller's (the frees: fbxfree_bench).
namespace
{
// The file's name in the mesh file's folder, written once.
std::u16string HierarchyFile(FBXBENCHHIERARCHY::SHAPE shape, int count)
{
  FBXBENCHHIERARCHY::Write(std::filesystem::path(File()).parent_path(), shape, count);
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  const std::string name = FBXBENCHHIERARCHY::Name(shape, count);
  return std::u16string(name.begin(), name.end());
}

// One load of the file, timed; false when what it gave fails the check.
// The file named held (when given) is loaded into the object first,
// untimed.
template <class CHECK>
bool LoadFileOnce(BENCHPAIR::LAP& lap, const std::u16string& name, CHECK check, const std::u16string& held = u"")
{
  GRPOBJECT* object = new GRPOBJECT();
  GRPMODEL* first = new GRPMODEL();
  first->SetObject(object);
  const bool holds = held.empty() || first->Load(held.c_str(), 0);
  GRPMODEL* model = new GRPMODEL();
  model->SetObject(object);
  lap.Restart();
  GRPOBJECT* result = model->Load(name.c_str(), 0);
  lap.Stop();
  const bool read = holds && check(result);
  delete model;
  delete first;
  delete object;
  GRPMATERIALLIBRARY::DelInstance();
  return read;
}

// The file of ten times the records in turn with the smaller one:
// write(records) gives a file's name, check(result, records) tells a load
// that read it.
template <class WRITE, class CHECK>
void TenTimesPair(benchmark::State& state, int count, WRITE write, CHECK check)
{
  auto side = [&write, check](int records)
  {
    const std::u16string name = write(records);
    return [name, records, check](BENCHPAIR::LAP& lap)
    { return LoadFileOnce(lap, name, [records, &check](GRPOBJECT* result) { return check(result, records); }); };
  };
  auto larger = side(10 * count), smaller = side(count);
  BENCHPAIR::Run(state, larger, smaller);
}

void HierarchyPair(benchmark::State& state, FBXBENCHHIERARCHY::SHAPE shape, int count)
{
  TenTimesPair(
      state, count, [shape](int models) { return HierarchyFile(shape, models); },
      [](GRPOBJECT* result, int models) { return result && result->GetNodes()->size == (uint32_t)models + 2; });
}
} // namespace

static void ModelFbxChainLoadTenTimesAsMany(benchmark::State& state)
{
  HierarchyPair(state, FBXBENCHHIERARCHY::CHAIN, 1000);
}
BENCHMARK(ModelFbxChainLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

static void ModelFbxWideLoadTenTimesAsMany(benchmark::State& state)
{
  HierarchyPair(state, FBXBENCHHIERARCHY::WIDE, 10000);
}
BENCHMARK(ModelFbxWideLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// Files of many records (bench/fbxbenchmeshes.h, bench/fbxbenchshapes.h):
// write(folder, records) writes one and gives its path, loaded(result,
// records) tells a load that read it; ten times the records in turn with
// the smaller file.
namespace
{
template <class WRITE, class LOADED>
void WrittenPair(benchmark::State& state, int count, WRITE write, LOADED loaded)
{
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  const std::filesystem::path folder = std::filesystem::path(File()).parent_path();
  auto name = [folder, write](int records)
  {
    const std::string file = std::filesystem::path(write(folder, records)).filename().string();
    return std::u16string(file.begin(), file.end());
  };
  TenTimesPair(state, count, name, loaded);
}

// The files of many meshes or of one deformed mesh.
void MeshesPair(benchmark::State& state, FBXBENCHMESHES::SHAPE shape, int count)
{
  WrittenPair(
      state, count, [shape](const std::filesystem::path& folder, int n) { return FBXBENCHMESHES::Write(folder, shape, n); },
      [shape](GRPOBJECT* result, int n) { return FBXBENCHMESHES::Loaded(result, shape, n); });
}

// The files of many texts, curves, cameras or lights.
void ShapesPair(benchmark::State& state, FBXBENCHSHAPES::SHAPE shape, int count)
{
  FBXBENCHSHAPES::Fonts(std::filesystem::path(File()).parent_path().parent_path());
  WrittenPair(
      state, count, [shape](const std::filesystem::path& folder, int n) { return FBXBENCHSHAPES::Write(folder, shape, n); },
      [shape](GRPOBJECT* result, int n) { return FBXBENCHSHAPES::Loaded(result, shape, n); });
}
} // namespace

static void ModelFbxMeshWideLoadTenTimesAsMany(benchmark::State& state)
{
  MeshesPair(state, FBXBENCHMESHES::MESHWIDE, 1000);
}
BENCHMARK(ModelFbxMeshWideLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

static void ModelFbxMeshChainLoadTenTimesAsMany(benchmark::State& state)
{
  MeshesPair(state, FBXBENCHMESHES::MESHCHAIN, 1000);
}
BENCHMARK(ModelFbxMeshChainLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// A mesh of 50,000 points skinned by 64 bones in turn with one of 5,000.
static void ModelFbxSkinFewLoadTenTimesAsMany(benchmark::State& state)
{
  MeshesPair(state, FBXBENCHMESHES::SKINFEW, 5000);
}
BENCHMARK(ModelFbxSkinFewLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

static void ModelFbxBlendLoadTenTimesAsMany(benchmark::State& state)
{
  MeshesPair(state, FBXBENCHMESHES::BLEND, 1000);
}
BENCHMARK(ModelFbxBlendLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// One channel of 10,000 in-between shapes in turn with one of 1,000.
static void ModelFbxBlendPerLoadTenTimesAsMany(benchmark::State& state)
{
  MeshesPair(state, FBXBENCHMESHES::BLENDPER, 1000);
}
BENCHMARK(ModelFbxBlendPerLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// 10,000 Null models, each a text by its user properties, in turn with 1,000.
static void ModelFbxTextsLoadTenTimesAsMany(benchmark::State& state)
{
  ShapesPair(state, FBXBENCHSHAPES::TEXTS, 1000);
}
BENCHMARK(ModelFbxTextsLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// One model with 10,000 keyed user properties, in turn with 1,000.
static void ModelFbxCurvesOnOneLoadTenTimesAsMany(benchmark::State& state)
{
  ShapesPair(state, FBXBENCHSHAPES::CURVES1, 1000);
}
BENCHMARK(ModelFbxCurvesOnOneLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// 10,000 curves keying 3,333 models on the file's one layer, in turn with
// 1,000 on 333.
static void ModelFbxCurvesOnOneLayerLoadTenTimesAsMany(benchmark::State& state)
{
  ShapesPair(state, FBXBENCHSHAPES::NODECURVES, 1000);
}
BENCHMARK(ModelFbxCurvesOnOneLayerLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// 10,000 cameras, and 10,000 point lights, in turn with 1,000.
static void ModelFbxCamerasLoadTenTimesAsMany(benchmark::State& state)
{
  ShapesPair(state, FBXBENCHSHAPES::CAMERAS, 1000);
}
BENCHMARK(ModelFbxCamerasLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

static void ModelFbxLightsLoadTenTimesAsMany(benchmark::State& state)
{
  ShapesPair(state, FBXBENCHSHAPES::LIGHTS, 1000);
}
BENCHMARK(ModelFbxLightsLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// The MESHWIDE file loaded into an object that holds as many other models
// (FBXBENCHMESHES::WriteOthers), ten times the models in turn.
static void ModelFbxMeshWideIntoHeldTenTimesAsMany(benchmark::State& state)
{
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  auto side = [](int models)
  {
    const std::filesystem::path folder = std::filesystem::path(File()).parent_path();
    FBXBENCHMESHES::Write(folder, FBXBENCHMESHES::MESHWIDE, models);
    const std::string held = std::filesystem::path(FBXBENCHMESHES::WriteOthers(folder, models)).filename().string();
    const std::string name = FBXBENCHMESHES::Name(FBXBENCHMESHES::MESHWIDE, models);
    auto check = [models](GRPOBJECT* result)
    { return result && result->GetElements()->size == 2 * (uint32_t)models; };
    return [name = std::u16string(name.begin(), name.end()), held = std::u16string(held.begin(), held.end()),
            check](BENCHPAIR::LAP& lap) { return LoadFileOnce(lap, name, check, held); };
  };
  BENCHPAIR::Run(state, side(10000), side(1000));
}
BENCHMARK(ModelFbxMeshWideIntoHeldTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// The MESHWIDE file loaded into an object that holds the same file: every
// model and geometry link names a held model, ten times the models in turn.
static void ModelFbxMeshWideIntoSameTenTimesAsMany(benchmark::State& state)
{
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  auto side = [](int models)
  {
    FBXBENCHMESHES::Write(std::filesystem::path(File()).parent_path(), FBXBENCHMESHES::MESHWIDE, models);
    const std::string name = FBXBENCHMESHES::Name(FBXBENCHMESHES::MESHWIDE, models);
    auto check = [models](GRPOBJECT* result) { return result && result->GetElements()->size == (uint32_t)models; };
    return [name = std::u16string(name.begin(), name.end()), check](BENCHPAIR::LAP& lap)
    { return LoadFileOnce(lap, name, check, name); };
  };
  BENCHPAIR::Run(state, side(10000), side(1000));
}
BENCHMARK(ModelFbxMeshWideIntoSameTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);
