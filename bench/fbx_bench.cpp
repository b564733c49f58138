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
#include "tests/entity/modelfiles.h"

namespace
{
const int SIDE = 410; // control points per grid side

void Append(std::string& out, double value)
{
  char text[32];
  int n = snprintf(text, sizeof text, "%.6g,", value);
  out.append(text, (size_t)n);
}

// "name: *count {\n a: v,v,...\n}\n" from the values text (trailing comma
// dropped).
void Array(std::string& out, const char* name, size_t count, std::string& values)
{
  if (!values.empty())
    values.pop_back();
  out += std::string("\t\t") + name + ": *" + std::to_string(count) + " {\n\t\t\ta: " + values + "\n\t\t}\n";
}

std::string GenerateFbx()
{
  std::string vertices, indices, normals, uvs, uvIndex, materials;
  for (int y = 0; y < SIDE; y++)
    for (int x = 0; x < SIDE; x++)
    {
      Append(vertices, x * 0.01), Append(vertices, y * 0.01), Append(vertices, 0.001 * ((x * y) % 97));
      Append(uvs, x / (double)SIDE), Append(uvs, y / (double)SIDE);
    }
  size_t triangles = 0;
  for (int y = 0; y + 1 < SIDE; y++)
    for (int x = 0; x + 1 < SIDE; x++)
    {
      int a = y * SIDE + x, b = a + 1, c = a + SIDE, d = c + 1;
      const int pair[2][3] = {{a, b, d}, {a, d, c}};
      for (const int* t : pair)
      {
        for (int k = 0; k < 3; k++)
        {
          indices += std::to_string(k == 2 ? -t[k] - 1 : t[k]) + ",";
          uvIndex += std::to_string(t[k]) + ",";
          Append(normals, 0.267261), Append(normals, 0.534522), Append(normals, 0.801784);
        }
        materials += triangles % 3 ? "0," : "1,";
        triangles++;
      }
    }
  size_t points = (size_t)SIDE * SIDE;
  std::string geometry;
  Array(geometry, "Vertices", points * 3, vertices);
  Array(geometry, "PolygonVertexIndex", triangles * 3, indices);
  std::string layers = "\t\tLayerElementNormal: 0 {\n\t\t\tMappingInformationType: \"ByPolygonVertex\"\n"
                       "\t\t\tReferenceInformationType: \"Direct\"\n";
  Array(layers, "Normals", triangles * 9, normals);
  layers += "\t\t}\n\t\tLayerElementUV: 0 {\n\t\t\tMappingInformationType: \"ByPolygonVertex\"\n"
            "\t\t\tReferenceInformationType: \"IndexToDirect\"\n";
  Array(layers, "UV", points * 2, uvs);
  Array(layers, "UVIndex", triangles * 3, uvIndex);
  layers += "\t\t}\n\t\tLayerElementMaterial: 0 {\n\t\t\tMappingInformationType: \"ByPolygon\"\n"
            "\t\t\tReferenceInformationType: \"IndexToDirect\"\n";
  Array(layers, "Materials", triangles, materials);
  layers += "\t\t}\n";
  return "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nObjects:  {\n"
         "\tGeometry: 2, \"Geometry::Ground\", \"Mesh\" {\n" + geometry + layers + "\t}\n"
         "\tModel: 1, \"Model::Ground\", \"Mesh\" {\n\t}\n}\nConnections:  {\n\tC: \"OO\",1,0\n\tC: \"OO\",2,1\n}\n";
}

const std::string& File()
{
  static std::string path;
  if (!path.empty())
    return path;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "mopra_fbx_bench";
  std::filesystem::create_directories(folder);
  path = (folder / "bench.fbx").string();
  std::ofstream(path, std::ios::binary) << GenerateFbx();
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
        object->GetParts()->Get(0)->GetMesh()->GetVertexCount() != 6 * (SIDE - 1) * (SIDE - 1))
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
