// Index: construction and deletion; adding; creating; finding; selecting;
// init; render; lights; upkeep; observer.
#include "graphics/grpscene.h"

#include <cstring> // memcpy, memset
#include <new>     // std::nothrow
#include <thread>  // this_thread
#include <type_traits> // is_same

#include <GL/glew.h>

#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "graphics/grpanimationplayer.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grplight.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grpobserving.h"
#include "graphics/grppassmanager.h"
#include "graphics/grpprofiler.h"
#include "graphics/grprendertarget.h"
#include "graphics/grpscreen.h"
#include "graphics/grpscenedebugger.h"
#include "graphics/grpscenesprite.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/grptexture.h"
#include "graphics/grpviewport.h"
#include "platform/kmutexlock.h"
#include "platform/moprafactory.h"

namespace
{
// Texture unit the shadow map is bound to (the depth layer's unit).
const uint32_t SHADOW_UNIT = 8;
// The receivers' sampler and size uniforms of the shadow map carry this
// number ("textureChannel5", "textureSize5").
const int SHADOW_CHANNEL = 5;

// The first count lights' data and colour matrices, to a program that lights.
void UploadLightMatrices(GRPSHADERPROGRAM* program, uint32_t count, const float* data, const float* colors)
{
  const GRPSHADERLOCATIONS& at = program->GetLocations();
  if (at.lightDataMatrix == -1)
    return;
  GRPSHADERPROGRAM::Use(program);
  program->SetUniformMatricesAt(at.lightDataMatrix, (int32_t)count, data);
  if (at.lightColorMatrix != -1)
    program->SetUniformMatricesAt(at.lightColorMatrix, (int32_t)count, colors);
}

// Removes every entry of the list that is the subject.
template <typename T>
void DropSubject(KVECTOR<T*>& list, GRPSUBJECT* subject)
{
  for (uint32_t i = list.size; i-- > 0;)
    if (list.data[i] && static_cast<GRPSUBJECT*>(list.data[i]) == subject)
      list.DeleteIndex(i);
}

template <typename T>
void DropAll(KVECTOR<T*>& list, T* item)
{
  while (list.Delete(item))
  {
  }
}

// The newest entry whose name is the name.
template <typename T>
T* FindNamed(KVECTOR<T*>& list, const char16_t* name)
{
  if (!name)
    return nullptr;
  for (uint32_t i = list.size; i-- > 0;)
    if (list.data[i] && *list.data[i]->GetName() == name)
      return list.data[i];
  return nullptr;
}
} // namespace

//---------------------------------------------------------------- construction and deletion

GRPSCENE::GRPSCENE(GRPSCREEN* screen) : screen(screen)
{
  SetSubjectType(GRPSCENE_SUBJECT_TYPE);
  IndexSubjects();
  lock = MOPRA::FACTORY::GetInstance()->CreateMutex();
  passes.duplicates = true;
  debugger = GRPSCENEDEBUGGER::Make(this);
}

GRPSCENE::~GRPSCENE()
{
  // Observers hear that the scene goes while it is whole, as from every
  // subject; those that accept are detached both ways. They hear it before
  // the teardown takes the lock: one that reads the scene under a lock of
  // its own and only tries the scene's there (a text box) is done with it.
  GRPSUBJECT::Notify(GRPSUBJECT_EVENT_DELETED);
  delete debugger;
  debugger = nullptr;
  DeleteAll();
  delete[] lightData;
  delete[] lightColors;
  lightData = nullptr;
  lightColors = nullptr;
  delete lock;
  lock = nullptr;
}

bool GRPSCENE::DeleteAll()
{
  KMUTEXLOCK guard(lock);
  DeleteAllObservers();
  // The passes and sprites leave every list before each is deleted, and
  // the scene keeps observing the others: a member that another member
  // deletes (a pass's camera) leaves the lists through event 2, so that
  // nothing is deleted twice. A pass may wait for a worker of its own that
  // adds to the scene: the passes are deleted without the lock held.
  guard.Unlock();
  DeletePasses();
  guard.Lock();
  DeleteSprites();
  DeleteOwnedMembers();
  DeleteViewports();
  // Lights, render targets and debug objects are kept, not owned; those
  // the scene can watch stay watched, or listed no more.
  GRPOBSERVING::LeaveAll(this);
  KeepWatching(lights);
  KeepWatching(debugObjects);
  mainPass = nullptr;
  currentPass = nullptr;
  currentCameraIndex = 0;
  currentViewportIndex = 0;
  return true;
}

void GRPSCENE::DeletePasses()
{
  while (GRPPASS* pass = TakeOutPass())
    delete pass;
  KMUTEXLOCK guard(lock);
  mainPass = nullptr;
  currentPass = nullptr;
}

GRPPASS* GRPSCENE::TakeOutPass()
{
  KMUTEXLOCK guard(lock);
  GRPPASS* pass = passes.first ? passes.first->item : nullptr;
  while (!pass && droppedPasses.size)
  {
    pass = droppedPasses.data[droppedPasses.size - 1];
    if (!pass)
      droppedPasses.DeleteIndex(droppedPasses.size - 1);
  }
  // Out of every list first, and no longer observed: not every member
  // announces its end.
  if (pass)
  {
    SubjectGone(pass);
    GRPOBSERVING::Unwatch(this, pass);
  }
  return pass;
}

namespace
{
// Lists no longer than this are searched at each end during teardown;
// longer ones are checked against what has gone.
const uint32_t SEARCHED_AT_EACH_END = 16;
} // namespace

