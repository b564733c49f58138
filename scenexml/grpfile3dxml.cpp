/*
 * Builds an object from an XML scene description, as the reader registered for "xml". Load hands
 * Build on as a callback; Build makes materials, layers, sounds, overlays, texts, lights and
 * passes in that order, as later steps use what earlier ones made. Layers are read through a
 * temporary front end whose events come back to Notify and become progress or a cancel. Cancelling
 * is checked between steps and is not a failure: the load then returns true with what it has.
 */
#include "scenexml/grpfile3dxml.h"

#include <new> // std::nothrow

#include "geometry/grpanimationcontrol.h"
#include "graphics/grpobject.h"
#include "graphics/grpscene.h"
#include "import/grploader.h"
#include "platform/grpsettings.h"
#include "platform/mopratimer.h"
#include "scenexml/aicontroller.h"
#include "scenexml/xmlscenefile.h"

namespace
{
const char* const SOURCE = "GRPFILE3DXML::Load";
// The master volume of this reader's scene sounds, shared by its loads.
float masterVolume = 1.0f;

XMLSCENE::FORM File3dForm()
{
  XMLSCENE::FORM form;
  form.gui = false;
  form.loopNone = false;
  form.overlayFrames = false;
  form.releaseWord = false;
  form.textShader = false;
  form.schemeEntries = false;
  form.commandNames = false;
  form.factoryVolume = false;
  form.cancelChecks = true;
  form.mainPass = true;
  form.relativeCells = true;
  form.mediaProgress = true;
  form.layerErrorDash = false;
  return form;
}
} // namespace

GRPFILE3DXML::GRPFILE3DXML() : scene(this, File3dForm(), "GRPFILE3DXML::LoadLayers")
{
  // The scene works on the file-wide volume through this pointer, and GetMasterVolume reads the
  // same variable.
  scene.masterVolume = &masterVolume;
}

GRPFILE3DXML::~GRPFILE3DXML() = default;

GRPFILE3D* GRPFILE3DXML::Make()
{
  // Gives null instead of throwing when the memory for the reader is refused.
  return new (std::nothrow) GRPFILE3DXML();
}

void GRPFILE3DXML::Register()
{
  GRPFILE3D::RegisterReader("xml", Make);
}

float GRPFILE3DXML::GetMasterVolume()
{
  return masterVolume;
}

bool GRPFILE3DXML::Notify(int event, GRPSUBJECT* subject)
{
  // Answered before the subject is touched, as it is going away.
  if (event == GRPSUBJECT_EVENT_DELETED)
    return true;
  int kind = subject ? subject->GetSubjectType() : 0;
  if (event == GRPSUBJECT_EVENT_LOADFAILED && (kind == GRPSUBJECT_TYPE_FILE3D || kind == GRPLOADER_SUBJECT_TYPE))
  {
    // A failed load below this reader is turned into a cancel, which the build steps check, and is
    // not passed on to the observers.
    SetCancel(true);
    return true;
  }
  if (event == GRPSUBJECT_EVENT_LOADPROGRESS && kind == GRPSUBJECT_TYPE_FILE3D)
  {
    GRPIMPORTER* sender = dynamic_cast<GRPIMPORTER*>(subject);
    // Grows the list up to the current slot: with currentLayer 2 and one entry, two zeros are
    // added. The test for a negative index must come first, because the cast would turn -1 into a
    // huge number.
    while (currentLayer >= 0 && layerProgress.size <= (uint32_t)currentLayer)
      layerProgress.Add(0.0f);
    if (currentLayer >= 0)
      layerProgress.data[currentLayer] = sender ? sender->GetProgress() : 0.0f;
    // Observers get this reader as the sender, not the front end, which lives only during
    // LoadLayers.
    NotifyObservers(event, this);
    return true;
  }
  NotifyObservers(event, subject);
  return true;
}

void GRPFILE3DXML::Clear()
{
  scene.Clear();
}

