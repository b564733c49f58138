// The FBX text reader on a generated mesh file of about 50 MB (triangles,
// ByPolygonVertex normals, IndexToDirect UVs, ByPolygon materials), read
// into a model (mode 3, meshes filled, nothing drawn) in turn with its peer,
// the parse followed by writing the mesh's 31-float records once; the parse
// alone (the file read in bulk, its blocks and the geometry's arrays); and a
// plain bulk read of the same file into memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory> // unique_ptr
#include <string>
#include <vector>

#include "entity/mopraanimation.h"
#include "entity/mopraentity.h"
#include "entity/moprafbxblock.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "platform/moprafactory.h"
#include "bench/benchpair.h"
#include "bench/benchrecords.h"
#include "bench/fbxbenchmesh.h"
#include "tests/entity/modelfiles.h"

namespace
{
const std::string& File()
{
  static std::string path;
  if (!path.empty())
    return path;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "mopra_fbx_bench";
  std::filesystem::create_directories(folder);
  path = (folder / "bench.fbx").string();
  std::ofstream(path, std::ios::binary) << FBXBENCHMESH::Generate();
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

// The geometry's arrays as the reader reads them.
struct ARRAYS
{
  std::vector<double> vertices, normals, uvs;
  std::vector<int32_t> polygons, uvIndex, materials;

  // The array a keyword names, or null.
  std::vector<double>* Numbers(const std::string& key)
  {
    return key == "Vertices:" ? &vertices : key == "Normals:" ? &normals : key == "UV:" ? &uvs : nullptr;
  }
  std::vector<int32_t>* Integers(const std::string& key)
  {
    return key == "PolygonVertexIndex:" ? &polygons
           : key == "UVIndex:"          ? &uvIndex
           : key == "Materials:"        ? &materials
                                        : nullptr;
  }
};

// Parses the block's children and reads the arrays among them, those of its
// layer elements too.
void ReadArrays(MOPRA::FBX::BLOCK* block, ARRAYS& out)
{
  block->ParseChildren();
  for (auto& child : block->GetChildren())
  {
    const std::string& key = child->GetKeyword();
    if (key.rfind("LayerElement", 0) == 0)
      ReadArrays(child.get(), out);
    else if (std::vector<double>* numbers = out.Numbers(key))
      *numbers = child->ReadDoubles();
    else if (std::vector<int32_t>* integers = out.Integers(key))
      *integers = child->ReadIntegers();
  }
}

// Reads the file in bulk and parses its blocks and the geometry's arrays.
bool Parse(ARRAYS& out)
{
  // Memory taken as the model's own read takes it (MODEL::ReadFileText).
  size_t size = 0;
  std::unique_ptr<char[]> text = BENCHRECORDS::ReadWhole(File(), size, false);
  MOPRA::FBX::BLOCK document;
  document.ParseBlocks(std::string_view(text.get(), size));
  MOPRA::FBX::BLOCK* objects = document.FindBlock("Objects:");
  if (!objects)
    return false;
  objects->ParseChildren();
  MOPRA::FBX::BLOCK* geometry = objects->FindChild("Geometry:");
  if (!geometry)
    return false;
  ReadArrays(geometry, out);
  return !out.vertices.empty() && out.normals.size() == 3 * out.polygons.size();
}

// The parse, then the records when asked (given to the caller, as the
// model keeps its mesh); false when the file is not read.
bool ParseOnce(BENCHRECORDS::RECORDS* records)
{
  ARRAYS arrays;
  if (!Parse(arrays))
    return false;
  if (records)
    *records = BENCHRECORDS::Write<MOPRA::MESH::VERTEX_FLOATS>(
        arrays.polygons.size(), arrays.vertices.data(),
        [&arrays](size_t v) { return BENCHRECORDS::PointOf(arrays.polygons[v]); }, arrays.normals.data(),
        arrays.uvs.data(), [&arrays](size_t v) { return arrays.uvIndex[v]; });
  return true;
}

// The model read, then checked and deleted untimed.
bool ModelOnce(BENCHPAIR::LAP& lap, const std::string& path)
{
  MOPRA::OBJECT* object = MOPRA::MODEL::CreateFromFBX(path, 0, 3);
  lap.Stop();
  bool read = object && object->GetParts()->GetSize() == 1 &&
              object->GetParts()->Get(0)->GetMesh()->GetVertexCount() ==
                  6 * (FBXBENCHMESH::SIDE - 1) * (FBXBENCHMESH::SIDE - 1);
  MODELFILES::DeleteLoaded();
  return read;
}
} // namespace

// The model and its peer in turn (bench/benchpair.h); "ratio" is the
// model's time over the peer's. Each keeps what it made (the model, the
// records) untimed until the check.
static void FbxModelAgainstParseRecords(benchmark::State& state)
{
  const std::string& path = File();
  auto model = [&path](BENCHPAIR::LAP& lap) { return ModelOnce(lap, path); };
  BENCHPAIR::Run(state, model, BENCHPAIR::Keeping<BENCHRECORDS::RECORDS>(ParseOnce));
}
BENCHMARK(FbxModelAgainstParseRecords)->Unit(benchmark::kMillisecond)->Iterations(31);

static void FbxParse(benchmark::State& state)
{
  BENCHPAIR::RunAlone(state, [] { return ParseOnce(nullptr); });
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)std::filesystem::file_size(File()));
}
BENCHMARK(FbxParse)->Unit(benchmark::kMillisecond)->MinTime(3.0);

static void FbxPlainRead(benchmark::State& state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(Read().data());
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)std::filesystem::file_size(File()));
}
BENCHMARK(FbxPlainRead)->Unit(benchmark::kMillisecond)->MinTime(3.0);
