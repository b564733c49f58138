/*
 * Shows a loading screen, a plane with a picture and a progress bar, and puts the loaded object
 * into the scene when its task is done. Init builds the plane and observes it, the scene and the
 * loader; from then on Notify drives the rest. Progress from tasks and readers sets the percent, a
 * progress event from the scene makes Update send it to the shader program, and a loaded task ends
 * in OnLoaded. The scene, plane and loader are not kept alive by the screen, so Notify forgets
 * them when they report their end.
 */
#include "import/grploaderinterface.h"

#include <new> // std::bad_alloc

#include "geometry/grpobjectbuilder.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grppass.h"
#include "graphics/grpprofiler.h"
#include "graphics/grpscene.h"
#include "graphics/grpscreen.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/grptexture.h"
#include "import/grpfile3d.h"
#include "import/grploader.h"
#include "import/grploadertask.h"

namespace
{
// The integer part of the progress shown last, shared by all loading screens.
int lastShown = 0;

GRPLOADER* LibraryLoader()
{
  return GRPLOADER::GetLibraryLoader();
}

// The library's loader for a screen being made: refused (null only then),
// the screen is not made.
GRPLOADER* LibraryLoaderOrThrow()
{
  GRPLOADER* loader = LibraryLoader();
  if (!loader)
    throw std::bad_alloc();
  return loader;
}
} // namespace

GRPLOADERINTERFACE::GRPLOADERINTERFACE()
{
  SetSubjectType(GRPLOADERINTERFACE_SUBJECT_TYPE);
  Observe(LibraryLoaderOrThrow());
}

GRPLOADERINTERFACE::GRPLOADERINTERFACE(GRPSCENE* value, const char16_t* pictureName, GRPSHADERPROGRAM* barProgram)
  : picture(pictureName ? pictureName : u""), scene(value), program(barProgram)
{
  SetSubjectType(GRPLOADERINTERFACE_SUBJECT_TYPE);
  Observe(scene);
  Observe(LibraryLoaderOrThrow());
  screen = scene ? scene->GetScreen() : nullptr;
}

GRPLOADERINTERFACE::~GRPLOADERINTERFACE()
{
  // The scene, the plane and the loader still list this observer: leave them.
  Leave(plane);
  Leave(scene);
  Leave(loader);
  // The constructors observe the library's loader without storing it in the member, which only
  // Init fills; this covers a screen that was never initialised.
  Leave(LibraryLoader());
  ClearSubjects();
}

void GRPLOADERINTERFACE::Observe(GRPSUBJECT* subject)
{
  if (!subject)
    return;
  // Listed there and subscribed here, or neither (std::bad_alloc goes on):
  // a screen whose making is refused leaves nothing pointing at it.
  const bool added = subject->GetObservers()->Find(this) < 0 && subject->AddObserver(this);
  // The two sides are tested separately, so observing a subject again adds nothing. Init relies on
  // that: it observes a scene and a loader the constructor may have observed before.
  if (subjects.Find(subject) >= 0)
    return;
  try
  {
    SubscribeOrThrow(subject);
  }
  catch (const std::bad_alloc&)
  {
    // Undoes only the entry this call made; one that was there before stays.
    if (added)
      subject->RemoveObserver(this);
    throw;
  }
}

void GRPLOADERINTERFACE::Leave(GRPSUBJECT* subject)
{
  if (!subject)
    return;
  subject->RemoveObserver(this);
  Unsubscribe(subject);
}

void GRPLOADERINTERFACE::SetScene(GRPSCENE* value)
{
  scene = value;
  Observe(scene);
}

bool GRPLOADERINTERFACE::AddFile(const char16_t* path, int32_t flags)
{
  GRPLOADER* library = LibraryLoader();
  if (!library)
    return false;
  GRPLOADERTASK* task = library->CreateTask(path);
  if (!task)
    return false;
  if (library->AddTask(task))
    return true;
  // A refused task still belongs to the caller; after a successful AddTask the loader deletes it.
  delete task;
  return false;
}

void GRPLOADERINTERFACE::RemovePlane()
{
  if (!plane)
    return;
  GRPNODE* node = plane->GetNode();
  // The screen leaves the plane before deleting it. Otherwise the plane's deleted event would come
  // back to Notify, which forgets the scene along with the plane.
  plane->RemoveObserver(this);
  Unsubscribe(plane);
  if (scene)
  {
    // The scene lets go of both while they still exist; the deletes follow.
    scene->RemoveFromPasses(plane);
    if (node)
      scene->RemoveNode(node);
  }
  delete node;
  delete plane;
  plane = nullptr;
}

