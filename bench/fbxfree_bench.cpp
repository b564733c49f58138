// Freeing what the FBX readers load from a file of many Null models, all
// children of one hub (as the generator writes it): the object of
// 100,000 nodes in turn with that of 10,000, loaded through the classic
// reader (GRPFILE3DFBX) and through the model reader (GRPMODELFBX). Only the
// deletion of the loaded object (and of its reader) is timed: a free that
// tells only the lists that hold each node gives a ratio near 10, one that
// scans a list per node near 100.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/benchpair.h"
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

// One Null model with its translation.
std::string Model(long id, const std::string& name, int x, int y)
{
  return "\tModel: " + std::to_string(id) + ", \"Model::" + name +
         "\", \"Null\" {\n\t\tVersion: 232\n\t\tProperties70:  {\n"
         "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\"," +
         std::to_string(x) + "," + std::to_string(y) +
         ",0\n"
         "\t\t\tP: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",0,0,1\n\t\t}\n\t}\n";
}

// An FBX 7.4 text of n Null models under one hub whose Y rotation is keyed
// 0 -> 90 degrees over one second.
std::string Wide(int n)
{
  const std::string stop = "46186158000";
  std::string text = "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n"
                     "\tFBXVersion: 7400\n\tSceneInfo: \"SceneInfo::GlobalInfo\", \"UserData\" {\n"
                     "\t\tProperties70:  {\n\t\t\tP: \"Original|ApplicationName\", \"KString\", \"\", \"\", "
                     "\"Hand\"\n\t\t}\n\t}\n}\nGlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
                     "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",1\n"
                     "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",1\n\t}\n}\nObjects:  {\n";
  const long top = 1000000;
  std::string links = "\tC: \"OO\"," + std::to_string(top) + ",0\n";
  text += Model(top, "Top", 0, 0);
  for (int k = 0; k < n; k++)
  {
    text += Model(top + 1 + k, "N" + std::to_string(k), k % 100, k / 100);
    links += "\tC: \"OO\"," + std::to_string(top + 1 + k) + "," + std::to_string(top) + "\n";
  }
  text += "\tAnimationStack: 300, \"AnimStack::Take\", \"\" {\n\t\tProperties70:  {\n"
          "\t\t\tP: \"LocalStop\", \"KTime\", \"Time\", \"\"," +
          stop + "\n\t\t\tP: \"ReferenceStop\", \"KTime\", \"Time\", \"\"," + stop +
          "\n\t\t}\n\t}\n"
          "\tAnimationLayer: 400, \"AnimLayer::BaseLayer\", \"\" {\n\t}\n"
          "\tAnimationCurveNode: 500, \"AnimCurveNode::R\", \"\" {\n\t\tProperties70:  {\n"
          "\t\t\tP: \"d|X\", \"Number\", \"\", \"A\",0\n\t\t\tP: \"d|Y\", \"Number\", \"\", \"A\",0\n"
          "\t\t\tP: \"d|Z\", \"Number\", \"\", \"A\",1\n\t\t}\n\t}\n"
          "\tAnimationCurve: 501, \"AnimCurve::\", \"\" {\n\t\tDefault: 0\n\t\tKeyVer: 4009\n"
          "\t\tKeyTime: *2 {\n\t\t\ta: 0," +
          stop +
          "\n\t\t}\n\t\tKeyValueFloat: *2 {\n\t\t\ta: 0,90\n\t\t}\n"
          "\t\tKeyAttrFlags: *1 {\n\t\t\ta: 260\n\t\t}\n\t\tKeyAttrDataFloat: *4 {\n\t\t\ta: 0,0,218434821,0\n"
          "\t\t}\n\t\tKeyAttrRefCount: *1 {\n\t\t\ta: 2\n\t\t}\n\t}\n}\n";
  links += "\tC: \"OO\",400,300\n\tC: \"OO\",500,400\n\tC: \"OP\",500," + std::to_string(top) +
           ", \"Lcl Rotation\"\n\tC: \"OP\",501,500, \"d|Y\"\n";
  return text + "Connections:  {\n" + links + "}\nTakes:  {\n\tCurrent: \"Take\"\n\tTake: \"Take\" {\n" +
         "\t\tFileName: \"Take.tak\"\n\t\tLocalTime: 0," + stop + "\n\t\tReferenceTime: 0," + stop + "\n\t}\n}\n";
}

std::u16string Name(int n)
{
  std::string name = "wide" + std::to_string(n) + ".fbx";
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
  std::filesystem::create_directories(base / "graphics");
  for (int n : {FEW, MANY})
  {
    std::u16string name = Name(n);
    std::ofstream(base / "graphics" / std::string(name.begin(), name.end()), std::ios::binary) << Wide(n);
  }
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
