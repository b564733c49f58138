// The OBJ reader against tinyobjloader's ObjReader on the same generated
// file of about 100 MB (one "# object", v, vt, vn, triangle faces a/b/c),
// both from the file into their own records (no GL), and against
// tinyobjloader followed by writing the reader's 58-float records once
// (ObjTinyObjRecords, the peer of the whole load). "peak_MiB" is the
// process's peak memory: run one benchmark per process to compare peaks.
#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <cstring> // memcpy
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpobject.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "import/grpfile3dobj.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "bench/benchrecords.h"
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

// tinyobjloader as both its benchmarks run it: polygons as written, no
// vertex colours.
tinyobj::ObjReaderConfig TinyObjConfig()
{
  tinyobj::ObjReaderConfig config;
  config.triangulate = false;
  config.vertex_color = false;
  return config;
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
  state.counters["peak_MiB"] = BENCHRECORDS::PeakMiB();
}
BENCHMARK(ObjMopra)->Unit(benchmark::kMillisecond)->MinTime(3.0);

static void ObjTinyObjLoader(benchmark::State& state)
{
  const std::string& path = File();
  const tinyobj::ObjReaderConfig config = TinyObjConfig();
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
  state.counters["peak_MiB"] = BENCHRECORDS::PeakMiB();
}
BENCHMARK(ObjTinyObjLoader)->Unit(benchmark::kMillisecond)->MinTime(3.0);

static void ObjTinyObjRecords(benchmark::State& state)
{
  const std::string& path = File();
  const tinyobj::ObjReaderConfig config = TinyObjConfig();
  for (auto _ : state)
  {
    tinyobj::ObjReader reader;
    reader.ParseFromFile(path, config);
    const tinyobj::attrib_t& attrib = reader.GetAttrib();
    const std::vector<tinyobj::index_t>& corners = reader.GetShapes()[0].mesh.indices;
    float* records = new float[corners.size() * GRPMESH_VERTEX_FLOATS];
    int32_t* indices = new int32_t[corners.size()];
    for (size_t v = 0; v < corners.size(); v++)
    {
      // Made whole, then copied out: the records are written once.
      float record[GRPMESH_VERTEX_FLOATS] = {};
      const tinyobj::index_t& corner = corners[v];
      memcpy(record + GRPMESH_VERTEX_POSITION, &attrib.vertices[3 * (size_t)corner.vertex_index], 12);
      memcpy(record + GRPMESH_VERTEX_NORMAL, &attrib.normals[3 * (size_t)corner.normal_index], 12);
      memcpy(record + GRPMESH_VERTEX_TEXCOORD, &attrib.texcoords[2 * (size_t)corner.texcoord_index], 8);
      memcpy(records + v * GRPMESH_VERTEX_FLOATS, record, sizeof record);
      indices[v] = (int32_t)v;
    }
    benchmark::DoNotOptimize(records);
    benchmark::DoNotOptimize(indices);
    benchmark::ClobberMemory();
    state.PauseTiming();
    if (corners.size() != 3 * 940000)
      state.SkipWithError("file not read");
    delete[] records;
    delete[] indices;
    state.ResumeTiming();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)std::filesystem::file_size(path));
  state.counters["peak_MiB"] = BENCHRECORDS::PeakMiB();
}
BENCHMARK(ObjTinyObjRecords)->Unit(benchmark::kMillisecond)->MinTime(3.0);