void GRPSCENE::DeleteOwnedMembers()
{
  // Most of what the scene observes goes now: the observer list is set
  // aside, so that each subject's end costs a note instead of look-ups in
  // the index and in every list. An object's nodes, elements and cameras
  // are struck from their lists as they go, and whatever is listed twice
  // is deleted once.
  tearing = true;
  tearingThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  elementPlaces.BeginStrikes(elements, false);
  nodePlaces.BeginStrikes(nodes, true);
  noteGone = cameras.size > SEARCHED_AT_EACH_END || lights.size > SEARCHED_AT_EACH_END ||
             debugObjects.size > SEARCHED_AT_EACH_END;
  SetSubjectsAside();
  DeleteOwned(elements);
  DeleteOwned(objects);
  DeleteOwned(cameras);
  nodePlaces.StrikeAgain(nodes);
  DeleteOwned(nodes);
  tearingThread.store(std::thread::id(), std::memory_order_relaxed);
  tearing = false;
  // Lights and debug objects are kept, less those that went.
  DropGone(lights);
  DropGone(debugObjects);
  gone = KFLATMAP<GRPSUBJECT*, bool>();
  noteGone = false;
  elementPlaces.Forget();
  objectPlaces.Forget();
  nodePlaces.Forget();
  cameraPlaces.Forget();
  lightPlaces.Forget();
  LeaveSubjectsSetAside();
}

template <typename T>
void GRPSCENE::DeleteOwned(KVECTOR<T*>& list)
{
  while (list.size)
  {
    T* item = list.data[--list.size];
    list.data[list.size] = nullptr;
    GRPSUBJECT* subject = static_cast<GRPSUBJECT*>(item);
    if (!item || (!gone.Empty() && gone.Find(subject)))
      continue;
    // Lights are the caller's, whichever list holds them (a spot light is
    // a camera too).
    if (std::is_same<T, GRPCAMERA>::value && subject->GetSubjectType() == GRPLIGHT_SUBJECT_TYPE)
      continue;
    // Out of the other lists first: it may not announce its end.
    if constexpr (std::is_same<T, GRPOBJECT>::value)
    {
      PrefetchDeletions(list);
      WentObject(subject);
    }
    else
      Went(subject);
    deleting = subject;
    delete item;
    deleting = nullptr;
  }
}

// Objects go from the end of the list, each a few steps after the scene
// asks for its lines: the object after the next two now, the members of
// the one after next (their places arrived meanwhile), and what the next
// one's members point to. One that has gone is not read.
void GRPSCENE::PrefetchDeletions(const KVECTOR<GRPOBJECT*>& list)
{
  auto ahead = [this, &list](uint32_t steps) -> GRPOBJECT* {
    if (list.size < steps)
      return nullptr;
    GRPOBJECT* object = list.data[list.size - steps];
    return object && (gone.Empty() || !gone.Find(static_cast<GRPSUBJECT*>(object))) ? object : nullptr;
  };
  if (const GRPOBJECT* object = ahead(3))
    object->PrefetchBody();
  if (const GRPOBJECT* object = ahead(2))
    object->PrefetchMemberBodies();
  if (const GRPOBJECT* object = ahead(1))
    object->PrefetchMemberParts();
}

void GRPSCENE::Went(GRPSUBJECT* subject)
{
  if (elements.size)
    elementPlaces.Strike(elements, subject);
  // An element is only ever in the element list.
  const int type = subject->GetSubjectType();
  if (type == GRPELEMENT_SUBJECT_TYPE)
    return;
  nodePlaces.Strike(nodes, subject);
  // An object that another deletes is not deleted again; without room to
  // note it, it is struck from the lists now.
  const bool noted = (noteGone || type == GRPOBJECT_SUBJECT_TYPE) && NoteGone(subject);
  if (noteGone && noted)
    return;
  if (type == GRPOBJECT_SUBJECT_TYPE && !noted)
    GRPLISTPLACES::StrikeEvery(objects, subject);
  GRPLISTPLACES::StrikeEvery(cameras, subject);
  DropSubject(lights, subject);
  DropSubject(debugObjects, subject);
}

// An object is listed among the objects (once) and the debug objects only.
void GRPSCENE::WentObject(GRPSUBJECT* subject)
{
  if (!noteGone || !NoteGone(subject))
    DropSubject(debugObjects, subject);
}

bool GRPSCENE::NoteGone(GRPSUBJECT* subject)
{
  return KNOMEMORY::Run([&] { return gone.Emplace(subject, true).first != nullptr; }, [] { return false; });
}

template <typename T>
void GRPSCENE::KeepWatching(KVECTOR<T*>& list)
{
  for (uint32_t i = list.size; i-- > 0;)
    if (!list.data[i] || !Watch(list.data[i]))
      list.DeleteIndex(i);
}

template <typename T>
void GRPSCENE::DropGone(KVECTOR<T*>& list)
{
  if (gone.Empty())
    return;
  for (uint32_t i = list.size; i-- > 0;)
    if (list.data[i] && gone.Find(static_cast<GRPSUBJECT*>(list.data[i])))
      list.DeleteIndex(i);
}

void GRPSCENE::DeleteViewports()
{
  while (viewports.size)
  {
    GRPVIEWPORT* viewport = viewports.data[viewports.size - 1];
    DropAll(viewports, viewport);
    // The screen lists the viewports it sizes; it must not keep a dead one.
    if (screen && viewport)
      DropAll(*screen->GetViewports(), viewport);
    delete viewport;
  }
}

bool GRPSCENE::Watch(GRPSUBJECT* subject)
{
  return GRPOBSERVING::Watch(this, subject);
}

bool GRPSCENE::Lock()
{
  return lock ? lock->Lock() : true;
}

bool GRPSCENE::TryLock()
{
  return lock ? lock->TryLock() : true;
}

bool GRPSCENE::Unlock()
{
  return lock ? lock->Unlock() : true;
}

//---------------------------------------------------------------- adding

bool GRPSCENE::TakePass(GRPPASS* pass)
{
  KMUTEXLOCK guard(lock);
  if (!ListPass(pass))
    return false;
  pass->SetScene(this);
  if (pass->IsShareMainDrawList() && mainPass && mainPass != pass)
    pass->SetDrawList(mainPass->GetDrawList());
  pass->Notify(GRPSUBJECT_EVENT_ADDEDTOSCENE, this);
  return true;
}

