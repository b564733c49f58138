// Both classic FBX readers (GRPFILE3DFBX, GRPMODELFBX) on a mesh of N
// triangles with a material and a texture each (bench/fbxbenchmaterials.h):
// a load of ten times the materials in turn with the fewer; "ratio" is the
// larger file's time over the smaller's. Materials and textures found by
// name in a constant time each give a ratio near 10, a scan of the library
// per material near 100.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/benchpair.h"
#include "bench/fbxbenchmaterials.h"
#include "geometry/grpanimationcontrol.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobject.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "import/grpfile3dfbx.h"
#include "import/grpmodel.h"
#include "import/grpmodelfbx.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"

namespace
{
enum READER
{
  FILE3D,
  MODEL
};

// The files of count and ten times count materials in the "graphics" folder
// of a resource folder of their own.
std::filesystem::path Folder()
{
  static std::filesystem::path graphics;
  if (!graphics.empty())
    return graphics;
  const std::filesystem::path base = std::filesystem::temp_directory_path() / "mopra_fbxmaterials_bench";
  graphics = base / "graphics";
  std::filesystem::create_directories(graphics);
  PATHMANAGER::GetInstance()->SetBasePath(GRPSTRING(base.string()).Get());
  PATHMANAGER::GetInstance()->AddPath(u"graphics");
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  GRPMODELFBX::Register();
  return graphics;
}

// One load, timed; false when the library does not hold the file's last
// material.
bool Once(BENCHPAIR::LAP& lap, READER reader, int count)
{
  const std::string name = FBXBENCHMATERIALS::Name(count);
  const std::u16string wide(name.begin(), name.end());
  GRPSTRING folder((Folder().string() + "/").c_str());
  GRPMATERIALLIBRARY::GetInstance()->SetPath(folder.Get());
  GRPOBJECT* object = new GRPOBJECT();
  GRPOBJECT* result = nullptr;
  if (reader == FILE3D)
  {
    GRPFILE3DFBX file;
    file.SetObject(object);
    result = file.Load(wide.c_str());
    lap.Stop();
  }
  else
  {
    GRPMODEL model;
    model.SetObject(object);
    result = model.Load(wide.c_str(), 0);
    lap.Stop();
  }
  const std::string last = "Material::m" + std::to_string(count - 1);
  const bool read = result && GRPMATERIALLIBRARY::GetInstance()->FindMaterial(GRPSTRING(last.c_str()).Get());
  delete object;
  GRPMATERIALLIBRARY::DelInstance();
  return read;
}

void Pair(benchmark::State& state, READER reader, int count)
{
  FBXBENCHMATERIALS::Write(Folder(), count);
  FBXBENCHMATERIALS::Write(Folder(), 10 * count);
  auto side = [reader](int materials) { return [reader, materials](BENCHPAIR::LAP& lap) { return Once(lap, reader, materials); }; };
  BENCHPAIR::Run(state, side(10 * count), side(count));
}
} // namespace

static void File3dFbxMaterialsTenTimesAsMany(benchmark::State& state)
{
  Pair(state, FILE3D, 1000);
}
BENCHMARK(File3dFbxMaterialsTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(5);

static void ModelFbxMaterialsTenTimesAsMany(benchmark::State& state)
{
  Pair(state, MODEL, 1000);
}
BENCHMARK(ModelFbxMaterialsTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(5);