bool GRPLOADERINTERFACE::Init()
{
  RemovePlane();
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPELEMENT* made = builder ? builder->CreatePlane(1, false) : nullptr;
  if (!made)
    return false;
  plane = made;
  GRPNODE* node = new GRPNODE();
  node->SetUniformScale(1.0f);
  node->SetName(u"LoaderScreenPlaneNode");
  plane->SetNode(node);
  plane->SetName(u"LoaderScreenPlane");
  // The scene deletes the plane with its members: the plane's end tells.
  Observe(plane);

  // A program given to the constructor wins over the library's. It may still be null afterwards,
  // so each later use tests it.
  if (!program)
    program = GRPSHADERLIBRARY::GetInstance()->FindProgram(u"LoadingBar");
  if (program && screen)
  {
    // Every uniform write in these methods stands between UseOverride and RestoreCurrent; keep the
    // pair around any new one.
    GRPSHADERPROGRAM::UseOverride(program->GetID());
    program->SetUniformVector2("iResolution", (float)screen->GetWidth(), (float)screen->GetHeight());
    program->SetUniformFloat("iGlobalTime", 0.0f);
    GRPSHADERPROGRAM::RestoreCurrent();
    plane->SetProgram(program);
  }
  // Needs the plane's node, and the program for the texture size, so it comes after both are set.
  ShowPicture();
  if (scene && scene->GetCurrentCamera())
    scene->GetCurrentCamera()->SetPosition(0.0f, 0.0f, 1.0f);
  if (!loader)
    loader = LibraryLoader();
  Observe(loader);
  Observe(scene);
  if (scene)
  {
    scene->AddNode(node);
    scene->AddElement(plane);
  }
  return true;
}

void GRPLOADERINTERFACE::ShowPicture()
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  // The file is named relative to the library's folder, which the
  // application sets to the "graphics" folder.
  library->LoadMaterial(picture.Get(), picture.Get());
  GRPMATERIAL* material = library->SelectMaterial(picture.Get());
  GRPTEXTURE* texture = material ? material->GetLayer(0) : nullptr;
  // The result of LoadMaterial is not looked at; a picture that gave no texture ends here, and the
  // plane stays without material.
  if (!texture)
    return;
  if (program)
  {
    GRPSHADERPROGRAM::UseOverride(program->GetID());
    program->SetUniformVector2("textureSize0", texture->GetWidth(), texture->GetHeight());
    GRPSHADERPROGRAM::RestoreCurrent();
  }
  if (scene && scene->GetMainPass())
    scene->GetMainPass()->SetClearMask(0x4500);
  plane->GetNode()->SetMaterial(material);
  plane->SetTransparent(true);
}

bool GRPLOADERINTERFACE::Update()
{
  if (!program || !program->IsLinked())
    return true;
  // Only odd frames send the value. On an even one lastShown is left alone, so the change goes out
  // in a later odd frame.
  if ((GRPPROFILER::GetFramesInTotal() & 1) == 0)
    return true;
  // Whole percents are compared: 41.2 followed by 41.7 sends nothing, 42.0 sends 0.42.
  if ((int)percent == lastShown)
    return true;
  GRPSHADERPROGRAM::UseOverride(program->GetID());
  program->SetUniformFloat("iProgress", percent / 100.0f);
  GRPSHADERPROGRAM::RestoreCurrent();
  lastShown = (int)percent;
  return true;
}

void GRPLOADERINTERFACE::Cancel()
{
  if (cancelled)
    return;
  // Set before the observers are told, so one that calls Cancel again from its handler returns at
  // once.
  cancelled = true;
  NotifyObservers(GRPSUBJECT_EVENT_LOADFAILED, this);
  if (loader)
    loader->CancelAll();
}

bool GRPLOADERINTERFACE::Close()
{
  // Comes first, while the observers are still listed: they get the failed event, unless the
  // screen was cancelled before, then the deleted one, and are dropped after that.
  Cancel();
  ClearSubjects();
  Notify(GRPSUBJECT_EVENT_DELETED);
  DeleteAllObservers();
  RemovePlane();
  return true;
}