bool GRPSCENE::AddPass(GRPPASS* pass, bool shareMainList)
{
  if (!pass)
    return false;
  if (shareMainList)
    pass->SetShareMainDrawList(true);
  return TakePass(pass);
}

bool GRPSCENE::AddElement(GRPELEMENT* element)
{
  if (!element)
    return false;
  KMUTEXLOCK guard(lock);
  // All of it or none: refused memory leaves the element as it was.
  GRPNODE* made = nullptr;
  GRPSHADERPROGRAM* program = element->GetProgram();
  if (!element->GetNode())
  {
    made = CreateNode();
    if (!made)
      return false;
    element->SetNode(made);
    element->SetProgram(GRPSHADERLIBRARY::GetProgram(u"Diffuse"));
  }
  if (Enlist(element))
    return true;
  if (made)
  {
    element->SetNode(nullptr);
    element->SetProgram(program);
    delete made;
  }
  return false;
}

bool GRPSCENE::Enlist(GRPELEMENT* element)
{
  return GRPOBSERVING::WatchListed(this, element, [&] {
    if (mainPass && !mainPass->Add(element))
      return false;
    try
    {
      return elementPlaces.Append(elements, element);
    }
    catch (const std::bad_alloc&)
    {
      if (mainPass)
        mainPass->Remove(element);
      throw;
    }
  });
}

KVECTOR<GRPELEMENT*>* GRPSCENE::GetElements()
{
  elementPlaces.Lend();
  return &elements;
}

KVECTOR<GRPOBJECT*>* GRPSCENE::GetObjects()
{
  KMUTEXLOCK guard(lock);
  objectPlaces.Close(objects);
  objectPlaces.Lend();
  return &objects;
}

KVECTOR<GRPNODE*>* GRPSCENE::GetNodes()
{
  KMUTEXLOCK guard(lock);
  nodePlaces.Close(nodes);
  nodePlaces.Lend();
  return &nodes;
}

KVECTOR<GRPCAMERA*>* GRPSCENE::GetCameras()
{
  KMUTEXLOCK guard(lock);
  Closed(cameras, cameraPlaces);
  cameraPlaces.Lend();
  return &cameras;
}

KVECTOR<GRPLIGHT*>* GRPSCENE::GetLights()
{
  KMUTEXLOCK guard(lock);
  Closed(lights, lightPlaces);
  lightPlaces.Lend();
  return &lights;
}

template <typename T>
KVECTOR<T*>& GRPSCENE::Closed(KVECTOR<T*>& list, GRPLISTPLACES& places)
{
  // A list without gaps is not walked. Refused room for the places, the
  // gaps are closed all the same; the places are made again at their next
  // use.
  try
  {
    if (places.Count(list) != list.size)
      places.Close(list);
  }
  catch (const std::bad_alloc&)
  {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < list.size; i++)
      if (list.data[i])
        list.data[kept++] = list.data[i];
    while (list.size > kept)
      list.data[--list.size] = nullptr;
  }
  return list;
}

bool GRPSCENE::AddSprite(GRPSCENESPRITE* sprite)
{
  if (!sprite)
    return false;
  KMUTEXLOCK guard(lock);
  if (mainPass)
    mainPass->Add(sprite);
  sprites.Add(sprite);
  return true;
}

void GRPSCENE::DeleteSprites()
{
  // The passes that drew them are gone already.
  KVECTOR<GRPSCENESPRITE*> doomed;
  doomed.Swap(sprites);
  for (uint32_t i = 0; i < doomed.size; i++)
  {
    for (KLISTDATA<GRPPASS*>* n = passes.first; n; n = n->next)
      n->item->Remove(doomed.data[i]);
    delete doomed.data[i];
  }
}

bool GRPSCENE::AddNode(GRPNODE* node)
{
  if (!node)
    return false;
  KMUTEXLOCK guard(lock);
  if (nodePlaces.Contains(nodes, node))
    return false;
  node->MarkDirty();
  return AppendNode(node);
}

bool GRPSCENE::AppendNode(GRPNODE* node)
{
  return GRPOBSERVING::WatchListed(this, node, [&] { return nodePlaces.Append(nodes, node); });
}

bool GRPSCENE::AppendCamera(GRPCAMERA* camera)
{
  return GRPOBSERVING::WatchListed(this, camera, [&] { return cameraPlaces.Append(cameras, camera); });
}

bool GRPSCENE::AddCamera(GRPCAMERA* camera)
{
  if (!camera)
    return false;
  KMUTEXLOCK guard(lock);
  return AppendCamera(camera);
}

bool GRPSCENE::AddLight(GRPLIGHT* light)
{
  if (!light)
    return false;
  KMUTEXLOCK guard(lock);
  return GRPOBSERVING::WatchListed(this, light, [&] {
    if (!lightPlaces.Append(lights, light))
      return false;
    try
    {
      if (light->GetType() == GRPLIGHT_TYPE_SPOT && !cameraPlaces.Append(cameras, static_cast<GRPCAMERA*>(light)))
        throw std::bad_alloc();
    }
    catch (const std::bad_alloc&)
    {
      lightPlaces.TakeLast(lights);
      throw;
    }
    return true;
  });
}

bool GRPSCENE::AddViewport(GRPVIEWPORT* viewport)
{
  KMUTEXLOCK guard(lock);
  return viewport && viewports.Add(viewport);
}

bool GRPSCENE::AddRenderTarget(GRPRENDERTARGET* target)
{
  KMUTEXLOCK guard(lock);
  return target && renderTargets.Add(target);
}

bool GRPSCENE::AddToCurrentPass(GRPELEMENT* element)
{
  KMUTEXLOCK guard(lock);
  return element && currentPass && currentPass->Add(element);
}

// Asks ahead for the lines of the scene's indexes where the add looks up
// the object's first nodes, so that they arrive together.
void GRPSCENE::PrefetchPlaces(GRPOBJECT* object)
{
  KVECTOR<GRPNODE*>* objectNodes = object->GetNodes();
  for (uint32_t i = 0; i < objectNodes->size && i < GRPOBJECT::PREFETCHED_MEMBERS; i++)
  {
    PrefetchSubject(objectNodes->data[i]);
    nodePlaces.Prefetch(objectNodes->data[i]);
  }
}

