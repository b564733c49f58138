// The scene description readers on descriptions of many named records, as
// the generator writes them: N states (each one animation and one
// transition to the next) through GRPMODELXML, and N overlays through
// GRPFILE3DXML (which makes an overlay of every record). Each pair loads
// 10,000 records in turn with 1,000: look-ups that stay constant per record
// give a ratio near 10, a scan of the records per record near 100.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/benchpair.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobject.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "import/grpfile3d.h"
#include "import/grpmodel.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "scenexml/aicontroller.h"
#include "scenexml/ailogic.h"
#include "scenexml/grpfile3dxml.h"
#include "scenexml/grpmodelxml.h"

namespace
{
const int FEW = 1000;
const int MANY = 10000;

// N names s0.. defined, then N states or N overlays over them.
std::string Description(bool states, int n)
{
  std::string text = "<scene><definitions>\n";
  for (int i = 0; i < n; i++)
    text += "<d name=\"s" + std::to_string(i) + "\" value=\"" + std::to_string(i + 1) + "\"/>\n";
  text += "</definitions>\n";
  if (states)
  {
    text += "<states default=\"s0\">\n";
    for (int i = 0; i < n; i++)
      text += "<state id=\"s" + std::to_string(i) + "\"><track><a id=\"s" + std::to_string(i) +
              "\" accept=\"always\"/></track><transitions><transition id=\"s" + std::to_string((i + 1) % n) +
              "\"/></transitions></state>\n";
    text += "</states>\n";
  }
  else
  {
    text += "<overlays>\n";
    for (int i = 0; i < n; i++)
      text += "<o id=\"s" + std::to_string(i) + "\" status=\"stopped\"/>\n";
    text += "</overlays>\n";
  }
  return text + "</scene>\n";
}

std::u16string Name(bool states, int n)
{
  std::string name = (states ? "states" : "overlays") + std::to_string(n) + ".xml";
  return std::u16string(name.begin(), name.end());
}

// The four descriptions in the "graphics" folder of a resource folder of
// their own; the readers registered.
void Prepare()
{
  static bool done = false;
  if (done)
    return;
  done = true;
  std::filesystem::path base = std::filesystem::temp_directory_path() / "mopra_scenexml_bench";
  std::filesystem::create_directories(base / "graphics");
  for (bool states : {true, false})
    for (int n : {FEW, MANY})
    {
      std::u16string name = Name(states, n);
      std::ofstream(base / "graphics" / std::string(name.begin(), name.end()), std::ios::binary)
          << Description(states, n);
    }
  PATHMANAGER* paths = PATHMANAGER::GetInstance();
  paths->SetBasePath(GRPSTRING(base.string()).Get());
  paths->AddPath(u"graphics");
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  GRPMODELXML::Register();
  GRPFILE3DXML::Register();
}

// The controller the load made holds n states or n overlays.
bool Holds(GRPOBJECT* object, bool states, int n)
{
  AI::LOGIC* logic = object ? dynamic_cast<AI::LOGIC*>(object->GetLogic()) : nullptr;
  if (!logic || logic->GetControllers()->size != 1)
    return false;
  AI::CONTROLLER* controller = logic->GetControllers()->data[0];
  return (states ? controller->GetStates()->GetSize() : controller->GetOverlays()->GetSize()) == (uint32_t)n;
}

// One side: a new object loaded with n records (states through the model
// front end, overlays through the file front end), timed; then checked and
// let go of.
auto Side(bool states, int n)
{
  return [states, n](BENCHPAIR::LAP& lap) {
    GRPOBJECT* object = new GRPOBJECT();
    std::u16string name = Name(states, n);
    GRPOBJECT* result = nullptr;
    if (states)
    {
      GRPMODEL front;
      front.SetObject(object);
      result = front.Load(name.c_str(), 0);
    }
    else
    {
      GRPFILE3D front;
      front.SetObject(object);
      result = front.Load(name.c_str());
    }
    lap.Stop();
    bool read = result == object && Holds(object, states, n);
    delete object;
    GRPMATERIALLIBRARY::DelInstance();
    return read;
  };
}
} // namespace

// 10,000 states against 1,000 through GRPMODELXML.
static void SceneXmlStatesTenfold(benchmark::State& state)
{
  Prepare();
  BENCHPAIR::Run(state, Side(true, MANY), Side(true, FEW));
}
BENCHMARK(SceneXmlStatesTenfold)->Unit(benchmark::kMillisecond)->Iterations(15);

// 10,000 overlays against 1,000 through GRPFILE3DXML.
static void SceneXmlOverlaysTenfold(benchmark::State& state)
{
  Prepare();
  BENCHPAIR::Run(state, Side(false, MANY), Side(false, FEW));
}
BENCHMARK(SceneXmlOverlaysTenfold)->Unit(benchmark::kMillisecond)->Iterations(15);
