// The OBJ reader against tinyobjloader's ObjReader on the same generated
// file of about 100 MB (one "# object", v, vt, vn, triangle faces a/b/c),
// both from the file into their own records (no GL).
#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpobject.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "import/grpfile3dobj.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "tests/import/objgenerator.h"

namespace
{
// The file, written once per run into a temporary folder that is also the
// "graphics" folder.
const std::string& File()
{
  static std::string path;
  if (!path.empty())
    return path;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "mopra_obj_bench";
  std::filesystem::create_directories(folder / "graphics");
  path = (folder / "graphics" / "bench.obj").string();
  std::ofstream(path, std::ios::binary) << GenerateObj(1, 470000, 940000, 1, false);
  PATHMANAGER::GetInstance()->SetBasePath(GRPSTRING(folder.string()).Get());
  PATHMANAGER::GetInstance()->AddPath(u"graphics");
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  return path;
}
} // namespace

static void ObjMopra(benchmark::State& state)
{
  const std::string& path = File();
  for (auto _ : state)
  {
    GRPFILE3DOBJ reader;
    GRPOBJECT* object = new GRPOBJECT();
    reader.SetObject(object);
    benchmark::DoNotOptimize(reader.Load(u"bench.obj"));
    state.PauseTiming();
    if (object->GetElements()->size != 1 || object->GetElements()->data[0]->GetMesh()->GetFaces()->size != 940000)
      state.SkipWithError("file not read");
    delete object;
    state.ResumeTiming();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)std::filesystem::file_size(path));
}
BENCHMARK(ObjMopra)->Unit(benchmark::kMillisecond)->MinTime(3.0);

static void ObjTinyObjLoader(benchmark::State& state)
{
  const std::string& path = File();
  tinyobj::ObjReaderConfig config;
  config.triangulate = false;
  config.vertex_color = false;
  for (auto _ : state)
  {
    tinyobj::ObjReader reader;
    benchmark::DoNotOptimize(reader.ParseFromFile(path, config));
    state.PauseTiming();
    if (reader.GetShapes().size() != 1 || reader.GetShapes()[0].mesh.indices.size() != 3 * 940000)
      state.SkipWithError("file not read");
    state.ResumeTiming();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)std::filesystem::file_size(path));
}
BENCHMARK(ObjTinyObjLoader)->Unit(benchmark::kMillisecond)->MinTime(3.0);