bool GRPSCENE::AddObject(GRPOBJECT* object, bool ignored)
{
  if (!object)
    return false;
  object->PrefetchLists();
  KMUTEXLOCK guard(lock);
  PrefetchSubject(object);
  objectPlaces.Prefetch(object);
  // Watched before it is listed, its members with it: all of them, or false
  // with one line and none.
  const bool watched = FindSubject(object) >= 0;
  bool whole = Watch(object);
  if (whole && object->Notify(GRPSUBJECT_EVENT_ADDEDTOSCENE, this))
  {
    object->PrefetchMembers();
    PrefetchPlaces(object);
    std::vector<ADDED> added;
    whole = AddMembers(object, added);
    if (!whole)
    {
      TakeBack(added);
      if (!watched)
        GRPOBSERVING::Unwatch(this, object);
    }
    else if (object->GetCurrentCameraIndex() != 0xFFFFFFFFu && object->GetCameras()->size)
    {
      int index = Closed(cameras, cameraPlaces).Find(object->GetCurrentCamera());
      if (index >= 0)
        SelectCamera((uint32_t)index);
      GRPCAMERA* current = GetCurrentCamera();
      if (current)
        current->Update();
      RebuildLightData();
    }
  }
  if (!whole)
  {
    KLOGSINK::Log("GRPSCENE::AddObject", 4, "no memory to add an object and its members to the scene");
    return false;
  }
  if (!GetCurrentCamera())
    Init(GRPSCENE_INIT_CAMERA);
  return true;
}

bool GRPSCENE::HoldsObject(GRPOBJECT* object)
{
  KMUTEXLOCK guard(lock);
  return object && objectPlaces.Contains(objects, object);
}

bool GRPSCENE::AddMembers(GRPOBJECT* object, std::vector<ADDED>& added)
{
  KVECTOR<GRPCAMERA*>* objectCameras = object->GetCameras();
  KVECTOR<GRPLIGHT*>* objectLights = object->GetLights();
  KVECTOR<GRPNODE*>* objectNodes = object->GetNodes();
  KVECTOR<GRPPASS*>* objectPasses = object->GetPasses();
  KVECTOR<GRPELEMENT*>* objectElements = object->GetElements();
  // Room to note each member first: noting one asks for nothing.
  const size_t members = 1 + (size_t)objectCameras->size + objectLights->size + objectNodes->size +
                         objectPasses->size + objectElements->size;
  if (!KNOMEMORY::Run([&] { added.reserve(members); return true; }, [] { return false; }))
    return false;
  // An object added again lists the members it gained since, each once.
  const bool again = objectPlaces.Contains(objects, object);
  if (!again)
  {
    if (!KNOMEMORY::Run([&] { return objectPlaces.Append(objects, object); }, [] { return false; }))
      return false;
    added.push_back({ADDED::OBJECT, object, nullptr, nullptr, true});
  }
  for (uint32_t i = 0; i < objectCameras->size; i++)
    if (objectCameras->data[i] && !cameraPlaces.Contains(cameras, objectCameras->data[i]) &&
        !AddMember({ADDED::CAMERA, objectCameras->data[i], objectCameras->data[i], nullptr, false}, added))
      return false;
  for (uint32_t i = 0; i < objectLights->size; i++)
    if (objectLights->data[i] && !lightPlaces.Contains(lights, objectLights->data[i]) &&
        !AddMember({ADDED::LIGHT, objectLights->data[i], objectLights->data[i], nullptr, false}, added))
      return false;
  for (uint32_t i = 0; i < objectNodes->size; i++)
    if (objectNodes->data[i] && !nodePlaces.Contains(nodes, objectNodes->data[i]) &&
        !AddMember({ADDED::NODE, objectNodes->data[i], objectNodes->data[i], nullptr, false}, added))
      return false;
  for (uint32_t i = 0; i < objectPasses->size; i++)
    if (objectPasses->data[i] && !(again && ListsPass(objectPasses->data[i])) &&
        !AddMember({ADDED::PASS, objectPasses->data[i], nullptr, objectPasses->data[i], false}, added))
      return false;
  // An object added again has its elements added again.
  if (!currentPass)
    return true;
  object->PrefetchMeshes();
  for (uint32_t i = 0; i < objectElements->size; i++)
  {
    GRPELEMENT* element = objectElements->data[i];
    if (!element)
      continue;
    if (currentPass->Add(element))
      added.push_back({ADDED::ELEMENT, element, nullptr, nullptr, true, element});
    else if (!currentPass->GetDrawList()->Contains(element))
      return false;
  }
  return true;
}

bool GRPSCENE::ListsPass(GRPPASS* pass) const
{
  return FindSubject(pass) >= 0 && passes.Contains(pass);
}

bool GRPSCENE::AddMember(ADDED member, std::vector<ADDED>& added)
{
  member.watched = FindSubject(member.subject) >= 0;
  bool listed = false;
  switch (member.kind)
  {
  case ADDED::CAMERA: listed = AppendCamera(static_cast<GRPCAMERA*>(member.node)); break;
  case ADDED::LIGHT: listed = AddLight(static_cast<GRPLIGHT*>(member.node)); break;
  case ADDED::NODE:
    member.node->MarkDirty();
    listed = AppendNode(member.node);
    break;
  default: listed = TakePass(member.pass); break;
  }
  // Room was kept: noting it asks for nothing.
  if (listed)
    added.push_back(member);
  return listed;
}

