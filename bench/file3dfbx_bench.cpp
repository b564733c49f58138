// The classic FBX text reader (GRPFILE3DFBX) on the generated mesh file of
// about 50 MB, no GL: the whole load (lines, tree, arrays, objects, links)
// and the parse alone (lines, tree and arrays: the same text without its
// "Connections" block, which the reader refuses right after parsing), the
// parse followed by writing the mesh's 58-float records once from its
// arrays (the peer of the whole load), and a plain read of the file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchpair.h"
#include "bench/benchrecords.h"
#include "bench/fbxbenchheader.h"
#include "bench/fbxbenchhierarchy.h"
#include "bench/fbxbenchmeshes.h"
#include "bench/fbxbenchshapes.h"
#include "bench/fbxbenchmesh.h"
#include "foundation/klogsink.h"
#include "geometry/grpanimationcontrol.h"
#include "graphics/grpelement.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpobject.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "import/fbxdata.h"
#include "import/fbxnode.h"
#include "import/grpfile3dfbx.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

namespace
{
// The file, its header naming the exporter.
const std::string& File()
{
  static std::string path;
  if (!path.empty())
    return path;
  std::string text = FBXBENCHMESH::Generate();
  size_t header = text.find("\tFBXVersion");
  text.insert(header, FBXBENCHHEADER::SCENEINFO);
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "mopra_file3dfbx_bench";
  std::filesystem::create_directories(folder);
  path = (folder / "bench.fbx").string();
  std::ofstream(path, std::ios::binary) << text;
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  return path;
}

std::string Read()
{
  std::ifstream file(File(), std::ios::binary);
  std::string text(std::filesystem::file_size(File()), '\0');
  file.read(&text[0], (std::streamsize)text.size());
  return text;
}

// The first node of the tree whose key is the name, depth first.
FBXNode* Find(FBXNode* node, const char* name)
{
  if (node->data && node->data->key == name)
    return node;
  for (FBXNode* child : node->children)
    if (FBXNode* found = Find(child, name))
      return found;
  return nullptr;
}

// The records of the parsed tree's geometry, written once and given to the
// caller, as the reader's object keeps its mesh.
bool WriteRecords(FBXNode* root, BENCHRECORDS::RECORDS& records)
{
  FBXNode* vertices = root ? Find(root, "Vertices") : nullptr;
  FBXNode* polygons = root ? Find(root, "PolygonVertexIndex") : nullptr;
  FBXNode* normals = root ? Find(root, "Normals") : nullptr;
  FBXNode* uvs = root ? Find(root, "UV") : nullptr;
  FBXNode* uvIndex = root ? Find(root, "UVIndex") : nullptr;
  if (!vertices || !polygons || !normals || !uvs || !uvIndex)
    return false;
  const std::vector<int64_t>& corners = polygons->data->Integers();
  const std::vector<int64_t>& uvEntries = uvIndex->data->Integers();
  records = BENCHRECORDS::Write<GRPMESH_VERTEX_FLOATS>(
      corners.size(), vertices->data->Numbers().data(),
      [&corners](size_t v) { return BENCHRECORDS::PointOf(corners[v]); }, normals->data->Numbers().data(),
      uvs->data->Numbers().data(), [&uvEntries](size_t v) { return uvEntries[v]; });
  return true;
}

// What one load does.
enum WORK
{
  WHOLE,        // the whole load
  PARSE,        // the text without "Connections", which the reader refuses after parsing
  PARSERECORDS, // the same, then the records
};

// One load of the file; stop() is called when the work is done, before the
// check and the deletes. False when the file was not read as expected.
template <class STOP>
bool LoadOnce(WORK work, STOP stop)
{
  const size_t triangles = 2 * (size_t)(FBXBENCHMESH::SIDE - 1) * (FBXBENCHMESH::SIDE - 1);
  std::string text = Read();
  if (work != WHOLE)
    text.replace(text.rfind("Connections:"), 12, "Unlinked:   ");
  GRPOBJECT* object = new GRPOBJECT();
  GRPFILE3DFBX* reader = new GRPFILE3DFBX();
  reader->SetObject(object);
  GRPOBJECT* result = reader->LoadText(text, u"bench.fbx");
  BENCHRECORDS::RECORDS records;
  bool written = work != PARSERECORDS || WriteRecords(reader->GetRoot(), records);
  stop();
  bool read = work != WHOLE ? !result && reader->GetRoot() && written
                            : result && result->GetElements()->size == 1 &&
                                  result->GetElements()->data[0]->GetMesh()->GetFaces()->size == triangles;
  delete reader;
  delete object;
  GRPMATERIALLIBRARY::DelInstance();
  return read;
}
} // namespace

