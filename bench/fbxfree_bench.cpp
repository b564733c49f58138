// Freeing what the FBX readers load from a file of many Null models, all
// children of one hub (as the generator writes it): the object of
// 100,000 nodes in turn with that of 10,000, loaded through the classic
// reader (GRPFILE3DFBX) and through the model reader (GRPMODELFBX). Only the
// deletion of the loaded object (and of its reader) is timed: a free that
// tells only the lists that hold each node gives a ratio near 10, one that
// scans a list per node near 100.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/benchpair.h"
#include "bench/fbxbenchhierarchy.h"
#include "geometry/grpanimationcontrol.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobject.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "import/grpfile3d.h"
#include "import/grpfile3dfbx.h"
#include "import/grpmodel.h"
#include "import/grpmodelfbx.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"

namespace
{
const int FEW = 10000;
const int MANY = 100000;

std::u16string Name(int n)
{
  std::string name = FBXBENCHHIERARCHY::Name(FBXBENCHHIERARCHY::WIDE, n);
  return std::u16string(name.begin(), name.end());
}

// The two files in the "graphics" folder of a resource folder of their own;
// the model reader registered (the classic one is the file front end's).
void Prepare()
{
  static bool done = false;
  if (done)
    return;
  done = true;
  std::filesystem::path base = std::filesystem::temp_directory_path() / "mopra_fbxfree_bench";
  for (int n : {FEW, MANY})
    FBXBENCHHIERARCHY::Write(base / "graphics", FBXBENCHHIERARCHY::WIDE, n);
  PATHMANAGER* paths = PATHMANAGER::GetInstance();
  paths->SetBasePath(GRPSTRING(base.string()).Get());
  paths->AddPath(u"graphics");
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  GRPFILE3DFBX::Register();
  GRPMODELFBX::Register();
}

// One side: n + 1 nodes loaded, untimed, through the model front end or the
// file front end; then the front end and the object deleted, timed.
auto Side(bool model, int n)
{
  return [model, n](BENCHPAIR::LAP& lap) {
    GRPOBJECT* object = new GRPOBJECT();
    std::u16string name = Name(n);
    GRPMODEL* modelFront = model ? new GRPMODEL() : nullptr;
    GRPFILE3D* fileFront = model ? nullptr : new GRPFILE3D();
    GRPOBJECT* result = nullptr;
    if (model)
    {
      modelFront->SetObject(object);
      result = modelFront->Load(name.c_str(), 0);
    }
    else
    {
      fileFront->SetObject(object);
      result = fileFront->Load(name.c_str());
    }
    const bool read = result == object && object->GetNodes()->size >= (uint32_t)n + 1;
    lap.Restart();
    delete modelFront;
    delete fileFront;
    delete object;
    GRPMATERIALLIBRARY::DelInstance();
    return read;
  };
}
} // namespace

// Freeing 100,000 nodes against 10,000, loaded by GRPFILE3DFBX.
static void File3dFbxFreeWide100k(benchmark::State& state)
{
  Prepare();
  BENCHPAIR::Run(state, Side(false, MANY), Side(false, FEW));
}
BENCHMARK(File3dFbxFreeWide100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same through GRPMODELFBX.
static void ModelFbxFreeWide100k(benchmark::State& state)
{
  Prepare();
  BENCHPAIR::Run(state, Side(true, MANY), Side(true, FEW));
}
BENCHMARK(ModelFbxFreeWide100k)->Unit(benchmark::kMillisecond)->Iterations(3);