void GRPSCENE::TakeBack(const std::vector<ADDED>& added)
{
  // The last first; each leaves the lists it went into, and a member the
  // scene did not watch before is watched no more.
  for (size_t i = added.size(); i-- > 0;)
  {
    const ADDED& member = added[i];
    switch (member.kind)
    {
    case ADDED::OBJECT: objectPlaces.Drop(objects, member.subject); break;
    case ADDED::CAMERA: cameraPlaces.Drop(cameras, member.subject); break;
    case ADDED::LIGHT:
      lightPlaces.Drop(lights, member.subject);
      cameraPlaces.Drop(cameras, member.subject);
      break;
    case ADDED::NODE: nodePlaces.Drop(nodes, member.subject); break;
    case ADDED::PASS: passes.Remove(member.pass); break;
    default: currentPass->Remove(member.element); break;
    }
    if (!member.watched)
      GRPOBSERVING::Unwatch(this, member.subject);
  }
}

//---------------------------------------------------------------- creating

GRPNODE* GRPSCENE::CreateNode()
{
  GRPNODE* node = KNOMEMORY::Run([] { return new GRPNODE(); }, [] { return (GRPNODE*)nullptr; });
  if (!node)
    return nullptr;
  KMUTEXLOCK guard(lock);
  if (!AppendNode(node))
  {
    delete node;
    return nullptr;
  }
  node->UpdateGeometricTransform();
  return node;
}

GRPNODE* GRPSCENE::CreateNode(float x, float y, float z)
{
  GRPNODE* node = CreateNode();
  if (node)
  {
    node->SetPosition(x, y, z);
    node->UpdateGeometricTransform();
  }
  return node;
}

GRPNODE* GRPSCENE::CreateNode(const GRPVECTOR& position)
{
  return CreateNode(position.x, position.y, position.z);
}

GRPCAMERA* GRPSCENE::CreateCamera()
{
  GRPCAMERA* camera = KNOMEMORY::Run([] { return new GRPCAMERA(); }, [] { return (GRPCAMERA*)nullptr; });
  if (!camera)
    return nullptr;
  camera->GetViewMatrix()->SetIdentity();
  camera->BuildViewMatrix();
  KMUTEXLOCK guard(lock);
  if (!AppendCamera(camera))
  {
    delete camera;
    return nullptr;
  }
  return camera;
}

void GRPSCENE::CreateDefaultCamera()
{
  GRPCAMERA* camera = CreateCamera();
  if (!camera)
    return;
  GRPNODE* target = CreateNode(0.01f, 0.01f, 0.01f);
  camera->SetTarget(target);
  if (target)
    target->SetName(u"Default Camera Target");
  camera->SetPosition(-153.093f, 125.0f, -153.093f);
  camera->SetName(u"Default Camera Node");
  camera->BuildViewMatrix();
  if (mainPass)
    mainPass->SetCamera(camera);
}

GRPLIGHT* GRPSCENE::CreateLight()
{
  GRPLIGHT* light = KNOMEMORY::Run([] { return new GRPLIGHT(); }, [] { return (GRPLIGHT*)nullptr; });
  if (!light)
    return nullptr;
  light->PackLightData();
  KMUTEXLOCK guard(lock);
  if (!GRPOBSERVING::WatchListed(this, light, [&] { return lightPlaces.Append(lights, light); }) || !AppendNode(light))
  {
    delete light;
    return nullptr;
  }
  return light;
}

GRPPASS* GRPSCENE::CreatePass(const char* type, int32_t priority, bool add)
{
  GRPPASSMANAGER* manager = GRPPASSMANAGER::GetInstance();
  GRPPASS* pass = manager ? manager->CreatePass(type, 101) : nullptr;
  if (!pass)
    return nullptr;
  pass->SetPriority(priority);
  pass->SetScene(this);
  if (add && !ListPass(pass))
  {
    delete pass;
    KLOGSINK::Log("GRPSCENE::CreatePass", 4, "no memory to list a pass of type \"%s\"", type ? type : "");
    return nullptr;
  }
  return pass;
}

bool GRPSCENE::ListPass(GRPPASS* pass)
{
  KMUTEXLOCK guard(lock);
  return GRPOBSERVING::WatchListed(this, pass, [&] { return passes.Add(pass); });
}

GRPVIEWPORT* GRPSCENE::CreateViewport()
{
  GRPVIEWPORT* viewport = new (std::nothrow) GRPVIEWPORT();
  if (viewport)
  {
    KMUTEXLOCK guard(lock);
    viewports.Add(viewport);
  }
  return viewport;
}

GRPRENDERTARGET* GRPSCENE::CreateRenderTarget(int32_t width, int32_t height)
{
  GRPRENDERTARGET* target = new (std::nothrow) GRPRENDERTARGET(width, height);
  if (target)
  {
    KMUTEXLOCK guard(lock);
    renderTargets.Add(target);
  }
  return target;
}

//---------------------------------------------------------------- finding

GRPCAMERA* GRPSCENE::FindCamera(const char16_t* name)
{
  return FindNamed(cameras, name);
}

GRPLIGHT* GRPSCENE::FindLight(const char16_t* name)
{
  return FindNamed(lights, name);
}

GRPNODE* GRPSCENE::FindNode(const char16_t* name)
{
  return FindNamed(nodes, name);
}

GRPVIEWPORT* GRPSCENE::FindViewport(const char16_t* name)
{
  return FindNamed(viewports, name);
}

GRPELEMENT* GRPSCENE::FindElement(const char16_t* name)
{
  for (uint32_t i = objects.size; i-- > 0;)
  {
    GRPELEMENT* found = objects.data[i] ? FindNamed(*objects.data[i]->GetElements(), name) : nullptr;
    if (found)
      return found;
  }
  return nullptr;
}

GRPELEMENT* GRPSCENE::FindElementByNodeName(const char16_t* name)
{
  if (!name)
    return nullptr;
  for (uint32_t i = objects.size; i-- > 0;)
  {
    if (!objects.data[i])
      continue;
    KVECTOR<GRPELEMENT*>* list = objects.data[i]->GetElements();
    for (uint32_t j = list->size; j-- > 0;)
    {
      GRPELEMENT* element = list->data[j];
      GRPNODE* node = element ? element->GetNode() : nullptr;
      if (node && *node->GetName() == name)
        return element;
    }
  }
  return nullptr;
}

