/*
 * Builds a model from an XML scene description by taking the tables of its scene through a fixed
 * order of build steps. Load hands the reading of the file to XMLSCENEFILE and passes Build as the
 * callback that turns the tables into objects. Materials are built first, then LoadLayers brings
 * in the geometry files and takes over the scene's target, and the remaining steps work on the
 * result. A failure in the material or layer step ends the build with false.
 */
#include "scenexml/grpmodelxml.h"

#include <new> // std::nothrow
#include <string>

#include "foundation/klogsink.h"
#include "foundation/kreaderlimits.h"
#include "geometry/grpanimationcontrol.h"
#include "graphics/grpobject.h"
#include "import/grpfile3d.h"
#include "platform/grpfile.h"
#include "platform/grpsettings.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "scenexml/aicontroller.h"
#include "scenexml/ailogic.h"
#include "scenexml/xmlscenefile.h"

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

// Observers get this reader as the sender, whichever subject the event came from.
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
  // With layers at 50 and sounds at 0 this gives 25; with sound off the same state gives 50.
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
  XMLSCENEFILE::Fail(SOURCE, file, reason);
}

//---------------------------------------------------------------- load

GRPOBJECT* GRPMODELXML::Load(const char16_t* file, int32_t stack)
{
  (void)stack;
  // The volume is shared by all instances, so without this reset a value from an earlier scene
  // would carry over.
  masterVolume = 1.0f;
  // Used without a front end: the object is made here.
  return XMLSCENEFILE::LoadOwned(
      target, [&] { return XMLSCENEFILE::LoadInto(SOURCE, file, *this, scene, [this] { return Build(); }); });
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
  scene.BuildSounds();
  scene.BuildOverlays(false);
  // [texts] step 5: text boxes.
  scene.BuildTexts();
  scene.ApplyScale();
  scene.ApplyLights();
  scene.ApplyStackActivity();
  // [strings] step 8: language strings.
  scene.ApplyStrings();
  scene.StartBehaviour();
  GRPANIMATION::CONTROL* control = scene.GetControl();
  if (control)
    control->Start();
  // [passes] step 11: passes.
  scene.BuildPasses(nullptr);
  scene.BuildCounters();
  scene.ApplyElements(false);
  // [schemes] step 14: schemes.
  scene.ApplySchemes();
  if (control)
    control->UpdateFrames();
  return true;
}

bool GRPMODELXML::LoadLayers()
{
  GRPFILE3D front;
  front.SetObject(target);
  SubscribeOrThrow(&front);
  scene.layerPercent = 0.0f;
  size_t count = scene.layers.size();
  bool loaded = true;
  for (uint32_t i = 0; i < count && loaded; i++)
  {
    // The share is added before the layer loads: with 4 layers, 25 is already reached while the
    // first one loads. Entries without a record take a share too, although they are skipped.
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
  // Set outright, as repeated float additions need not end at exactly 100.
  scene.layerPercent = 100.0f;
  return true;
}
