// Freeing what the FBX readers load from a file of many Null models, all
// children of one hub (as the generator writes it): the object of
// 100,000 nodes in turn with that of 10,000, loaded through the classic
// reader (GRPFILE3DFBX) and through the model reader (GRPMODELFBX). Only the
// deletion of the loaded object (and of its reader) is timed: a free that
// tells only the lists that hold each node gives a ratio near 10, one that
// scans a list per node near 100. The same for an object of 10,000 texts
// (bench/fbxbenchshapes.h, TEXTS: each a node and a text element listed
// as an element and as a text) in turn with one of 1,000.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/benchpair.h"
#include "bench/fbxbenchhierarchy.h"
#include "bench/fbxbenchshapes.h"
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
const int FEW_TEXTS = 1000;
const int MANY_TEXTS = 10000;

std::u16string Wide(const std::string& name)
{
  return std::u16string(name.begin(), name.end());
}

std::u16string Name(int n)
{
  return Wide(FBXBENCHHIERARCHY::Name(FBXBENCHHIERARCHY::WIDE, n));
}

std::u16string Texts(int n)
{
  return Wide(FBXBENCHSHAPES::Name(FBXBENCHSHAPES::TEXTS, n));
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
  for (int n : {FEW_TEXTS, MANY_TEXTS})
    FBXBENCHSHAPES::Write(base / "graphics", FBXBENCHSHAPES::TEXTS, n);
  FBXBENCHSHAPES::Fonts(base);
  PATHMANAGER::GetInstance()->AddPath(u"graphics");
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  GRPFILE3DFBX::Register();
  GRPMODELFBX::Register();
}

// One side: the named file loaded, untimed, through the model front end or
// the file front end, read when loaded(object) says so; then the front end
// and the object deleted, timed.
template <class LOADED>
auto Side(bool model, const std::u16string& name, LOADED loaded)
{
  return [model, name, loaded](BENCHPAIR::LAP& lap) {
    GRPOBJECT* object = new GRPOBJECT();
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
    const bool read = result == object && loaded(object);
    lap.Restart();
    delete modelFront;
    delete fileFront;
    delete object;
    GRPMATERIALLIBRARY::DelInstance();
    return read;
  };
}

// n + 1 nodes.
auto Side(bool model, int n)
{
  return Side(model, Name(n), [n](GRPOBJECT* object) { return object->GetNodes()->size >= (uint32_t)n + 1; });
}

// n texts.
auto TextsSide(bool model, int n)
{
  return Side(model, Texts(n), [n](GRPOBJECT* object)
              { return FBXBENCHSHAPES::Loaded(object, FBXBENCHSHAPES::TEXTS, n); });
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

// Freeing 10,000 texts against 1,000, loaded by GRPFILE3DFBX.
static void File3dFbxFreeTextsTenTimesAsMany(benchmark::State& state)
{
  Prepare();
  BENCHPAIR::Run(state, TextsSide(false, MANY_TEXTS), TextsSide(false, FEW_TEXTS));
}
BENCHMARK(File3dFbxFreeTextsTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);

// The same through GRPMODELFBX.
static void ModelFbxFreeTextsTenTimesAsMany(benchmark::State& state)
{
  Prepare();
  BENCHPAIR::Run(state, TextsSide(true, MANY_TEXTS), TextsSide(true, FEW_TEXTS));
}
BENCHMARK(ModelFbxFreeTextsTenTimesAsMany)->Unit(benchmark::kMillisecond)->Iterations(11);