GRPOBJECT* GRPSCENE::FindObjectByRootName(const char16_t* name)
{
  if (!name)
    return nullptr;
  for (uint32_t i = objects.size; i-- > 0;)
  {
    GRPNODE* root = objects.data[i] ? objects.data[i]->GetRootNode() : nullptr;
    if (root && *root->GetName() == name)
      return objects.data[i];
  }
  return nullptr;
}

//---------------------------------------------------------------- selecting

GRPCAMERA* GRPSCENE::SelectCamera(uint32_t index)
{
  KMUTEXLOCK guard(lock);
  Closed(cameras, cameraPlaces);
  if (index >= cameras.size)
    index = 0;
  currentCameraIndex = index;
  GRPCAMERA* camera = index < cameras.size ? cameras.data[index] : nullptr;
  if (!camera)
    return nullptr;
  camera->BuildViewMatrixFromFocalLength();
  GRPVIEWPORT* viewport = GetCurrentViewport();
  if (viewport)
  {
    viewport->SetFieldOfView(camera->GetFieldOfView());
    viewport->SetCameraIndex((int32_t)index);
  }
  if (currentPass)
  {
    currentPass->SetViewport(viewport);
    currentPass->SetCamera(camera);
  }
  camera->MarkDirty();
  camera->Update();
  camera->BuildViewMatrix();
  return camera;
}

GRPCAMERA* GRPSCENE::SelectCamera(GRPCAMERA* camera)
{
  KMUTEXLOCK guard(lock);
  int index = Closed(cameras, cameraPlaces).Find(camera);
  if (index >= 0)
    SelectCamera((uint32_t)index);
  return GetCurrentCamera();
}

GRPVIEWPORT* GRPSCENE::SelectViewport(uint32_t index)
{
  currentViewportIndex = index < viewports.size ? index : 0;
  return GetCurrentViewport();
}

GRPCAMERA* GRPSCENE::GetCurrentCamera()
{
  KMUTEXLOCK guard(lock);
  Closed(cameras, cameraPlaces);
  // An index past the list (the last camera deleted while current) comes
  // back to the last one listed.
  if (cameras.size && currentCameraIndex >= cameras.size)
    currentCameraIndex = cameras.size - 1;
  return currentCameraIndex < cameras.size ? cameras.data[currentCameraIndex] : nullptr;
}

GRPVIEWPORT* GRPSCENE::GetCurrentViewport()
{
  return currentViewportIndex < viewports.size ? viewports.data[currentViewportIndex] : nullptr;
}

//---------------------------------------------------------------- init

bool GRPSCENE::Init(uint32_t flags)
{
  if (flags & GRPSCENE_INIT_MAINPASS)
  {
    // Listed and watched, or no main pass (null when it cannot be made).
    GRPPASS* pass = CreatePass("main", 100, true);
    mainPass = pass;
    currentPass = pass;
  }
  else if (passes.first)
    currentPass = passes.first->item;

  if (flags & GRPSCENE_INIT_VIEWPORT)
  {
    GRPVIEWPORT* viewport = new (std::nothrow) GRPVIEWPORT();
    if (!viewport)
      return false;
    viewport->SetProjectionType(GRPVIEWPORT::PROJECTION_PERSPECTIVE);
    viewport->SetPosition(0.0f, 0.0f);
    if (screen)
      screen->AddViewport(viewport);
    viewport->Update();
    AddViewport(viewport);
    if (mainPass)
      mainPass->SetViewport(viewport);
  }
  else if (viewports.size && mainPass)
    mainPass->SetViewport(viewports.data[0]);

  if ((flags & GRPSCENE_INIT_CAMERA) && !Closed(cameras, cameraPlaces).size)
  {
    CreateDefaultCamera();
    SelectCamera(0u);
  }
  return true;
}

//---------------------------------------------------------------- render

void GRPSCENE::ResetGLState()
{
  GRPGL::SetDepthTest(false);
  GRPGL::SetDepthMask(false);
  GRPGL::SetDepthFunc(GL_LESS);
  GRPGL::SetCulling(true, GL_BACK, GL_CCW);
  GRPGL::SetColorMask(false, false, false, false, false);
  // A pass's stencil test and scissor hold for the passes after it in its
  // frame, never past it.
  GRPGL::SetStencilTest(false);
  GRPGL::SetStencilMask(0xFF);
  GRPGL::ResetScissor();
  GRPSHADERPROGRAM::Use(nullptr);
  // The classic passes draw from GL's default vertex array: the reset is
  // its, not that of an array another layer left bound.
  GRPGL::BindVertexArray(0);
  static const uint32_t attributes[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 8};
  for (uint32_t index : attributes)
    GRPGL::DisableVertexAttrib(index);
}

