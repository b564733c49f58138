// The FBX text reader on a generated mesh file of about 50 MB (triangles,
// ByPolygonVertex normals, IndexToDirect UVs, ByPolygon materials), read
// into a model (mode 3, meshes filled, nothing drawn) against a plain read
// of the same file into memory. The ratio of the two MB/s figures tells
// what the parse costs over the disk or page cache.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "entity/mopraanimation.h"
#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "platform/moprafactory.h"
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
} // namespace

static void FbxModel(benchmark::State& state)
{
  const std::string& path = File();
  for (auto _ : state)
  {
    MOPRA::OBJECT* object = MOPRA::MODEL::CreateFromFBX(path, 0, 3);
    state.PauseTiming();
    if (!object || object->GetParts()->GetSize() != 1 ||
        object->GetParts()->Get(0)->GetMesh()->GetVertexCount() != 6 * (FBXBENCHMESH::SIDE - 1) * (FBXBENCHMESH::SIDE - 1))
      state.SkipWithError("file not read");
    MODELFILES::DeleteLoaded();
    state.ResumeTiming();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)std::filesystem::file_size(path));
}
BENCHMARK(FbxModel)->Unit(benchmark::kMillisecond)->MinTime(3.0);

static void FbxPlainRead(benchmark::State& state)
{
  const std::string& path = File();
  for (auto _ : state)
  {
    std::ifstream file(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)std::filesystem::file_size(path));
}
BENCHMARK(FbxPlainRead)->Unit(benchmark::kMillisecond)->MinTime(3.0);