// The whole load and its peer, the parse and the records, in turn
// (bench/benchpair.h); "ratio" is the load's time over the peer's.
static void File3dFbxLoadAgainstParseRecords(benchmark::State& state)
{
  File();
  auto side = [](WORK work) { return [work](BENCHPAIR::LAP& lap) { return LoadOnce(work, [&lap] { lap.Stop(); }); }; };
  BENCHPAIR::Run(state, side(WHOLE), side(PARSERECORDS));
  state.SetBytesProcessed((int64_t)state.iterations() * 2 * (int64_t)std::filesystem::file_size(File()));
}
BENCHMARK(File3dFbxLoadAgainstParseRecords)->Unit(benchmark::kMillisecond)->Iterations(31);

static void File3dFbxParse(benchmark::State& state)
{
  File();
  for (auto _ : state)
  {
    bool read = LoadOnce(PARSE, [&state] { state.PauseTiming(); });
    state.ResumeTiming();
    if (!read)
    {
      state.SkipWithError("file not read");
      break;
    }
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)std::filesystem::file_size(File()));
}
BENCHMARK(File3dFbxParse)->Unit(benchmark::kMillisecond)->MinTime(3.0);

static void File3dFbxPlainRead(benchmark::State& state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(Read().data());
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)std::filesystem::file_size(File()));
}
BENCHMARK(File3dFbxPlainRead)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The hierarchy files (bench/fbxbenchhierarchy.h): a load of a file with
// ten times the models in turn with that of the smaller file; "ratio" is
// the larger file's time over the smaller's (the frees: fbxfree_bench).
namespace
{
// The file written once, beside the mesh file.
std::string HierarchyFile(FBXBENCHHIERARCHY::SHAPE shape, int count)
{
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  return FBXBENCHHIERARCHY::Write(std::filesystem::temp_directory_path() / "mopra_file3dfbx_bench", shape, count);
}

std::string ReadText(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  std::string text(std::filesystem::file_size(path), '\0');
  file.read(&text[0], (std::streamsize)text.size());
  return text;
}

// One load of the file, timed; false when what it gave fails the check.
// The file at held (when given) is loaded into the object first, untimed.
template <class CHECK>
bool LoadFileOnce(BENCHPAIR::LAP& lap, const std::string& path, CHECK check, const std::string& held = "")
{
  GRPOBJECT* object = new GRPOBJECT();
  GRPFILE3DFBX* first = new GRPFILE3DFBX();
  first->SetObject(object);
  const bool holds = held.empty() || first->LoadText(ReadText(held), u"held.fbx");
  const std::string text = ReadText(path);
  GRPFILE3DFBX* reader = new GRPFILE3DFBX();
  reader->SetObject(object);
  lap.Restart();
  GRPOBJECT* result = reader->LoadText(text, u"hierarchy.fbx");
  lap.Stop();
  const bool read = holds && check(result);
  delete reader;
  delete first;
  delete object;
  GRPMATERIALLIBRARY::DelInstance();
  return read;
}

// The file of ten times the records in turn with the smaller one:
// write(records) gives a file's path, check(result, records) tells a load
// that read it.
template <class WRITE, class CHECK>
void TenTimesPair(benchmark::State& state, int count, WRITE write, CHECK check)
{
  auto side = [&write, check](int records)
  {
    const std::string path = write(records);
    return [path, records, check](BENCHPAIR::LAP& lap)
    { return LoadFileOnce(lap, path, [records, &check](GRPOBJECT* result) { return check(result, records); }); };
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

static void File3dFbxChainLoadTenTimesAsMany(benchmark::State& state)
{
  HierarchyPair(state, FBXBENCHHIERARCHY::CHAIN, 1000);
}
BENCHMARK(File3dFbxChainLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

static void File3dFbxWideLoadTenTimesAsMany(benchmark::State& state)
{
  HierarchyPair(state, FBXBENCHHIERARCHY::WIDE, 10000);
}
BENCHMARK(File3dFbxWideLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// Files of many records (bench/fbxbenchmeshes.h, bench/fbxbenchshapes.h):
// write(folder, records) writes one and gives its path, loaded(result,
// records) tells a load that read it; ten times the records in turn with
// the smaller file.
namespace
{
const std::filesystem::path& Folder()
{
  static const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mopra_file3dfbx_bench";
  return folder;
}

template <class WRITE, class LOADED>
void WrittenPair(benchmark::State& state, int count, WRITE write, LOADED loaded)
{
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  TenTimesPair(state, count, [write](int records) { return write(Folder(), records); }, loaded);
}

// The files of many meshes or of one deformed mesh.
void MeshesPair(benchmark::State& state, FBXBENCHMESHES::SHAPE shape, int count)
{
  WrittenPair(
      state, count, [shape](const std::filesystem::path& folder, int n) { return FBXBENCHMESHES::Write(folder, shape, n); },
      [shape](GRPOBJECT* result, int n) { return FBXBENCHMESHES::Loaded(result, shape, n); });
}

// The files of many texts, curves or takes; loaded(result, records) tells
// a load that read one.
template <class LOADED>
void ShapesPair(benchmark::State& state, FBXBENCHSHAPES::SHAPE shape, int count, LOADED loaded)
{
  FBXBENCHSHAPES::Fonts(Folder());
  WrittenPair(
      state, count, [shape](const std::filesystem::path& folder, int n) { return FBXBENCHSHAPES::Write(folder, shape, n); },
      loaded);
}

void ShapesPair(benchmark::State& state, FBXBENCHSHAPES::SHAPE shape, int count)
{
  ShapesPair(state, shape, count, [shape](GRPOBJECT* result, int n) { return FBXBENCHSHAPES::Loaded(result, shape, n); });
}
} // namespace

static void File3dFbxMeshWideLoadTenTimesAsMany(benchmark::State& state)
{
  MeshesPair(state, FBXBENCHMESHES::MESHWIDE, 1000);
}
BENCHMARK(File3dFbxMeshWideLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

static void File3dFbxMeshChainLoadTenTimesAsMany(benchmark::State& state)
{
  MeshesPair(state, FBXBENCHMESHES::MESHCHAIN, 1000);
}
BENCHMARK(File3dFbxMeshChainLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// A mesh of 50,000 points skinned by 64 bones in turn with one of 5,000.
static void File3dFbxSkinFewLoadTenTimesAsMany(benchmark::State& state)
{
  MeshesPair(state, FBXBENCHMESHES::SKINFEW, 5000);
}
BENCHMARK(File3dFbxSkinFewLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

static void File3dFbxBlendLoadTenTimesAsMany(benchmark::State& state)
{
  MeshesPair(state, FBXBENCHMESHES::BLEND, 1000);
}
BENCHMARK(File3dFbxBlendLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// One channel of 10,000 in-between shapes in turn with one of 1,000.
static void File3dFbxBlendPerLoadTenTimesAsMany(benchmark::State& state)
{
  MeshesPair(state, FBXBENCHMESHES::BLENDPER, 1000);
}
BENCHMARK(File3dFbxBlendPerLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// 10,000 Null models, each a text by its user properties (the value
// written "v,0"), in turn with 1,000.
static void File3dFbxTextsLoadTenTimesAsMany(benchmark::State& state)
{
  ShapesPair(state, FBXBENCHSHAPES::TEXTS2, 1000);
}
BENCHMARK(File3dFbxTextsLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

namespace
{
// The load keeps one animation stack, the file's current take, whose layer
// keys the top alone.
bool KeepsTheTopsTake(GRPOBJECT* result, int)
{
  auto* control = result ? dynamic_cast<GRPANIMATION::CONTROL*>(result->GetAnimationControl()) : nullptr;
  return control && control->GetStacks()->GetSize() == 1 && FBXBENCHSHAPES::LayerNodes(result) == 1;
}
} // namespace

// 10,000 takes, each a stack, layer, curve node and curve of its own, in
// turn with 1,000. "peak_MiB" is the process's peak memory: run alone in
// its process, that of the larger file's text and load.
static void File3dFbxTakesLoadTenTimesAsMany(benchmark::State& state)
{
  ShapesPair(state, FBXBENCHSHAPES::TAKES, 1000, KeepsTheTopsTake);
  state.counters["peak_MiB"] = BENCHRECORDS::PeakMiB();
}
BENCHMARK(File3dFbxTakesLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// 10,000 curve nodes and curves keying user properties of one model, in
// turn with 1,000; "peak_MiB" as for the takes. This reader animates no
// user property: of the file's curve nodes the top's rotation alone stays.
static void File3dFbxCurvesOnOneLoadTenTimesAsMany(benchmark::State& state)
{
  ShapesPair(state, FBXBENCHSHAPES::CURVES1, 1000, KeepsTheTopsTake);
  state.counters["peak_MiB"] = BENCHRECORDS::PeakMiB();
}
BENCHMARK(File3dFbxCurvesOnOneLoadTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

namespace
{
// The MESHWIDE file loaded into an object that holds what the file at
// held(folder, models) gives, ten times the models in turn; the object
// then holds elements elements a model.
template <class HELD>
void IntoHeldPair(benchmark::State& state, HELD held, uint32_t elements)
{
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mopra_file3dfbx_bench";
  auto side = [&folder, held, elements](int models)
  {
    const std::string path = FBXBENCHMESHES::Write(folder, FBXBENCHMESHES::MESHWIDE, models);
    const std::string first = held(folder, models);
    auto check = [models, elements](GRPOBJECT* result)
    { return result && result->GetElements()->size == elements * (uint32_t)models; };
    return [path, first, check](BENCHPAIR::LAP& lap) { return LoadFileOnce(lap, path, check, first); };
  };
  BENCHPAIR::Run(state, side(10000), side(1000));
}
} // namespace

// Into an object that holds as many other models (FBXBENCHMESHES::WriteOthers).
static void File3dFbxMeshWideIntoHeldTenTimesAsMany(benchmark::State& state)
{
  IntoHeldPair(state, FBXBENCHMESHES::WriteOthers, 2);
}
BENCHMARK(File3dFbxMeshWideIntoHeldTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// Into an object that holds the same file: every model and geometry link
// names a held model.
static void File3dFbxMeshWideIntoSameTenTimesAsMany(benchmark::State& state)
{
  IntoHeldPair(state, [](const std::filesystem::path& folder, int models)
               { return FBXBENCHMESHES::Write(folder, FBXBENCHMESHES::MESHWIDE, models); }, 1);
}
BENCHMARK(File3dFbxMeshWideIntoSameTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

namespace
{
// Files of ten meshes loaded into one object in turn, with the program
// library made as a renderer makes it, timed whole: each load gives every
// element held its default program.
bool ManyIntoOneOnce(BENCHPAIR::LAP& lap, const std::string& text, int files)
{
  // Each file's models named apart ("Model::N1" is "Model::F7_1" in file 7).
  std::vector<std::string> texts(files, text);
  for (int i = 0; i < files; i++)
    for (size_t at = texts[i].find("Model::N"); at != std::string::npos; at = texts[i].find("Model::N", at))
      texts[i].replace(at + 7, 1, "F" + std::to_string(i) + "_");
  GRPOBJECT* object = new GRPOBJECT();
  lap.Restart();
  bool read = true;
  for (int i = 0; i < files && read; i++)
  {
    GRPFILE3DFBX reader;
    reader.SetObject(object);
    read = reader.LoadText(texts[i], u"meshes.fbx") == object;
  }
  lap.Stop();
  read = read && object->GetElements()->size == 10u * (uint32_t)files;
  delete object;
  GRPMATERIALLIBRARY::DelInstance();
  return read;
}
} // namespace

// 1,000 files into one object against 100.
static void File3dFbxManyIntoOneWithProgramsTenTimesAsMany(benchmark::State& state)
{
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
  const std::string text = ReadText(FBXBENCHMESHES::Write(
      std::filesystem::temp_directory_path() / "mopra_file3dfbx_bench", FBXBENCHMESHES::MESHWIDE, 10));
  auto side = [&text](int files) { return [&text, files](BENCHPAIR::LAP& lap) { return ManyIntoOneOnce(lap, text, files); }; };
  BENCHPAIR::Run(state, side(1000), side(100));
  GRPSHADERLIBRARY::DeleteInstance();
}
BENCHMARK(File3dFbxManyIntoOneWithProgramsTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(5);
