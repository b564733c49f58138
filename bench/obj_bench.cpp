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
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "import/grpfile3dobj.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "bench/benchpair.h"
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

// Files of N triangles with a material per ten ("usemtl" before each ten, N/10
// materials in the file's library), as the generator writes them:
// the load of ten times the triangles and materials in turn with the fewer,
// by both readers. "ratio" is the larger file's time over the smaller's; a
// material found in a constant time per "usemtl" gives about 10 for both.
namespace
{
std::string MaterialsName(int triangles)
{
  return "mtl" + std::to_string(triangles) + ".obj";
}

// The file and its library, written once into the "graphics" folder.
std::string MaterialsFile(int triangles)
{
  const std::filesystem::path folder = std::filesystem::path(File()).parent_path();
  const std::string name = MaterialsName(triangles);
  const std::string library = "mtl" + std::to_string(triangles) + ".mtl";
  const int points = triangles / 2 + 1;
  std::string text = "mtllib " + library + "\n", materials;
  for (int m = 0; m < triangles / 10; m++)
    materials += "newmtl m" + std::to_string(m) + "\nKd " + std::to_string(m % 10 / 10.0) + " 0.5 0.5\n";
  for (int row = 0; row < 2; row++)
    for (int i = 0; i < points; i++)
      text += "v " + std::to_string(i % 1000) + " " + std::to_string(row + 2 * (i / 1000)) + " " +
              std::to_string(i % 7) + "\nvt " + std::to_string((double)i / points) + " " + std::to_string(row) +
              "\nvn 0 0 1\n";
  for (int f = 0; f < triangles; f++)
  {
    if (f % 10 == 0)
      text += "usemtl m" + std::to_string(f / 10) + "\n";
    const int i = f / 2;
    const int a = f % 2 == 0 ? i + 1 : i + 2, b = f % 2 == 0 ? i + 2 : points + i + 2, c = points + i + 1;
    text += "f";
    for (int corner : {a, b, c})
      text += " " + std::to_string(corner) + "/" + std::to_string(corner) + "/" + std::to_string(corner);
    text += "\n";
  }
  std::ofstream(folder / library, std::ios::binary) << materials;
  std::ofstream(folder / name, std::ios::binary) << text;
  return (folder / name).string();
}

// The reader's load of the named file of the "graphics" folder, timed: the
// object it filled (the caller deletes it), null when the load failed.
GRPOBJECT* MopraLoadOnce(BENCHPAIR::LAP& lap, const std::string& name)
{
  const std::u16string wide(name.begin(), name.end());
  GRPFILE3DOBJ reader;
  GRPOBJECT* object = new GRPOBJECT();
  reader.SetObject(object);
  const bool loaded = reader.Load(wide.c_str()) == object;
  lap.Stop();
  if (loaded)
    return object;
  delete object;
  return nullptr;
}

// One load by the reader, timed; false when not every triangle was read.
bool MopraMaterialsOnce(BENCHPAIR::LAP& lap, int triangles)
{
  GRPOBJECT* object = MopraLoadOnce(lap, MaterialsName(triangles));
  const bool loaded = object != nullptr;
  uint32_t faces = 0;
  for (uint32_t e = 0; loaded && e < object->GetElements()->size; e++)
    faces += object->GetElements()->data[e]->GetMesh()->GetFaces()->size;
  delete object;
  GRPMATERIALLIBRARY::DelInstance();
  return faces == (uint32_t)triangles;
}

// One load by tinyobjloader, timed; false when not every triangle was read.
bool TinyObjMaterialsOnce(BENCHPAIR::LAP& lap, const std::string& path, int triangles)
{
  tinyobj::ObjReader reader;
  const bool loaded = reader.ParseFromFile(path, TinyObjConfig());
  lap.Stop();
  return loaded && reader.GetShapes().size() == 1 &&
         reader.GetShapes()[0].mesh.indices.size() == 3 * (size_t)triangles &&
         reader.GetMaterials().size() == (size_t)triangles / 10;
}

const int MATERIALS_TRIANGLES = 10000;
} // namespace

