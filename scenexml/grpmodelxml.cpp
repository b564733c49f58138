#include "scenexml/grpmodelxml.h"

#include <memory>
#include <new> // std::nothrow
#include <string>

#include "foundation/klogsink.h"
#include "foundation/kreaderlimits.h"
#include "foundation/rapidxml.h"
#include "geometry/grpanimationcontrol.h"
#include "graphics/grpobject.h"
#include "import/grpfile3d.h"
#include "platform/grpfile.h"
#include "platform/grpsettings.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "scenexml/aicontroller.h"
#include "scenexml/ailogic.h"

namespace
{
const char* const SOURCE = "GRPMODELXML::Load";
// The master volume of scene sounds, shared by every load of this reader.
float masterVolume = 1.0f;
} // namespace

GRPMODELXML::GRPMODELXML() : scene(this, XMLSCENE::FORM(), "GRPMODELXML::LoadLayers")
{
  scene.soundPercent = GRPAPPLICATION_SOUNDENABLED ? 0.0f : 100.0f;
  scene.masterVolume = &masterVolume;
}

GRPMODELXML::~GRPMODELXML() = default;

GRPMODEL* GRPMODELXML::Make()
{
  return new (std::nothrow) GRPMODELXML();
}

void GRPMODELXML::Register()
{
  GRPMODEL::RegisterReader("xml", Make);
}

float GRPMODELXML::GetMasterVolume()
{
  return masterVolume;
}

bool GRPMODELXML::Notify(int event, GRPSUBJECT* subject)
{
  (void)subject;
  if (event == GRPSUBJECT_EVENT_DELETED)
    ClearSubjects();
  NotifyObservers(event, this);
  return true;
}

float GRPMODELXML::GetProgress()
{
  if (GRPAPPLICATION_SOUNDENABLED)
    return (scene.layerPercent + scene.soundPercent) / 2.0f;
  return scene.layerPercent;
}

void GRPMODELXML::Clear()
{
  scene.Clear();
}

void GRPMODELXML::Fail(const char16_t* file, const char* reason)
{
  KLOGSINK::Log(SOURCE, 4, "\"%ls\": %s", file ? file : u"", reason ? reason : "failed");
}

//---------------------------------------------------------------- load

GRPOBJECT* GRPMODELXML::Load(const char16_t* file, int32_t stack)
{
  (void)stack;
  XMLSCENE::NESTING level;
  masterVolume = 1.0f;
  // Used without a front end: the object is made here, and goes again on failure.
  std::unique_ptr<GRPOBJECT> made;
  if (!target)
  {
    made.reset(new (std::nothrow) GRPOBJECT());
    target = made.get();
    if (!target)
      return nullptr;
  }
  GRPOBJECT* result = LoadInto(file);
  if (!result && made)
    target = nullptr;
  else
    made.release();
  return result;
}

GRPOBJECT* GRPMODELXML::LoadInto(const char16_t* file)
{
  scene.SetTarget(target);
  target->SetLogic(nullptr);
  GRPSTRING text;
  if (!ReadFileText(file, text))
  {
    Clear();
    return nullptr;
  }
  SetPath(file);
  GRPOBJECT* result = nullptr;
  {
    RAPIDXML document;
    XML::ELEMENT* top = document.Parse(text.Get());
    if (!top)
    {
      Fail(file, "not well-formed XML");
      return nullptr;
    }
    AI::LOGIC* logic = new AI::LOGIC();
    target->SetLogic(logic);
    AI::CONTROLLER* controller = new AI::CONTROLLER();
    controller->SetObject(target);
    logic->AddController(controller);
    scene.SetController(controller);
    // A failed section leaves the target to whoever holds it.
    if (!scene.ReadSections(top))
    {
      Fail(file, scene.GetFault());
      Clear();
      return nullptr;
    }
  }
  if (Build())
    result = target;
  Clear();
  return result;
}

bool GRPMODELXML::ReadFileText(const char16_t* file, GRPSTRING& text)
{
  GRPSTRING full(PATHMANAGER::GetInstance()->GetPath(u"graphics"));
  full.Add(file ? file : u"");
  std::unique_ptr<GRPFILE> handle(MOPRA::FACTORY::GetInstance()->CreateFile());
  if (!handle || handle->Open(full.Get(), GRPFILE::MODE_READ) != 0)
  {
    Fail(file, "cannot be opened");
    return false;
  }
  uint32_t size = handle->QuerySize();
  if (size > KREADERLIMITS::SCENE_XML_MAX_FILE_BYTES)
  {
    Fail(file, "larger than the limit");
    return false;
  }
  uint32_t count = size ? handle->ReadAll() : 0;
  const uint8_t* bytes = handle->GetBuffer();
  if (!count || !bytes)
  {
    Fail(file, "empty");
    return false;
  }
  // A UTF-8 byte-order mark is not text.
  uint32_t first = (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) ? 3 : 0;
  // Every byte one unit; a 0 byte ends the text.
  std::u16string units;
  units.reserve(count - first);
  for (uint32_t i = first; i < count && bytes[i]; i++)
    units.push_back((char16_t)bytes[i]);
  text.Set(units);
  return true;
}

//---------------------------------------------------------------- build

bool GRPMODELXML::Build()
{
  if (!scene.BuildMaterials())
  {
    Fail(path.Get(), scene.GetFault());
    return false;
  }
  if (!LoadLayers())
    return false;
  // [sounds] step 3: sounds and music.
  scene.BuildOverlays(false);
  // [texts] step 5: text boxes.
  scene.ApplyScale();
  scene.ApplyLights();
  scene.ApplyStackActivity();
  // [strings] step 8: language strings.
  scene.StartBehaviour();
  GRPANIMATION::CONTROL* control = scene.GetControl();
  if (control)
    control->Start();
  // [passes] step 11: passes.
  scene.BuildCounters();
  scene.ApplyElements(false);
  // [schemes] step 14: schemes.
  if (control)
    control->UpdateFrames();
  return true;
}

bool GRPMODELXML::LoadLayers()
{
  GRPFILE3D front;
  front.SetObject(target);
  Subscribe(&front);
  scene.layerPercent = 0.0f;
  size_t count = scene.layers.size();
  bool loaded = true;
  for (uint32_t i = 0; i < count && loaded; i++)
  {
    scene.layerPercent += 100.0f / (float)count;
    if (!scene.layers[i].second)
      continue;
    loaded = scene.LoadLayer(front, i);
  }
  // The front end's end is not this reader's business.
  Unsubscribe(&front);
  if (!loaded)
    return false;
  target = scene.GetTarget();
  scene.ConfigureStacks(true);
  if (count > 1 && target)
    target->LinkAnimation();
  scene.ApplyOrder();
  scene.layerPercent = 100.0f;
  return true;
}