void GRPSCENE::Render()
{
  KMUTEXLOCK guard(lock);
  // Each node advances once however many lists and passes update it.
  GRPNODE::FRAME frame;
  GRPPROFILER::frame.sceneRenders++;
  ResetGLState();
  GRPPROFILER::frame.nodes.fetch_add((int32_t)nodePlaces.Count(nodes), std::memory_order_relaxed);
  for (uint32_t i = 0; i < objects.size; i++)
  {
    GRPANIMATIONPLAYER* control = objects.data[i] ? objects.data[i]->GetAnimationControl() : nullptr;
    if (control)
      control->Update();
  }
  for (uint32_t i = 0; i < nodes.size; i++)
    if (nodes.data[i])
      nodes.data[i]->Update();
  // Cameras and lights carry models too, current or not, however many.
  for (uint32_t i = 0; i < cameras.size; i++)
    if (cameras.data[i])
      cameras.data[i]->Update();
  for (uint32_t i = 0; i < lights.size; i++)
    if (lights.data[i])
      lights.data[i]->Update();
  // Each node's world matrix once, after its parent's.
  const uint32_t worldPass = GRPNODE::BeginWorldPass();
  for (uint32_t i = 0; i < nodes.size; i++)
    if (nodes.data[i])
      nodes.data[i]->UpdateWorldMatrix(worldPass);
  // Every light is placed, however many reach the programs.
  for (uint32_t i = 0; i < lights.size; i++)
    if (lights.data[i])
      lights.data[i]->UpdateWorldMatrix(worldPass);
  for (uint32_t i = 0; i < sprites.size; i++)
    if (sprites.data[i])
      sprites.data[i]->Update();

  // Passes draw from a copy of the order, so that a pass added or removed
  // while drawing does not upset the walk.
  renderOrder.size = 0;
  for (KLISTDATA<GRPPASS*>* n = passes.first; n; n = n->next)
    renderOrder.Add(n->item);
  for (uint32_t i = 0; i < renderOrder.size; i++)
  {
    GRPPASS* pass = renderOrder.data[i];
    if (!pass || !passes.Contains(pass))
      continue;
    currentPass = pass;
    if (pass->Render())
    {
      GRPPROFILER::frame.passes++;
      continue;
    }
    // A pass that cannot draw leaves the list for good; the scene keeps it
    // until it is deleted.
    passes.RemoveEvery(pass);
    if (droppedPasses.Find(pass) < 0)
      droppedPasses.Add(pass);
    break;
  }
  currentPass = mainPass;
  // A pass's mask holds within the scene's frame, never for what is drawn
  // after it.
  GRPGL::SetStencilTest(false);
  GRPGL::ResetScissor();
}

//---------------------------------------------------------------- lights

bool GRPSCENE::RebuildLightData()
{
  KMUTEXLOCK guard(lock);
  if (!Closed(lights, lightPlaces).size)
    return true;
  delete[] lightData;
  delete[] lightColors;
  lightData = new (std::nothrow) float[MAX_LIGHTS * 16]();
  lightColors = new (std::nothrow) float[MAX_LIGHTS * 16]();
  if (!lightData || !lightColors)
  {
    delete[] lightData;
    delete[] lightColors;
    lightData = nullptr;
    lightColors = nullptr;
    return false;
  }
  for (uint32_t i = 0; i < lights.size; i++)
    if (lights.data[i])
      lights.data[i]->PackLightData();
  return true;
}

bool GRPSCENE::UpdateLights()
{
  if (!Closed(lights, lightPlaces).size)
  {
    ClearLightsOfPrograms();
    return true;
  }
  if (!lightData && !RebuildLightData())
    return false;
  uint32_t n = lights.size < MAX_LIGHTS ? lights.size : MAX_LIGHTS;
  GRPMATRIX identity(1);
  GRPMATRIX* view = currentPass ? currentPass->GetViewMatrix() : nullptr;
  if (!view)
    view = &identity;
  memset(lightData, 0, sizeof(float) * MAX_LIGHTS * 16);
  memset(lightColors, 0, sizeof(float) * MAX_LIGHTS * 16);
  for (uint32_t i = 0; i < n; i++)
  {
    GRPLIGHT* light = lights.data[i];
    if (!light)
      continue;
    light->UpdateViewSpaceData(*view);
    memcpy(lightData + 16 * i, light->GetLightDataMatrix()->m, sizeof(float) * 16);
    memcpy(lightColors + 16 * i, light->GetLightColorMatrix()->m, sizeof(float) * 16);
  }

  GRPLIGHT* first = lights.data[0];
  GRPTEXTURE* shadowMap = first ? first->GetDepthTexture() : nullptr;
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  for (uint32_t i = library->GetSize(); i-- > 0;)
  {
    GRPSHADERPROGRAM* program = library->Get(i);
    if (!program)
      continue;
    const GRPSHADERLOCATIONS& at = program->GetLocations();
    UploadLightMatrices(program, n, lightData, lightColors);
    if (at.lightSpaceMatrix != -1 && shadowMap)
    {
      GRPSHADERPROGRAM::Use(program);
      program->SetUniformMatrixAt(at.lightSpaceMatrix, first->GetLightSpaceMatrix()->m);
      GRPGL::BindTexture(SHADOW_UNIT, GL_TEXTURE_2D, shadowMap->GetGLTexture());
      // The size of the map the receivers sample through textureChannel5.
      if (at.textureSize[SHADOW_CHANNEL] != -1)
        program->SetUniformVector2At(at.textureSize[SHADOW_CHANNEL], shadowMap->GetWidth(), shadowMap->GetHeight());
      program->SetUniformFloat("bias", first->GetShadowSetting());
    }
  }
  library->SetHoldingLights(true);
  return true;
}

// A light removed, or one of another scene, must not light this scene: the
// programs get one light of zero intensity, which lights nothing.
void GRPSCENE::ClearLightsOfPrograms()
{
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  if (!library->IsHoldingLights())
    return;
  static const float NOLIGHT[16] = {};
  for (uint32_t i = library->GetSize(); i-- > 0;)
    if (GRPSHADERPROGRAM* program = library->Get(i))
      UploadLightMatrices(program, 1, NOLIGHT, NOLIGHT);
  library->SetHoldingLights(false);
}

//---------------------------------------------------------------- upkeep

void GRPSCENE::Refresh()
{
  currentPass = mainPass;
  if (mainPass)
  {
    // A program change re-sorts every pass's list (event 9), so the list
    // is walked from a copy.
    KVECTOR<GRPDRAWABLE*> drawables;
    mainPass->GetDrawables(drawables);
    GRPSHADERPROGRAM* textured = GRPSHADERLIBRARY::GetProgram(u"DOT3");
    GRPSHADERPROGRAM* untextured = GRPSHADERLIBRARY::GetProgram(u"DOTDiff");
    for (uint32_t i = 0; i < drawables.size; i++)
    {
      GRPDRAWABLE* drawable = drawables.data[i];
      if (!drawable || drawable->GetProgram())
        continue;
      GRPSHADERPROGRAM* chosen = textured;
      GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(drawable);
      GRPNODE* node = element ? element->GetNode() : nullptr;
      if (node)
      {
        GRPMATERIAL* material = node->GetMaterial();
        if (!material || !material->GetLayerTypes()->size)
          chosen = untextured;
      }
      drawable->SetProgram(chosen);
    }
  }
  for (uint32_t i = 0; i < nodes.size; i++)
    if (nodes.data[i])
      nodes.data[i]->MarkDirty();
  RebuildLightData();
  for (uint32_t i = 0; i < cameras.size; i++)
    if (cameras.data[i])
      cameras.data[i]->MarkDirty();
  Notify(GRPSUBJECT_EVENT_SCENEREFRESHED);
}

