// A user's common paths, one a run, for scripts/speed-compare: the set-up
// runs uninstrumented, and callgrind counts the user's call alone (between
// CALLGRIND_START_INSTRUMENTATION and CALLGRIND_STOP_INSTRUMENTATION, under
// valgrind --tool=callgrind --instr-atstart=no). The script builds this one
// program against the libraries of two commits, so it uses only public
// calls both have. The inputs are the files tools/speed/make_inputs.py
// writes, with the resource font, in one folder.
//
//   speedpaths --list          the paths, one a line: NAME gl|nogl
//   speedpaths NAME FOLDER     runs one path; exit 0 when it ran and gave
//                              what it should, else 1 with one line
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <GL/glew.h>

#include "bench/benchwindow.h"
#include "entity/mopracamera.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"
#include "entity/moprascreensize.h"
#include "geometry/grpanimationcontrol.h"
#include "geometry/grpfont.h"
#include "geometry/grptextbox.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmaterialattributes.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "import/grpfile3dfbx.h"
#include "import/grpfile3dobj.h"
#include "import/grpmodel.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "scenexml/grpmodelxml.h"
#include "tests/graphics/scenetools.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpagehtml.h"
#include "ui/grpwidgetpass.h"

namespace
{
const int WIDTH = 640;
const int HEIGHT = 480;

// The call counted, in a function of its own.
[[gnu::noinline]] void Counted(const std::function<void()>& call)
{
  CALLGRIND_START_INSTRUMENTATION;
  call();
  CALLGRIND_STOP_INSTRUMENTATION;
}

std::string folder;

std::string FileText(const std::string& name)
{
  std::ifstream in(folder + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::u16string Wide(const std::string& text)
{
  return std::u16string(text.begin(), text.end());
}

// The renderer of the window with a scene and a camera; with a widget pass
// when asked.
struct RENDERED
{
  GRPSCREEN* screen = nullptr;
  GRPCONTEXT* context = nullptr;
  GRPRENDERER* renderer = nullptr;
  GRPSCENE* scene = nullptr;
  GRPWIDGETPASS* pass = nullptr;

  bool Open(bool widgets, float distance)
  {
    if (!OpenBenchWindow(WIDTH, HEIGHT, screen, context))
      return false;
    GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
    renderer = factory->CreateRenderer(screen, context);
    scene = renderer->CreateScene();
    renderer->AddScene(scene);
    renderer->Init();
    GRPCAMERA* camera = scene->CreateCamera();
    camera->SetPosition(0, 0, distance);
    scene->SelectCamera(camera);
    if (widgets)
    {
      pass = new GRPWIDGETPASS();
      scene->AddPass(pass);
    }
    return true;
  }

  void Frame() { renderer->Render(); }
  void Finish() { glFinish(); }
};

//------------------------------------------------------------------ pages

// The list page of n items shown for a frame; its list and page.
struct LISTPAGE
{
  RENDERED world;
  GRPWIDGETPAGE* page = nullptr;
  GRPWIDGET* list = nullptr;

  bool Show(int n)
  {
    if (!world.Open(true, 10))
      return false;
    const std::u16string name = Wide("list" + std::to_string(n) + ".html");
    page = world.pass->AddPage(name.c_str());
    world.Frame();
    world.Finish();
    list = page ? page->FindWidget(GRPSTRING("top")) : nullptr;
    return list && list->GetChildren()->size() == (size_t)n;
  }
  GRPWIDGET* Item(int i) { return page->FindWidget(GRPSTRING(("w" + std::to_string(i)).c_str())); }
};

bool PageFirstFrame(int n)
{
  RENDERED world;
  if (!world.Open(true, 10))
    return false;
  const std::u16string name = Wide("list" + std::to_string(n) + ".html");
  GRPWIDGETPAGE* page = nullptr;
  Counted([&] {
    page = world.pass->AddPage(name.c_str());
    world.Frame();
  });
  GRPWIDGET* list = page ? page->FindWidget(GRPSTRING("top")) : nullptr;
  return list && list->GetChildren()->size() == (size_t)n;
}

// Every tenth item takes the class "alt", then a frame.
bool Restyle()
{
  LISTPAGE shown;
  if (!shown.Show(1000))
    return false;
  std::vector<GRPWIDGET*> items;
  for (int i = 0; i < 1000; i += 10)
    items.push_back(shown.Item(i));
  Counted([&] {
    for (GRPWIDGET* item : items)
      item->AddClass(GRPSTRING("alt"));
    shown.world.Frame();
  });
  return items.back()->HasClass(GRPSTRING("alt"));
}

// Ten items hovered in turn, a frame after each.
bool Hover()
{
  LISTPAGE shown;
  if (!shown.Show(1000))
    return false;
  std::vector<GRPWIDGET*> items;
  for (int i = 0; i < 10; i++)
    items.push_back(shown.Item(100 * i + 50));
  bool hovered = true;
  Counted([&] {
    GRPWIDGET* before = nullptr;
    for (GRPWIDGET* item : items)
    {
      if (before)
        before->SetState(GRPWIDGET_STATE_NORMAL);
      hovered = item->SetState(GRPWIDGET_STATE_HOVER) && hovered;
      shown.world.Frame();
      before = item;
    }
  });
  return hovered;
}

// 100 items put at the end of the list of 1,000, then a frame.
bool Insert()
{
  LISTPAGE shown;
  if (!shown.Show(1000))
    return false;
  std::vector<GRPSTRING> markups;
  for (int i = 0; i < 100; i++)
    markups.emplace_back(("<li class='i' id='n" + std::to_string(i) + "'>" + std::to_string(i % 10) + "</li>").c_str());
  Counted([&] {
    for (const GRPSTRING& markup : markups)
      shown.page->InsertMarkup(markup, shown.list, nullptr);
    shown.world.Frame();
  });
  return shown.list->GetChildren()->size() == 1100;
}

// Every item of the list of n removed alone, then a frame.
bool RemoveEach(int n)
{
  LISTPAGE shown;
  if (!shown.Show(n))
    return false;
  std::vector<GRPWIDGET*> items(*shown.list->GetChildren());
  Counted([&] {
    for (GRPWIDGET* item : items)
      shown.page->RemoveWidget(item);
    shown.world.Frame();
  });
  return shown.list->GetChildren()->empty();
}

bool ListCleared()
{
  LISTPAGE shown;
  if (!shown.Show(1000))
    return false;
  Counted([&] { shown.list->Clear(); });
  return shown.list->GetChildren()->empty();
}

// A page held apart from the pass, shown for a frame, then deleted.
bool PageDeleted()
{
  RENDERED world;
  if (!world.Open(true, 10))
    return false;
  GRPWIDGETPAGEHTML* page = new GRPWIDGETPAGEHTML();
  page->SetPass(world.pass);
  page->SetHTML(GRPSTRING(FileText("graphics/list1000.html").c_str()));
  const bool loaded = page->Load() == 0;
  world.pass->SetPage(page);
  world.Frame();
  world.Finish();
  world.pass->SetPage(nullptr);
  Counted([&] { delete page; });
  return loaded;
}

//---------------------------------------------------------- classic scene

// An object of n squares in a grid, each drawn with "Diffuse".
GRPOBJECT* Squares(int n)
{
  GRPOBJECT* object = new GRPOBJECT();
  GRPSHADERPROGRAM* diffuse = GRPSHADERLIBRARY::GetProgram(u"Diffuse");
  for (int i = 0; i < n; i++)
  {
    GRPELEMENT* element = object->CreateElement();
    element->SetMesh(SquareMesh(0.4f));
    element->GetNode()->SetPosition((float)(i % 40) - 19.5f, (float)(i / 40) - 12.0f, 0.0f);
    element->GetNode()->GetAttributes()->SetDiffuseColor(GRPCOLOR((float)(i % 40) / 40, 0.5f, 0.5f, 1.0f));
    if (diffuse)
      element->SetProgram(diffuse);
  }
  return object;
}

// An object of n cameras and n lights.
GRPOBJECT* CamerasAndLights(int n)
{
  GRPOBJECT* object = new GRPOBJECT();
  for (int i = 0; i < n; i++)
  {
    object->CreateCamera();
    object->CreateLight();
  }
  return object;
}

GRPSCENE* NewScene()
{
  GRPSCENE* scene = new GRPSCENE();
  scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA);
  return scene;
}

// The object added to a scene; again when it holds it already.
bool AddObject(GRPOBJECT* object, bool again)
{
  GRPSCENE* scene = NewScene();
  if (again)
    scene->AddObject(object);
  bool added = false;
  Counted([&] { added = scene->AddObject(object); });
  delete scene;
  return added || again;
}

// A frame of 1,000 squares after the first.
bool ClassicFrame()
{
  RENDERED world;
  if (!world.Open(false, 50))
    return false;
  world.scene->AddObject(Squares(1000));
  world.Frame();
  world.Finish();
  Counted([&] { world.Frame(); });
  world.Finish();
  return true;
}

// 10,000 nodes of a scene given materials: each its own, or each moved
// from one of two shared materials to the other.
bool SetMaterial(bool shared)
{
  GRPSCENE* scene = NewScene();
  GRPOBJECT* object = Squares(10000);
  scene->AddObject(object);
  std::vector<GRPMATERIAL*> materials(shared ? 2 : 10000);
  for (GRPMATERIAL*& material : materials)
    material = new GRPMATERIAL();
  std::vector<GRPNODE*> nodes;
  for (uint32_t i = 0; i < object->GetElements()->size; i++)
    nodes.push_back(object->GetElements()->data[i]->GetNode());
  if (shared)
    for (size_t i = 0; i < nodes.size(); i++)
      nodes[i]->SetMaterial(materials[i % 2]);
  Counted([&] {
    for (size_t i = 0; i < nodes.size(); i++)
      nodes[i]->SetMaterial(materials[shared ? (i + 1) % 2 : i]);
  });
  const bool set = nodes.back()->GetMaterial() == materials[shared ? 0 : materials.size() - 1];
  delete scene;
  for (GRPMATERIAL* material : materials)
    delete material;
  return set;
}

// 1,000 passes made in a scene, or the scene of them deleted.
bool Passes(bool deleted)
{
  GRPSCENE* scene = NewScene();
  if (deleted)
    for (int i = 0; i < 1000; i++)
      scene->CreatePass("main", i, true);
  Counted([&] {
    if (deleted)
      delete scene;
    else
      for (int i = 0; i < 1000; i++)
        scene->CreatePass("main", i, true);
  });
  if (!deleted)
    delete scene;
  return true;
}

//------------------------------------------------------------------- text

// A text box held by a scene of 1,000 other objects: ten values shown in
// a number format, or ten ticks of a clock.
bool TextInScene(bool clock)
{
  const std::string bytes = FileText("fonts/arial.ttf");
  GRPFONT font;
  if (!font.LoadBytes((const uint8_t*)bytes.data(), bytes.size(), u"arial.ttf"))
    return false;
  GRPSCENE* scene = NewScene();
  for (int i = 0; i < 1000; i++)
    scene->AddObject(Squares(1));
  GRPTEXTBOX* box = font.CreateTextBoxInScene(scene, u"", 0);
  if (!box)
    return false;
  scene->AddObject(box);
  box->SetNumberFormat(u"%d");
  box->SetTextFormat(u"00:00");
  bool shown = true;
  Counted([&] {
    for (int tick = 1; tick <= 10; tick++)
      shown = (clock ? box->SetTextFormat(u"%02d:%02d", 12, tick)
                     : box->SetAnimatedValue(nullptr, GRPANIMATABLE_CHANNEL_USERVALUE, 0, 1000.0 + tick, 0)) &&
              shown;
  });
  shown = shown && box->GetElements()->size > 0;
  delete scene;
  return shown;
}

//------------------------------------------------------------------ loads

// The readers registered and the program library made, as a running
// renderer has it.
void PrepareLoads()
{
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  GRPFILE3DFBX::Register();
  GRPMODELXML::Register();
  GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
}

// Files through a reader into the object, the i-th named by the pattern
// with i; the number of loads that gave the object.
template <class READER>
int LoadInto(GRPOBJECT* object, const std::vector<std::u16string>& files)
{
  int loaded = 0;
  for (const std::u16string& file : files)
  {
    READER reader;
    reader.SetObject(object);
    loaded += reader.Load(file.c_str()) == object;
  }
  return loaded;
}

// One load alone, or n loads into the one object; counted whole.
template <class READER>
bool Loads(const char* pattern, int times, uint32_t elements)
{
  PrepareLoads();
  std::vector<std::u16string> files;
  for (int i = 0; i < times; i++)
  {
    char name[64];
    snprintf(name, sizeof name, pattern, i);
    files.push_back(Wide(name));
  }
  GRPOBJECT* object = new GRPOBJECT();
  int loaded = 0;
  Counted([&] { loaded = LoadInto<READER>(object, files); });
  const bool whole = loaded == times && object->GetElements()->size == elements;
  delete object;
  return whole;
}

// A description of 300 layers, each a one-triangle OBJ file, through the
// model front.
bool Layers()
{
  PrepareLoads();
  GRPOBJECT* object = new GRPOBJECT();
  GRPMODEL model;
  model.SetObject(object);
  GRPOBJECT* result = nullptr;
  Counted([&] { result = model.Load(u"layers300.xml", 0); });
  const bool whole = result == object && object->GetElements()->size == 300;
  delete object;
  return whole;
}

//----------------------------------------------------------------- entity

// A frame of a scene of 100 cylinders after the first.
bool EntityFrame()
{
  GRPSCREEN* screen = nullptr;
  GRPCONTEXT* context = nullptr;
  if (!OpenBenchWindow(WIDTH, HEIGHT, screen, context))
    return false;
  MOPRA::SCREENWIDTH = WIDTH;
  MOPRA::SCREENHEIGHT = HEIGHT;
  MOPRA::SCENE* scene = new MOPRA::SCENE();
  scene->Init();
  MOPRA::CAMERA* camera = scene->GetCurrentCamera();
  camera->SetMode(MOPRA::CAMERA::ORBIT);
  camera->SetAngles(-90, -35, 0);
  camera->SetDistance(26);
  for (int n = 0; n < 100; n++)
  {
    MOPRA::OBJECT* object = MOPRA::OBJECT::CreateCylinder(24, 16, nullptr);
    object->GetRootNode()->SetPosition((float)(n % 10) * 3.0f - 13.5f, 1.0f, (float)(n / 10) * 3.0f - 13.5f);
    scene->Add(object);
  }
  scene->Update();
  glFinish();
  Counted([&] { scene->Update(); });
  glFinish();
  return true;
}

struct PATH
{
  const char* name;
  bool gl;
  std::function<bool()> run;
};

const std::vector<PATH>& Paths()
{
  static const std::vector<PATH> paths = {
    {"page-first-frame-100", true, [] { return PageFirstFrame(100); }},
    {"page-first-frame-1000", true, [] { return PageFirstFrame(1000); }},
    {"page-restyle", true, Restyle},
    {"page-hover", true, Hover},
    {"widget-insert", true, Insert},
    {"widget-remove-each-100", true, [] { return RemoveEach(100); }},
    {"widget-remove-each-1000", true, [] { return RemoveEach(1000); }},
    {"list-cleared", true, ListCleared},
    {"page-deleted", true, PageDeleted},
    {"addobject-squares-1000", false, [] { return AddObject(Squares(1000), false); }},
    {"addobject-cameras-lights-1000", false, [] { return AddObject(CamerasAndLights(1000), false); }},
    {"readd-squares-1000", false, [] { return AddObject(Squares(1000), true); }},
    {"readd-cameras-lights-1000", false, [] { return AddObject(CamerasAndLights(1000), true); }},
    {"classic-frame-1000", true, ClassicFrame},
    {"setmaterial-own-10000", false, [] { return SetMaterial(false); }},
    {"setmaterial-shared-10000", false, [] { return SetMaterial(true); }},
    {"textbox-value-in-scene", false, [] { return TextInScene(false); }},
    {"textbox-clock-in-scene", false, [] { return TextInScene(true); }},
    {"obj-load-10000-triangles", false, [] { return Loads<GRPFILE3DOBJ>("triangles10000.obj", 1, 1); }},
    {"obj-into-held-300", false, [] { return Loads<GRPFILE3DOBJ>("a.obj", 300, 300); }},
    {"fbx-load-10-meshes", false, [] { return Loads<GRPFILE3DFBX>("meshes%d.fbx", 1, 10); }},
    {"fbx-into-held-100", false, [] { return Loads<GRPFILE3DFBX>("meshes%d.fbx", 100, 1000); }},
    {"scenexml-layers-300", false, Layers},
    {"entity-frame-100", true, EntityFrame},
    {"passes-made-1000", false, [] { return Passes(false); }},
    {"passes-deleted-1000", false, [] { return Passes(true); }},
  };
  return paths;
}
} // namespace

int main(int argc, char** argv)
{
  if (argc == 2 && !strcmp(argv[1], "--list"))
  {
    for (const PATH& path : Paths())
      printf("%s %s\n", path.name, path.gl ? "gl" : "nogl");
    return 0;
  }
  if (argc != 3)
  {
    fprintf(stderr, "usage: speedpaths --list | speedpaths NAME FOLDER\n");
    return 2;
  }
  folder = argv[2];
  PATHMANAGER* paths = PATHMANAGER::GetInstance();
  paths->SetBasePath(GRPSTRING(folder.c_str()).Get());
  paths->AddPath(u"fonts");
  paths->AddPath(u"graphics");
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  for (const PATH& path : Paths())
    if (!strcmp(path.name, argv[1]))
    {
      if (path.run())
        return 0;
      fprintf(stderr, "speedpaths: %s did not give what it should\n", path.name);
      return 1;
    }
  fprintf(stderr, "speedpaths: no path %s\n", argv[1]);
  return 2;
}