void GRPLOADERINTERFACE::Reset()
{
  // Only forgets the pointers: nothing is deleted or unsubscribed. A plane this screen should
  // delete has to go through RemovePlane before.
  loader = nullptr;
  scene = nullptr;
  plane = nullptr;
  screen = nullptr;
  program = nullptr;
  percent = 0.0f;
  cancelled = false;
}

void GRPLOADERINTERFACE::OnLoaded(GRPSUBJECT* subject)
{
  percent = 100.0f;
  if (plane)
    plane->SetVisibility(0.0f);
  // Another kind of subject gives null here and so no target; then the scene is left as it is and
  // only the loaded event goes out.
  GRPLOADERTASK* task = dynamic_cast<GRPLOADERTASK*>(subject);
  GRPOBJECT* target = task ? task->GetTarget() : nullptr;
  // A target the scene refused (it said so) is not shown: the load failed.
  if (scene && target && !scene->AddObject(target, true))
  {
    NotifyObservers(GRPSUBJECT_EVENT_LOADFAILED, this);
    ClearSubjects();
    return;
  }
  if (scene && target)
  {
    KVECTOR<GRPPASS*>* passes = target->GetPasses();
    for (uint32_t i = 0; i < passes->size; i++)
      scene->AddPass(passes->data[i], false);
    // SelectCamera takes an index into the scene's own list, so the target's camera is looked up
    // there, after the scene has accepted the target.
    KVECTOR<GRPCAMERA*>* cameras = scene->GetCameras();
    int index = cameras->Find(target->GetCurrentCamera());
    scene->SelectCamera((uint32_t)index);
  }
  // Sent last, so observers find the object and its passes already in the scene.
  NotifyObservers(GRPSUBJECT_EVENT_LOADED, this);
  ClearSubjects();
}

void GRPLOADERINTERFACE::OnReaderProgress(GRPFILE3D* reader)
{
  // A cancel reaches the running reader here.
  if (cancelled)
    reader->SetCancel(true);
  float progress = reader->GetProgress();
  // A change within the same whole percent is dropped and the old value kept: from 41.2, 41.9 is
  // not reported but 42.0 is. A step back to 40 is reported too.
  if ((int)progress == (int)percent)
    return;
  percent = progress;
  NotifyObservers(GRPSUBJECT_EVENT_LOADPROGRESS, this);
}

bool GRPLOADERINTERFACE::Notify(int event, GRPSUBJECT* subject)
{
  // The loader passes task events on with the task as sender, so load events are told apart by the
  // sender's type, while the deleted event compares pointers.
  switch (event)
  {
  case GRPSUBJECT_EVENT_DELETED:
    // A scene that goes deletes its members (the plane among them) after
    // this event: neither is to be touched any more.
    if (subject && (subject == plane || (subject == scene && subject->GetSubjectType() == GRPSCENE_SUBJECT_TYPE)))
    {
      scene = nullptr;
      plane = nullptr;
    }
    if (subject == loader)
      loader = nullptr;
    // Done for every subject that ends, whether or not it was one of the members above.
    Unsubscribe(subject);
    return true;
  case GRPSUBJECT_EVENT_LOADFAILED:
    if (subject && subject->GetSubjectType() == GRPLOADERTASK_SUBJECT_TYPE)
    {
      NotifyObservers(GRPSUBJECT_EVENT_LOADFAILED, subject);
      // The only false this method returns: a failed task, passed on with the task as sender.
      // Cancel and a refused target name the screen itself instead.
      return false;
    }
    return true;
  case GRPSUBJECT_EVENT_LOADPROGRESS:
    if (subject && subject->GetSubjectType() == GRPSCENE_SUBJECT_TYPE)
      Update();
    else if (GRPLOADERTASK* task = dynamic_cast<GRPLOADERTASK*>(subject))
    {
      // The task works out its percent first, then it is read. Unlike reader progress, each task
      // event is passed on, even when the whole percent has not changed.
      task->UpdatePercent();
      percent = task->GetPercent();
      NotifyObservers(GRPSUBJECT_EVENT_LOADPROGRESS, task);
    }
    else if (GRPFILE3D* reader = dynamic_cast<GRPFILE3D*>(subject))
      OnReaderProgress(reader);
    return true;
  case GRPSUBJECT_EVENT_LOADED:
    if (subject && subject->GetSubjectType() == GRPLOADERTASK_SUBJECT_TYPE)
      OnLoaded(subject);
    return true;
  default:
    return true;
  }
}
