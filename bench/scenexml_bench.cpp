// The scene description readers on descriptions of many named records, as
// the generator writes them: N states (each one animation and one
// transition to the next) through GRPMODELXML, N overlays through
// GRPFILE3DXML (which makes an overlay of every record), and N layers
// through GRPMODELXML, each the same one-triangle OBJ file, and N text boxes
// on the N Null models of one FBX layer (bench/fbxbenchhierarchy.h, WIDE)
// through either reader. Each pair loads
// ten times as many records in turn with the fewer: look-ups that stay
// constant per record give a ratio near 10, a scan of the records per
// record near 100. The pairs that time the teardown too delete the loaded
// object and the material library within the lap; the text boxes' free
// pair times that deletion alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/benchpair.h"
#include "bench/fbxbenchshapes.h"
#include "geometry/grpanimationcontrol.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobject.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "import/grpfile3d.h"
#include "import/grpfile3dfbx.h"
#include "import/grpmodel.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "scenexml/aicontroller.h"
#include "scenexml/ailogic.h"
#include "scenexml/grpfile3dxml.h"
#include "scenexml/grpmodelxml.h"

namespace
{
enum KIND
{
  STATES,
  OVERLAYS,
  LAYERS,
  TEXTNODES
};
// The sizes of the descriptions written, by kind.
const struct
{
  KIND kind;
  int sizes[5];
} SIZES[] = {{STATES, {1000, 10000, 100000}}, {OVERLAYS, {1000, 10000, 100000}}, {LAYERS, {1000, 10000, 3000, 30000, 300}},
                {TEXTNODES, {1000, 10000, 0}}};

// The layers' model: one red triangle.
const char* const MODEL = "mtllib a.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nvt 0 0\nvt 1 0\nvt 0 1\n"
                          "vn 0 0 1\nf 1/1/1 2/2/1 3/3/1\n";
const char* const MATERIALS = "newmtl red\nKd 1 0 0\n";

// N layers, each the model.
std::string Layers(int n)
{
  std::string text = "<scene><definitions></definitions>\n<layers>\n";
  for (int i = 0; i < n; i++)
    text += "<layer file=\"a.obj\" id=\"l" + std::to_string(i) + "\"/>\n";
  return text + "</layers>\n</scene>\n";
}

// N text boxes on the Null models "N0".. of the layer of as many, their
// values of the same lengths in both sizes (ten times the glyphs).
std::string TextNodes(int n)
{
  std::string text = "<scene><definitions></definitions>\n<layers><layer file=\"" +
                     FBXBENCHHIERARCHY::Name(FBXBENCHHIERARCHY::WIDE, n) + "\" id=\"l0\"/></layers>\n<texts>\n";
  for (int i = 0; i < n; i++)
    text += "<text name=\"Model::N" + std::to_string(i) + "\" font=\"arial\" value=\"" + std::to_string(7 * (i % 1000)) +
            "\" mask=\"%d\"/>\n";
  return text + "</texts>\n</scene>\n";
}

// N names s0.. defined, then N states or N overlays over them.
std::string Description(KIND kind, int n)
{
  if (kind == LAYERS)
    return Layers(n);
  if (kind == TEXTNODES)
    return TextNodes(n);
  std::string text = "<scene><definitions>\n";
  for (int i = 0; i < n; i++)
    text += "<d name=\"s" + std::to_string(i) + "\" value=\"" + std::to_string(i + 1) + "\"/>\n";
  text += "</definitions>\n";
  if (kind == STATES)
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

std::u16string Name(KIND kind, int n)
{
  const char* const kinds[] = {"states", "overlays", "layers", "textnodes"};
  std::string name = kinds[kind] + std::to_string(n) + ".xml";
  return std::u16string(name.begin(), name.end());
}

// The descriptions and the layers' model in the "graphics" folder of a
// resource folder of their own; the readers registered.
void Prepare()
{
  static bool done = false;
  if (done)
    return;
  done = true;
  std::filesystem::path base = std::filesystem::temp_directory_path() / "mopra_scenexml_bench";
  std::filesystem::create_directories(base / "graphics");
  for (const auto& kind : SIZES)
    for (int n : kind.sizes)
    {
      if (!n)
        continue;
      std::u16string name = Name(kind.kind, n);
      std::ofstream(base / "graphics" / std::string(name.begin(), name.end()), std::ios::binary)
          << Description(kind.kind, n);
      if (kind.kind == TEXTNODES)
        FBXBENCHHIERARCHY::Write(base / "graphics", FBXBENCHHIERARCHY::WIDE, n);
    }
  std::ofstream(base / "graphics" / "a.obj", std::ios::binary) << MODEL;
  std::ofstream(base / "graphics" / "a.mtl", std::ios::binary) << MATERIALS;
  PATHMANAGER* paths = PATHMANAGER::GetInstance();
  paths->SetBasePath(GRPSTRING(base.string()).Get());
  paths->AddPath(u"graphics");
  FBXBENCHSHAPES::Fonts(base);
  GRPFILE3DFBX::Register();
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  GRPMODELXML::Register();
  GRPFILE3DXML::Register();
}

// The load made n states or n overlays in one controller, or n triangles.
bool Holds(GRPOBJECT* object, KIND kind, int n)
{
  if (kind == LAYERS)
    return object && object->GetElements()->size == (uint32_t)n;
  if (kind == TEXTNODES)
    return object && object->GetTextElements()->size == (uint32_t)n;
  AI::LOGIC* logic = object ? dynamic_cast<AI::LOGIC*>(object->GetLogic()) : nullptr;
  if (!logic || logic->GetControllers()->size != 1)
    return false;
  AI::CONTROLLER* controller = logic->GetControllers()->data[0];
  return (kind == STATES ? controller->GetStates()->GetSize() : controller->GetOverlays()->GetSize()) == (uint32_t)n;
}

// A new object loaded with n records (overlays through the file front end,
// the rest through the model front end unless fileFront says). A function of
// its own: an instruction count (callgrind --toggle-collect='*LoadNew*')
// takes the load alone.
[[gnu::noinline]] GRPOBJECT* LoadNew(KIND kind, int n, bool fileFront = false)
{
  GRPOBJECT* object = new GRPOBJECT();
  std::u16string name = Name(kind, n);
  GRPOBJECT* result = nullptr;
  if (kind == OVERLAYS || fileFront)
  {
    GRPFILE3D front;
    front.SetObject(object);
    result = front.Load(name.c_str());
  }
  else
  {
    GRPMODEL front;
    front.SetObject(object);
    result = front.Load(name.c_str(), 0);
  }
  if (result != object)
  {
    delete object;
    return nullptr;
  }
  return object;
}

// One side: the load timed, and with teardown the deletion of the object and
// of the material library too; checked after the load, untimed.
auto Side(KIND kind, int n, bool teardown, bool fileFront = false)
{
  return [kind, n, teardown, fileFront](BENCHPAIR::LAP& lap) {
    GRPOBJECT* object = LoadNew(kind, n, fileFront);
    if (!teardown)
      lap.Stop();
    const bool read = Holds(object, kind, n);
    delete object;
    GRPMATERIALLIBRARY::DelInstance();
    return read;
  };
}

// One side: the load untimed, then the deletion of the object and of the
// material library timed.
auto FreeSide(KIND kind, int n)
{
  return [kind, n](BENCHPAIR::LAP& lap) {
    GRPOBJECT* object = LoadNew(kind, n);
    const bool read = Holds(object, kind, n);
    lap.Restart();
    delete object;
    GRPMATERIALLIBRARY::DelInstance();
    return read;
  };
}

void Pair(benchmark::State& state, KIND kind, int many, int few, bool teardown, bool fileFront = false)
{
  Prepare();
  BENCHPAIR::Run(state, Side(kind, many, teardown, fileFront), Side(kind, few, teardown, fileFront));
}
} // namespace

// 10,000 states against 1,000 through GRPMODELXML.
static void SceneXmlStatesTenfold(benchmark::State& state)
{
  Pair(state, STATES, 10000, 1000, false);
}
BENCHMARK(SceneXmlStatesTenfold)->Unit(benchmark::kMillisecond)->Iterations(15);

// 10,000 overlays against 1,000 through GRPFILE3DXML.
static void SceneXmlOverlaysTenfold(benchmark::State& state)
{
  Pair(state, OVERLAYS, 10000, 1000, false);
}
BENCHMARK(SceneXmlOverlaysTenfold)->Unit(benchmark::kMillisecond)->Iterations(15);

// 100,000 states against 10,000: the load, then the load and teardown.
static void SceneXmlStatesLoad100k(benchmark::State& state)
{
  Pair(state, STATES, 100000, 10000, false);
}
BENCHMARK(SceneXmlStatesLoad100k)->Unit(benchmark::kMillisecond)->Iterations(5);
static void SceneXmlStatesTeardown100k(benchmark::State& state)
{
  Pair(state, STATES, 100000, 10000, true);
}
BENCHMARK(SceneXmlStatesTeardown100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// 100,000 overlays against 10,000: the load, then the load and teardown.
static void SceneXmlOverlaysLoad100k(benchmark::State& state)
{
  Pair(state, OVERLAYS, 100000, 10000, false);
}
BENCHMARK(SceneXmlOverlaysLoad100k)->Unit(benchmark::kMillisecond)->Iterations(5);
static void SceneXmlOverlaysTeardown100k(benchmark::State& state)
{
  Pair(state, OVERLAYS, 100000, 10000, true);
}
BENCHMARK(SceneXmlOverlaysTeardown100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// 10,000 layers against 1,000, each an OBJ file: the load, then the load
// and teardown.
static void SceneXmlLayersLoad10k(benchmark::State& state)
{
  Pair(state, LAYERS, 10000, 1000, false);
}
BENCHMARK(SceneXmlLayersLoad10k)->Unit(benchmark::kMillisecond)->Iterations(5);
static void SceneXmlLayersTeardown10k(benchmark::State& state)
{
  Pair(state, LAYERS, 10000, 1000, true);
}
BENCHMARK(SceneXmlLayersTeardown10k)->Unit(benchmark::kMillisecond)->Iterations(5);

// 30,000 layers against 3,000: each layer's load into the object that holds
// those before it costs what that load adds.
static void SceneXmlLayersLoad30k(benchmark::State& state)
{
  Pair(state, LAYERS, 30000, 3000, false);
}
BENCHMARK(SceneXmlLayersLoad30k)->Unit(benchmark::kMillisecond)->Iterations(3);

// 3,000 layers against 300 with the program library made, as a renderer
// makes it: each layer's load gives the elements held their programs.
static void SceneXmlLayersWithProgramsLoad3k(benchmark::State& state)
{
  Prepare();
  GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
  Pair(state, LAYERS, 3000, 300, false);
  GRPSHADERLIBRARY::DeleteInstance();
}
BENCHMARK(SceneXmlLayersWithProgramsLoad3k)->Unit(benchmark::kMillisecond)->Iterations(5);

// A description of N layers loaded alone, for an instruction count at each
// size.
static void SceneXmlLayersAlone(benchmark::State& state)
{
  Prepare();
  const int n = (int)state.range(0);
  BENCHPAIR::RunAlone(state, [n] {
    BENCHPAIR::LAP lap;
    return Side(LAYERS, n, false)(lap);
  });
}
BENCHMARK(SceneXmlLayersAlone)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same with the program library made.
static void SceneXmlLayersWithProgramsAlone(benchmark::State& state)
{
  Prepare();
  GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
  SceneXmlLayersAlone(state);
  GRPSHADERLIBRARY::DeleteInstance();
}
BENCHMARK(SceneXmlLayersWithProgramsAlone)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1);

// 10,000 text boxes on the Nulls of a layer against 1,000, through
// GRPMODELXML and through GRPFILE3DXML.
static void SceneXmlTextNodesTenfold(benchmark::State& state)
{
  Pair(state, TEXTNODES, 10000, 1000, false);
}
BENCHMARK(SceneXmlTextNodesTenfold)->Unit(benchmark::kMillisecond)->Iterations(11);
static void SceneXmlTextNodesFileTenfold(benchmark::State& state)
{
  Pair(state, TEXTNODES, 10000, 1000, false, true);
}
BENCHMARK(SceneXmlTextNodesFileTenfold)->Unit(benchmark::kMillisecond)->Iterations(11);

// Deleting the object of 10,000 text boxes on the Nulls of a layer against
// that of 1,000 (loaded through GRPMODELXML, untimed).
static void SceneXmlTextNodesFreeTenfold(benchmark::State& state)
{
  Prepare();
  BENCHPAIR::Run(state, FreeSide(TEXTNODES, 10000), FreeSide(TEXTNODES, 1000));
}
BENCHMARK(SceneXmlTextNodesFreeTenfold)->Unit(benchmark::kMillisecond)->Iterations(11);