static void ObjMopraMaterialsTenTimesAsMany(benchmark::State& state)
{
  MaterialsFile(10 * MATERIALS_TRIANGLES);
  MaterialsFile(MATERIALS_TRIANGLES);
  auto side = [](int triangles) { return [triangles](BENCHPAIR::LAP& lap) { return MopraMaterialsOnce(lap, triangles); }; };
  BENCHPAIR::Run(state, side(10 * MATERIALS_TRIANGLES), side(MATERIALS_TRIANGLES));
}
BENCHMARK(ObjMopraMaterialsTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(5);

static void ObjTinyObjLoaderMaterialsTenTimesAsMany(benchmark::State& state)
{
  const std::string larger = MaterialsFile(10 * MATERIALS_TRIANGLES), smaller = MaterialsFile(MATERIALS_TRIANGLES);
  auto side = [](const std::string& path, int triangles)
  { return [path, triangles](BENCHPAIR::LAP& lap) { return TinyObjMaterialsOnce(lap, path, triangles); }; };
  BENCHPAIR::Run(state, side(larger, 10 * MATERIALS_TRIANGLES), side(smaller, MATERIALS_TRIANGLES));
}
BENCHMARK(ObjTinyObjLoaderMaterialsTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(15);

// Files of N "mtllib" lines, each naming a library of one material of its
// own, then N groups of two triangles each with its "usemtl": the load of
// ten times the libraries in turn with the fewer.
namespace
{
std::string LibrariesName(int libraries)
{
  return "objlibs" + std::to_string(libraries) + ".obj";
}

// The file and its libraries (in "libsN/"), written once into the
// "graphics" folder.
void LibrariesFile(int libraries)
{
  const std::filesystem::path folder = std::filesystem::path(File()).parent_path();
  const std::string shelf = "libs" + std::to_string(libraries);
  std::filesystem::create_directories(folder / shelf);
  std::string text;
  for (int k = 0; k < libraries; k++)
  {
    const std::string library = shelf + "/lib" + std::to_string(k) + ".mtl";
    std::ofstream(folder / library, std::ios::binary)
        << "newmtl m" << k << "\nKd " << std::to_string(k % 10 / 10.0) << " 0.5 0.5\n";
    text += "mtllib " + library + "\n";
  }
  const int points = libraries + 2;
  for (int i = 0; i < points; i++)
    text += "v " + std::to_string(i % 1000) + " " + std::to_string(2 * (i / 1000)) + " 0\nv " +
            std::to_string(i % 1000) + " " + std::to_string(2 * (i / 1000) + 1) + " 0\n";
  for (int k = 0; k < libraries; k++)
  {
    const int a = 2 * k + 1, b = 2 * k + 3;
    text += "g g" + std::to_string(k) + "\nusemtl m" + std::to_string(k) + "\nf " + std::to_string(a) + " " +
            std::to_string(a + 1) + " " + std::to_string(b) + "\nf " + std::to_string(a + 1) + " " +
            std::to_string(b + 1) + " " + std::to_string(b) + "\n";
  }
  std::ofstream(folder / LibrariesName(libraries), std::ios::binary) << text;
}

// One load, timed; false unless every group has its two triangles and the
// material its library gives.
bool LibrariesOnce(BENCHPAIR::LAP& lap, int libraries)
{
  GRPOBJECT* object = MopraLoadOnce(lap, LibrariesName(libraries));
  bool whole = object && object->GetElements()->size == (uint32_t)libraries;
  for (uint32_t e = 0; whole && e < object->GetElements()->size; e++)
  {
    GRPELEMENT* element = object->GetElements()->data[e];
    GRPMATERIAL* material = element->GetNode() ? element->GetNode()->GetMaterial() : nullptr;
    whole = element->GetMesh()->GetFaces()->size == 2 && material &&
            *material->GetName() == GRPSTRING("m" + std::to_string(e)).Get();
  }
  delete object;
  GRPMATERIALLIBRARY::DelInstance();
  return whole;
}
} // namespace

static void ObjMopraLibrariesTenTimesAsMany(benchmark::State& state)
{
  LibrariesFile(10000);
  LibrariesFile(1000);
  auto side = [](int libraries) { return [libraries](BENCHPAIR::LAP& lap) { return LibrariesOnce(lap, libraries); }; };
  BENCHPAIR::Run(state, side(10000), side(1000));
}
BENCHMARK(ObjMopraLibrariesTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(5);