//---------------------------------------------------------------- load

GRPOBJECT* GRPFILE3DXML::Load(const char16_t* file)
{
  if (loadTimer)
    loadTimer->Reset();
  // Each load starts at full volume, so a setting from the previous file does not carry over.
  masterVolume = 1.0f;
  // Used without a front end: the object is made here.
  return XMLSCENEFILE::LoadOwned(
      target, [&] { return XMLSCENEFILE::LoadInto(SOURCE, file, *this, scene, [this] { return Build(); }); });
}

//---------------------------------------------------------------- build

void GRPFILE3DXML::ReportBase(float base)
{
  progressBase = base;
  GRPSUBJECT::Notify(GRPSUBJECT_EVENT_LOADPROGRESS);
}

GRPPASS* GRPFILE3DXML::GetMainPass() const
{
  // The parameter is pointer-wide: not 0, it is the scene.
  GRPSCENE* given = reinterpret_cast<GRPSCENE*>(parameter);
  return given ? given->GetMainPass() : nullptr;
}

bool GRPFILE3DXML::Build()
{
  ReportBase(0.0f);
  if (!IsCancelled() && !scene.BuildMaterials())
  {
    XMLSCENEFILE::Fail(SOURCE, path.Get(), scene.GetFault());
    return false;
  }
  if (!LoadLayers())
    return false;
  scene.BuildSounds();
  if (!IsCancelled())
    scene.BuildOverlays(true);
  ReportBase(100.0f);
  // A cancelled load keeps what was built so far.
  if (IsCancelled() || !scene.BuildTexts())
    return true;
  scene.ApplyLights();
  scene.ApplyStackActivity();
  if (IsCancelled())
    return true;
  scene.ApplyStrings();
  // The controller this load made is the logic's last; the stack keys stay.
  scene.CheckAnimationStacks(false);
  if (AI::CONTROLLER* controller = scene.GetController())
    controller->ResetState();
  // Started after the controller's state has been reset.
  if (GRPANIMATION::CONTROL* control = scene.GetControl())
    control->Start();
  return scene.BuildPasses(GetMainPass());
}

bool GRPFILE3DXML::LoadLayers()
{
  if (IsCancelled())
    return true;
  progressBase = 0.0f;
  GRPFILE3D front;
  front.SetObject(target);
  front.SetOptions(options);
  front.SetLoadFlags(loadFlags);
  SubscribeOrThrow(&front);
  // One progress slot for each layer and, with sound enabled, each media entry: 3 layers and 2
  // sounds give 5.
  size_t entries = scene.layers.size() + (GRPAPPLICATION_SOUNDENABLED ? scene.media.size() : 0);
  layerProgress.size = 0;
  for (size_t i = 0; i < entries; i++)
    layerProgress.Add(0.0f);
  currentLayer = 0;
  bool loaded = true;
  for (uint32_t i = 0; i < scene.layers.size() && loaded && !IsCancelled(); i++)
  {
    // A skipped layer does not advance currentLayer, which counts loaded layers and can fall
    // behind i.
    if (!scene.layers[i].second)
      continue;
    loaded = scene.LoadLayer(front, i);
    // Leaves the loop instead of returning, so the front end is unsubscribed after a failure too.
    if (!loaded)
      break;
    GRPSUBJECT::Notify(GRPSUBJECT_EVENT_LOADPROGRESS);
    currentLayer++;
  }
  // The front end goes with this step.
  Unsubscribe(&front);
  if (!loaded)
    return false;
  // Taken over from the scene once the layers are in, because the steps below and the caller work
  // on this object.
  target = scene.GetTarget();
  scene.ConfigureStacks(false);
  GRPANIMATION::CONTROL* control = scene.GetControl();
  if (!IsCancelled() && control && control->GetStacks()->GetSize() > 1)
    target->LinkAnimation();
  scene.ApplyOrder();
  scene.ApplyElements(true);
  return true;
}