void GRPSCENE::RemoveNode(GRPNODE* node)
{
  KMUTEXLOCK guard(lock);
  nodePlaces.Drop(nodes, node);
}

void GRPSCENE::RemoveFromPasses(GRPELEMENT* element)
{
  KMUTEXLOCK guard(lock);
  for (KLISTDATA<GRPPASS*>* n = passes.first; n; n = n->next)
    n->item->Remove(element);
}

void GRPSCENE::RebuildCurrentPassDrawList()
{
  Notify(GRPSUBJECT_EVENT_DRAWABLECHANGED);
  KMUTEXLOCK guard(lock);
  if (!currentPass)
    return;
  currentPass->ClearDrawList();
  for (uint32_t i = 0; i < objects.size; i++)
  {
    if (!objects.data[i])
      continue;
    KVECTOR<GRPELEMENT*>* list = objects.data[i]->GetElements();
    for (uint32_t j = 0; j < list->size; j++)
      if (list->data[j])
        currentPass->Add(list->data[j]);
  }
}

void GRPSCENE::SetVisibility(uint32_t flags)
{
  KVECTOR<GRPOBJECT*>* groups[2] = {&objects, &debugObjects};
  for (int g = 0; g < 2; g++)
  {
    bool visible = (flags & (1u << g)) != 0;
    for (uint32_t i = 0; i < groups[g]->size; i++)
      if (groups[g]->data[i])
        groups[g]->data[i]->SetVisible(visible);
  }
}

uint32_t GRPSCENE::GetDescendantNodes(KVECTOR<GRPNODE*>& list, GRPNODE* node)
{
  for (uint32_t i = 0; i < nodes.size; i++)
  {
    GRPNODE* child = nodes.data[i];
    if (!child || child == node || child->GetAttachedTo() != node || list.Find(child) >= 0)
      continue;
    list.Add(child);
    GetDescendantNodes(list, child);
  }
  return list.size;
}

//---------------------------------------------------------------- observer

void GRPSCENE::SubjectGone(GRPSUBJECT* subject)
{
  if (subject->GetSubjectType() == GRPELEMENT_SUBJECT_TYPE)
  {
    ElementGone(subject);
    return;
  }
  if (subject->GetSubjectType() == GRPOBJECT_SUBJECT_TYPE)
    LeaveCamerasAndLights(static_cast<GRPOBJECT*>(subject));
  elementPlaces.Drop(elements, subject);
  objectPlaces.Drop(objects, subject);
  DropSubject(debugObjects, subject);
  lightPlaces.Drop(lights, subject);
  cameraPlaces.Drop(cameras, subject);
  nodePlaces.Drop(nodes, subject);
  DropSubject(droppedPasses, subject);
  passes.RemoveEvery(subject);
  if (static_cast<GRPSUBJECT*>(mainPass) == subject)
    mainPass = nullptr;
  if (static_cast<GRPSUBJECT*>(currentPass) == subject)
    currentPass = mainPass;
}

void GRPSCENE::LeaveCamerasAndLights(GRPOBJECT* object)
{
  KVECTOR<GRPCAMERA*>* own = object->GetCameras();
  KVECTOR<GRPLIGHT*>* lamps = object->GetLights();
  if (!own->size && !lamps->size)
    return;
  // Each found by the places (a spot light is a camera too).
  auto leave = [this](GRPCAMERA* member) {
    if (!member)
      return;
    cameraPlaces.Drop(cameras, member);
    lightPlaces.Drop(lights, member);
    nodePlaces.Drop(nodes, member);
    GRPOBSERVING::Unwatch(this, member);
  };
  for (uint32_t i = 0; i < own->size; i++)
    leave(own->data[i]);
  for (uint32_t i = 0; i < lamps->size; i++)
    leave(lamps->data[i]);
}

// An element is neither an object, a node nor a pass: only the element
// list and the passes can hold it.
void GRPSCENE::ElementGone(GRPSUBJECT* subject)
{
  // Only an element's constructor gives a subject the element type.
  GRPELEMENT* element = static_cast<GRPELEMENT*>(subject);
  // Only an element added alone is watched here; an object's elements are
  // heard of through the object and the passes that draw them.
  const bool watched = subject->Lists(this);
  if (watched)
    PrefetchSubjectEntry(subject);
  elementPlaces.Drop(elements, subject);
  // Heard once: an element's end may come from it, through its object and
  // through a pass. The scene leaves it while the first pass's lines arrive.
  if (watched && !passes.first)
    GRPOBSERVING::Unwatch(this, subject);
  for (KLISTDATA<GRPPASS*>* n = passes.first; n; n = n->next)
    n->item->RemoveElement(element, watched && n == passes.first ? this : nullptr);
}

bool GRPSCENE::Notify(int event, GRPSUBJECT* subject)
{
  if (!subject)
    return true;
  if (event == GRPSUBJECT_EVENT_DRAWABLECHANGED)
  {
    KMUTEXLOCK guard(lock);
    for (KLISTDATA<GRPPASS*>* n = passes.first; n; n = n->next)
      n->item->Notify(event, subject);
  }
  else if (event == GRPSUBJECT_EVENT_DELETED && subject != this)
  {
    if (tearingThread.load(std::memory_order_relaxed) == std::this_thread::get_id())
    {
      if (subject != deleting)
        Went(subject);
      return true;
    }
    KMUTEXLOCK guard(lock);
    if (!tearing)
      SubjectGone(subject);
    else if (subject != deleting)
      Went(subject);
  }
  return true;
}
