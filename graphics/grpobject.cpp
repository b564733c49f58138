// Index: construction and ownership; making and adding; lookups; settings;
// schemes; drawing and animation; merging; observer.
#include "graphics/grpobject.h"

#include <algorithm> // sort, equal_range
#include <memory>
#include <new>     // std::nothrow

#include "foundation/kprefetch.h"
#include "foundation/knomemory.h"
#include "graphics/grpanimationplayer.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grplight.h"
#include "graphics/grplistnames.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmergeplan.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobserving.h"
#include "graphics/grpobjectlogic.h"
#include "graphics/grpowneditem.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "platform/os/osmemory.h"

namespace
{
GRPFACTORY* GraphicsFactory()
{
  return MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
}

template <typename T>
bool RemoveEvery(KVECTOR<T*>& list, const GRPSUBJECT* subject)
{
  bool found = false;
  for (uint32_t i = list.size; i-- > 0;)
  {
    if (list.data[i] && static_cast<const GRPSUBJECT*>(list.data[i]) == subject)
    {
      list.DeleteIndex(i);
      found = true;
    }
  }
  return found;
}

template <typename T>
T* FindNamed(KVECTOR<T*>& list, const GRPSTRING& name, bool fromStart)
{
  for (uint32_t n = 0; n < list.size; n++)
  {
    T* item = list.data[fromStart ? n : list.size - 1 - n];
    if (item && *item->GetName() == name)
      return item;
  }
  return nullptr;
}
} // namespace

//---------------------------------------------------------------- construction and ownership

GRPOBJECT::TEXTELEMENTMAKER GRPOBJECT::textElementMaker = nullptr;

GRPOBJECT::GRPOBJECT()
  : boundingBox(-1.0f, -1.0f, 1.0f, 1.0f)
{
  SetSubjectType(GRPOBJECT_SUBJECT_TYPE);
  type = GRPOBJECT_SUBJECT_TYPE;
  nodes.BorrowUnfilled(firstNodes, FIRST_MEMBERS);
  elements.BorrowUnfilled(firstElements, FIRST_MEMBERS);
  GRPFACTORY* factory = GraphicsFactory();
  animationControl = factory ? factory->CreateAnimationPlayer() : nullptr;
  if (animationControl)
    animationControl->SetOwner(this);
}

GRPOBJECT::~GRPOBJECT()
{
  // Own observers hear that the object goes while it is whole (a scene
  // that lists it drops it), those that accept are detached both ways and
  // the rest dropped; then nothing the object deletes may call back into it.
  GRPSUBJECT::Notify(GRPSUBJECT_EVENT_DELETED);
  DeleteAllObservers();
  ForgetAll();
  DeleteMembers();
  poses.DeleteContents();
  shapes.DeleteContents();
  delete animationControl;
  animationControl = nullptr;
  delete logic;
  logic = nullptr;
}

template <typename T>
void GRPOBJECT::Watch(T* item)
{
  // Asked of the item, whose list is short or indexed, not of this
  // object's list of every node and element.
  if (!item || item->Lists(this))
    return;
  // A long list (a text's glyphs) is indexed, so that forgetting one of
  // its subjects needs no scan.
  IndexSubjectsWhenLong();
  SubscribeOrThrow(item);
}

template <typename T>
void GRPOBJECT::Unwatch(T* item)
{
  if (item)
    Forget(item);
}

void GRPOBJECT::Forget(GRPSUBJECT* subject)
{
  if (HasSubjectIndex())
  {
    // Each entry undone both ways; one of this object's entries on the
    // subject's side goes also when none was listed here.
    int slot = FindSubject(subject);
    if (slot < 0)
      subject->RemoveObserver(this);
    for (; slot >= 0; slot = FindSubject(subject))
      UnsubscribeAt((uint32_t)slot, subject);
    return;
  }
  for (uint32_t i = 0; i < subjects.size; i++)
    if (subjects.data[i] == subject)
      subjects.data[i] = nullptr;
  subject->RemoveObserver(this);
}

void GRPOBJECT::ForgetAll()
{
  // The list is emptied before the first subject drops this object, so that
  // none of them looks along it.
  LeaveEachSubject();
  subjects.Resize(0);
}

void GRPOBJECT::DropFromLists(GRPSUBJECT* subject)
{
  RemoveEvery(elements, subject);
  RemoveEvery(textElements, subject);
  RemoveEvery(cameras, subject);
  RemoveEvery(lights, subject);
  RemoveEvery(nodes, subject);
  if (rootNode && static_cast<GRPSUBJECT*>(rootNode) == subject)
    rootNode = nullptr;
}

void GRPOBJECT::DeleteMembers()
{
  // The text elements are elements listed again: the element list deletes
  // them.
  textElements.Resize(0);
  // The entries of every list, sorted; a member listed more than once (in
  // two lists, or twice in one) keeps its first slot in the order of
  // deletion and its later ones are emptied, so that each member leaves the
  // end of its list without a search. A teardown cannot count on memory:
  // refused room for them, each member is searched for.
  const size_t total = (size_t)elements.size + cameras.size + lights.size + nodes.size;
  std::vector<const GRPSUBJECT*> entries;
  std::unique_ptr<bool[]> kept;
  KNOMEMORY::Run([&] {
    entries.reserve(total);
    kept.reset(new bool[total + 1]());
  }, [] {});
  const bool indexed = kept && entries.capacity() >= total;
  if (indexed)
  {
    AddEntries(entries, elements);
    AddEntries(entries, cameras);
    AddEntries(entries, lights);
    AddEntries(entries, nodes);
    std::sort(entries.begin(), entries.end());
    if (std::adjacent_find(entries.begin(), entries.end()) != entries.end())
    {
      EmptyRepeats(elements, entries, kept.get());
      EmptyRepeats(cameras, entries, kept.get());
      EmptyRepeats(lights, entries, kept.get());
      EmptyRepeats(nodes, entries, kept.get());
    }
  }
  DeleteList(elements, !indexed);
  DeleteList(cameras, !indexed);
  DeleteList(lights, !indexed);
  DeleteList(nodes, !indexed);
}

template <typename T>
void GRPOBJECT::AddEntries(std::vector<const GRPSUBJECT*>& entries, const KVECTOR<T*>& list)
{
  for (uint32_t i = 0; i < list.size; i++)
    if (list.data[i])
      entries.push_back(list.data[i]);
}

template <typename T>
void GRPOBJECT::EmptyRepeats(KVECTOR<T*>& list, const std::vector<const GRPSUBJECT*>& entries, bool* kept)
{
  // From the end, as DeleteList takes them: the first slot met of a member
  // listed more than once is kept (marked on its first sorted entry).
  for (uint32_t i = list.size; i-- > 0;)
  {
    if (!list.data[i])
      continue;
    const GRPSUBJECT* subject = list.data[i];
    auto at = std::lower_bound(entries.begin(), entries.end(), subject);
    if (at + 1 == entries.end() || at[1] != subject)
      continue;
    bool& met = kept[at - entries.begin()];
    if (met)
      list.data[i] = nullptr;
    met = true;
  }
}

template <typename T>
void GRPOBJECT::DeleteList(KVECTOR<T*>& list, bool searched)
{
  // Each member once, whatever lists it is in, from the end of the list;
  // searched: its other slots are looked for along every list.
  while (list.size)
  {
    AskAhead(list);
    T* item = list.data[list.size - 1];
    if (item && searched)
      DropFromLists(item);
    else
      list.DeleteIndex(list.size - 1);
    if (!item)
      continue;
    if (rootNode && static_cast<GRPSUBJECT*>(rootNode) == static_cast<GRPSUBJECT*>(item))
      rootNode = nullptr;
    delete item;
  }
}

template <typename T>
void GRPOBJECT::AskAhead(const KVECTOR<T*>& list)
{
  // Members lie apart in memory: the first lines of one 2 * AHEAD from the
  // end are asked for, and the one AHEAD from the end, its lines come by
  // then, asks for those of its parent's list it will leave.
  if (list.size > 2 * AHEAD && list.data[list.size - 1 - 2 * AHEAD])
    KPREFETCH::Range(list.data[list.size - 1 - 2 * AHEAD], AHEAD_BYTES);
  if (list.size > AHEAD && list.data[list.size - 1 - AHEAD])
    list.data[list.size - 1 - AHEAD]->PrefetchLeaving();
}

//---------------------------------------------------------------- making and adding

GRPNODE* GRPOBJECT::CreateNode()
{
  // Held here until the object lists it (memory refused included).
  std::unique_ptr<GRPNODE> node(new GRPNODE());
  node->UpdateGeometricTransform();
  AddNode(node.get());
  return node.release();
}

GRPELEMENT* GRPOBJECT::AttachElement(GRPELEMENT* element)
{
  if (!element->GetNode())
  {
    GRPNODE* node = CreateNode();
    if (rootNode)
      node->SetParentOrThrow(rootNode);
    element->SetNode(node);
  }
  ListAndWatch(elements, element);
  return element;
}

GRPELEMENT* GRPOBJECT::CreateElement()
{
  GRPFACTORY* factory = GraphicsFactory();
  GRPELEMENT* element = factory ? factory->CreateElement() : nullptr;
  return element ? AttachElement(element) : nullptr;
}

bool GRPOBJECT::AddElement(GRPELEMENT* element)
{
  if (!element)
    return false;
  AttachElement(element);
  return true;
}

GRPELEMENT* GRPOBJECT::CreateTextElement(GRPNODE* node)
{
  if (!textElementMaker)
    return nullptr;
  if (!node)
    node = CreateNode();
  GRPELEMENT* element = textElementMaker(node);
  if (!element)
    return nullptr;
  textElements.Add(element);
  AddElement(element);
  return element;
}

const GRPSTRING* GRPOBJECT::ElementNodeName(GRPELEMENT* element)
{
  GRPNODE* owner = element->GetNode();
  return owner ? owner->GetName() : nullptr;
}

bool GRPOBJECT::CreateTextElements()
{
  // Each text element made joins the list, and so the names looked up.
  GRPLISTNAMES<GRPELEMENT> texts(&textElements, ElementNodeName);
  for (uint32_t i = 0; i < nodes.size; i++)
  {
    GRPNODE* node = nodes.data[i];
    if (!node || !node->GetUserDataCount())
      continue;
    if (!texts.Find(*node->GetName()) && !CreateTextElement(node))
      return false;
  }
  return true;
}

GRPCAMERA* GRPOBJECT::CreateCamera()
{
  // Held here until the object lists it, as a node.
  std::unique_ptr<GRPCAMERA> camera(new GRPCAMERA());
  AddCamera(camera.get());
  return camera.release();
}

GRPLIGHT* GRPOBJECT::CreateLight()
{
  std::unique_ptr<GRPLIGHT> light(new GRPLIGHT());
  AddLight(light.get());
  return light.release();
}

template <typename T>
void GRPOBJECT::ListAndWatch(KVECTOR<T*>& list, T* item, GRPNODE* up, GRPNODE* target)
{
  // Watched, with the nodes it hangs from, and listed, or none of these
  // (std::bad_alloc goes on: the readers' loads fail whole on it).
  GRPSUBJECT* watched[3] = {};
  int count = 0;
  auto watch = [&](auto* subject) {
    if (subject && !subject->Lists(this))
    {
      Watch(subject);
      watched[count++] = subject;
    }
  };
  const bool listed = GRPOBSERVING::ListedOrUndone(
      [&] {
        watch(up);
        watch(target);
        watch(item);
        list.Add(item);
        return true;
      },
      [&] {
        while (count)
          Unwatch(watched[--count]);
      });
  if (!listed)
    throw std::bad_alloc();
}

bool GRPOBJECT::AddNode(GRPNODE* node)
{
  if (!node)
    return false;
  ListAndWatch(nodes, node);
  return true;
}

bool GRPOBJECT::AddCamera(GRPCAMERA* camera)
{
  if (!camera)
    return false;
  ListAndWatch(cameras, camera, camera->GetUpNode());
  return true;
}

bool GRPOBJECT::AddLight(GRPLIGHT* light)
{
  if (!light)
    return false;
  ListAndWatch(lights, light, light->GetUpNode(), light->GetTarget());
  return true;
}

bool GRPOBJECT::AddPass(GRPPASS* pass)
{
  return pass ? passes.Add(pass) : false;
}

bool GRPOBJECT::AddPose(GRPOWNEDITEM* pose)
{
  return pose ? poses.Add(pose) : false;
}

bool GRPOBJECT::AddShape(GRPOWNEDITEM* shape)
{
  return shape ? shapes.Add(shape) : false;
}

//---------------------------------------------------------------- lookups

GRPNODE* GRPOBJECT::GetNode(const char16_t* name)
{
  return name ? FindNamed(nodes, GRPSTRING(name), false) : nullptr;
}

GRPNODE* GRPOBJECT::GetNode(const char* name)
{
  return name ? FindNamed(nodes, GRPSTRING(name), false) : nullptr;
}

GRPCAMERA* GRPOBJECT::GetCamera(const char16_t* name)
{
  return name ? FindNamed(cameras, GRPSTRING(name), false) : nullptr;
}

GRPLIGHT* GRPOBJECT::GetLight(const char16_t* name)
{
  return name ? FindNamed(lights, GRPSTRING(name), false) : nullptr;
}

GRPELEMENT* GRPOBJECT::GetElement(const char16_t* name)
{
  if (!name)
    return nullptr;
  GRPSTRING wanted(name);
  for (uint32_t n = elements.size; n-- > 0;)
  {
    GRPELEMENT* element = elements.data[n];
    if (element && element->GetNode() && *element->GetNode()->GetName() == wanted)
      return element;
  }
  return nullptr;
}

GRPELEMENT* GRPOBJECT::GetElementByName(const char16_t* name, bool fromStart)
{
  return name ? FindNamed(elements, GRPSTRING(name), fromStart) : nullptr;
}

GRPCAMERA* GRPOBJECT::GetCurrentCamera()
{
  return currentCamera < cameras.size ? cameras.data[currentCamera] : nullptr;
}

void GRPOBJECT::SetAnimationControl(GRPANIMATIONPLAYER* control)
{
  if (control == animationControl)
    return;
  delete animationControl;
  animationControl = control;
  if (control)
    control->SetOwner(this);
}

void GRPOBJECT::SetLogic(GRPOBJECTLOGIC* value)
{
  if (value == logic)
    return;
  delete logic;
  logic = value;
}

//---------------------------------------------------------------- settings

void GRPOBJECT::SetProgram(GRPSHADERPROGRAM* value)
{
  SetProgram(value, [value](GRPELEMENT*) { return value; });
}

void GRPOBJECT::SetProgram(GRPSHADERPROGRAM* value, const std::function<GRPSHADERPROGRAM*(GRPELEMENT*)>& pick)
{
  program = value;
  for (uint32_t i = 0; i < elements.size; i++)
    if (GRPSHADERPROGRAM* picked = elements.data[i] ? pick(elements.data[i]) : nullptr)
      elements.data[i]->SetProgram(picked);
}

void GRPOBJECT::SetMaterial(GRPMATERIAL* value)
{
  auto eachNode = [this](auto call) {
    if (rootNode)
      call(rootNode);
    for (uint32_t i = 0; i < elements.size; i++)
      if (elements.data[i] && elements.data[i]->GetNode())
        call(elements.data[i]->GetNode());
  };
  // The nodes' attributes are the only requests: refused, nothing changed.
  if (value)
    eachNode([](GRPNODE* node) { node->GetAttributes(); });
  material.Set(value);
  eachNode([value](GRPNODE* node) { node->SetMaterial(value); });
}

void GRPOBJECT::SetRenderMode(uint32_t mode)
{
  for (uint32_t i = 0; i < elements.size; i++)
    if (elements.data[i])
      elements.data[i]->SetRenderMode(mode);
}

void GRPOBJECT::SetVisible(bool value)
{
  for (uint32_t i = 0; i < elements.size; i++)
    if (elements.data[i])
      elements.data[i]->SetVisible(value);
}

int64_t GRPOBJECT::SetID(int64_t value)
{
  for (uint32_t i = 0; i < elements.size; i++)
    if (elements.data[i])
      elements.data[i]->SetID(value);
  return id;
}

//---------------------------------------------------------------- schemes

void GRPOBJECT::AddScheme(uint32_t schemeID, const SCHEME& entries)
{
  schemes[schemeID] = entries;
}

void GRPOBJECT::ApplyScheme(uint32_t schemeID)
{
  auto found = schemes.find(schemeID);
  if (found == schemes.end())
    return;
  const SCHEME& scheme = found->second;
  for (uint32_t i = 0; i < scheme.size; i++)
  {
    const SCHEMEENTRY& entry = scheme.data[i];
    GRPELEMENT* element = GetElement(GRPSTRING(entry.node.c_str()).Get());
    if (!element)
      continue;
    if (!entry.program.empty())
    {
      GRPSHADERPROGRAM* found = GRPSHADERLIBRARY::GetInstance()->FindProgram(GRPSTRING(entry.program.c_str()).Get());
      if (found)
        element->SetProgram(found);
    }
    if (!entry.material.empty() && element->GetNode())
    {
      GRPMATERIAL* found = GRPMATERIALLIBRARY::GetInstance()->FindMaterial(GRPSTRING(entry.material.c_str()).Get());
      if (found)
        element->GetNode()->SetMaterial(found);
    }
  }
}

//---------------------------------------------------------------- drawing and animation

bool GRPOBJECT::DrawElements(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection)
{
  int64_t current = GRPGL::GetState().program;
  for (uint32_t i = 0; i < elements.size; i++)
  {
    GRPELEMENT* element = elements.data[i];
    if (!element || !element->GetProgram() || (int64_t)element->GetProgram()->GetID() != current)
      continue;
    if (!element->Draw(view, viewProjection, projection))
      return false;
  }
  return true;
}

GRPANIMATABLE* GRPOBJECT::FindAnimationTarget(GRPSTRING* name)
{
  GRPNODE* node = FindNamed(nodes, *name, true);
  if (node)
    return node;
  GRPMATERIAL* found = GRPMATERIALLIBRARY::GetInstance()->FindMaterial(name->Get());
  if (found)
    return found;
  GRPLIGHT* light = FindNamed(lights, *name, true);
  if (light)
    return light;
  return FindNamed(cameras, *name, true);
}

bool GRPOBJECT::LinkAnimation()
{
  return animationControl ? animationControl->LinkTargets(this) : true;
}

bool GRPOBJECT::ResetAnimation()
{
  return animationControl ? animationControl->Rewind() : false;
}

//---------------------------------------------------------------- merging

bool GRPOBJECT::MergeAllElements()
{
  if (!elements.size)
    return true;
  GRPELEMENT* first = elements.data[0];
  GRPNODE* firstNode = first ? first->GetNode() : nullptr;
  GRPMATERIAL* firstMaterial = firstNode ? firstNode->GetMaterial() : nullptr;
  GRPMATERIALATTRIBUTES attributes;
  if (firstNode)
    attributes.CopyFrom(firstNode->ReadAttributes());
  GRPSHADERPROGRAM* firstProgram = first ? first->GetProgram() : nullptr;
  GRPELEMENT* last = elements.data[elements.size - 1];
  float extent = last ? last->GetBoundingBox()->extents[16] : 0.0f; // e17

  GRPMERGEPLAN plan;
  if (!plan.Make(elements))
    return false;
  // Given up, the elements keep their places.
  auto givenUp = [&] {
    plan.PutBackTaken(elements);
    return false;
  };
  if (!plan.BakePositions(elements))
    return givenUp();

  int64_t vertexTotal = 0, indexTotal = 0;
  for (uint32_t i = 0; i < elements.size; i++)
  {
    GRPMESH* mesh = elements.data[i]->GetMesh();
    if (!mesh)
      continue;
    if ((mesh->GetVertexCount() && !mesh->GetVertexData()) || (mesh->GetIndexCount() && !mesh->GetIndexData()))
      return givenUp();
    vertexTotal += mesh->GetVertexCount();
    indexTotal += mesh->GetIndexCount();
  }
  if (vertexTotal > INT32_MAX / GRPMESH_VERTEX_FLOATS || indexTotal > INT32_MAX)
    return givenUp();
  // Held until the merged mesh takes them (a refused throwing new on the
  // way leaves nothing).
  std::unique_ptr<float[]> vertices(new (std::nothrow) float[(size_t)vertexTotal * GRPMESH_VERTEX_FLOATS + 1]);
  std::unique_ptr<int32_t[]> indices(new (std::nothrow) int32_t[(size_t)indexTotal + 1]);
  if (!vertices || !indices)
    return givenUp();
  // Written whole at once: a long text's records had in large pages, each
  // in one fault.
  const size_t vertexBytes = (size_t)vertexTotal * GRPMESH_VERTEX_BYTES;
  OSMEMORY::PreferLargePages(vertices.get(), vertexBytes);
  OSMEMORY::Prefault(vertices.get(), vertexBytes);
  // Each element's indices name its own vertices, which follow those of the
  // elements before it: they move by the vertex count before it.
  int32_t vertexAt = 0, indexAt = 0;
  for (uint32_t i = 0; i < elements.size; i++)
  {
    GRPMESH* mesh = elements.data[i]->GetMesh();
    if (!mesh)
      continue;
    plan.CopyVertices(i, mesh, vertices.get() + (size_t)vertexAt * GRPMESH_VERTEX_FLOATS);
    for (int32_t k = 0; k < mesh->GetIndexCount(); k++)
      indices[indexAt + k] = mesh->GetIndexData()[k] + vertexAt;
    vertexAt += mesh->GetVertexCount();
    indexAt += mesh->GetIndexCount();
  }

  // Everything that asks for memory is had before the old elements go: the
  // merged element on its node, watched, the nodes' attribute records, and
  // the old list (which the merged element takes the room of).
  std::unique_ptr<GRPELEMENT> merged;
  std::unique_ptr<GRPMESH> mesh;
  KVECTOR<GRPELEMENT*> old;
  if (!KNOMEMORY::Run([&] { return MakeMerged(firstNode, firstMaterial, merged, mesh, old); }, [] { return false; }))
    return givenUp();

  // The old elements go; their nodes stay in the node list.
  while (elements.size)
    elements.DeleteIndex(elements.size - 1);
  for (uint32_t i = 0; i < old.size; i++)
  {
    if (!old.data[i] || plan.ListedEarlier(i))
      continue;
    Forget(old.data[i]);
    old.data[i]->SetMesh(nullptr);
    delete old.data[i];
  }
  // Without a node on the first element nothing takes their place.
  if (!merged)
    return false;

  mesh->SetVertexData(vertices.release());
  mesh->SetIndexData(indices.release());
  mesh->SetVertexCount((int32_t)vertexTotal);
  mesh->SetIndexCount((int32_t)indexTotal);
  mesh->SetUploaded(false);
  merged->SetProgram(firstProgram);
  merged->SetMesh(mesh.release());
  GRPELEMENT* added = merged.release();
  AddElement(added);
  SetMaterial(firstMaterial);
  if (rootNode)
    rootNode->SetAttributes(attributes);
  added->GetBoundingBox()->extents[0] = extent; // e1
  return true;
}

bool GRPOBJECT::MakeMerged(GRPNODE* firstNode, GRPMATERIAL* firstMaterial, std::unique_ptr<GRPELEMENT>& merged,
                           std::unique_ptr<GRPMESH>& mesh, KVECTOR<GRPELEMENT*>& old)
{
  // The merged element takes the old ones' room in the list.
  old = elements;
  if (old.size != elements.size)
    return false;
  if (!firstNode)
    return true;
  GRPFACTORY* factory = GraphicsFactory();
  merged.reset(factory ? factory->CreateElement() : nullptr);
  mesh.reset(merged ? factory->CreateMesh() : nullptr);
  if (!merged || !mesh)
    return false;
  merged->SetNode(firstNode);
  if (rootNode && rootNode != firstNode && !firstNode->SetParentOrThrow(rootNode))
    return false;
  // The records the material and the attributes are copied into.
  if (rootNode)
    rootNode->GetAttributes();
  if (firstMaterial)
    firstNode->GetAttributes();
  Watch(merged.get());
  return true;
}

//---------------------------------------------------------------- observer

bool GRPOBJECT::Notify(int event, GRPSUBJECT* subject)
{
  if (subject && event == GRPSUBJECT_EVENT_DELETED)
  {
    int kind = subject->GetSubjectType();
    if (kind == GRPCAMERA_SUBJECT_TYPE || kind == GRPLIGHT_SUBJECT_TYPE || kind == GRPNODE_SUBJECT_TYPE)
    {
      // The player must not drive a node that is going away.
      GRPNODE* node = nullptr;
      for (uint32_t i = 0; !node && i < nodes.size; i++)
        if (static_cast<GRPSUBJECT*>(nodes.data[i]) == subject)
          node = nodes.data[i];
      for (uint32_t i = 0; !node && i < cameras.size; i++)
        if (static_cast<GRPSUBJECT*>(cameras.data[i]) == subject)
          node = cameras.data[i];
      for (uint32_t i = 0; !node && i < lights.size; i++)
        if (static_cast<GRPSUBJECT*>(lights.data[i]) == subject)
          node = lights.data[i];
      if (node && animationControl)
        animationControl->RemoveTarget(node);
      RemoveEvery(lights, subject);
      RemoveEvery(cameras, subject);
      RemoveEvery(nodes, subject);
      if (rootNode && static_cast<GRPSUBJECT*>(rootNode) == subject)
        rootNode = nullptr;
    }
    else if (kind == GRPELEMENT_SUBJECT_TYPE)
    {
      RemoveEvery(elements, subject);
      RemoveEvery(textElements, subject);
    }
  }
  else if (subject && event == GRPSUBJECT_EVENT_DETACHED && subject->GetSubjectType() == GRPELEMENT_SUBJECT_TYPE)
  {
    RemoveEvery(textElements, subject);
    if (RemoveEvery(elements, subject))
      Forget(subject);
  }
  bool answer = NotifyObservers(event, subject);
  // A subject that is going away must reach all its observers.
  return event == GRPSUBJECT_EVENT_DELETED ? true : answer;
}

//---------------------------------------------------------------- prefetching

void GRPOBJECT::PrefetchLists() const
{
  KPREFETCH::Line(static_cast<const GRPOBSERVER*>(this));
  PrefetchObservers();
  KPREFETCH::Line(&nodes);
  KPREFETCH::Line(&elements);
  KPREFETCH::Line(&lights);
  KPREFETCH::Line(&cameras);
  KPREFETCH::Line(&currentCamera);
  KPREFETCH::Line(&passes);
}

void GRPOBJECT::PrefetchMembers() const
{
  for (uint32_t i = 0; i < elements.size && i < PREFETCHED_MEMBERS; i++)
    if (elements.data[i])
      elements.data[i]->PrefetchForPass();
  for (uint32_t i = 0; i < nodes.size && i < PREFETCHED_MEMBERS; i++)
    if (nodes.data[i])
      nodes.data[i]->PrefetchForPass();
}

void GRPOBJECT::PrefetchMeshes() const
{
  for (uint32_t i = 0; i < elements.size && i < PREFETCHED_MEMBERS; i++)
    if (elements.data[i])
      elements.data[i]->PrefetchMesh();
}

void GRPOBJECT::PrefetchBody() const
{
  KPREFETCH::Range(this, sizeof(GRPOBJECT));
}

void GRPOBJECT::PrefetchMemberBodies() const
{
  for (uint32_t i = 0; i < elements.size && i < PREFETCHED_MEMBERS; i++)
    if (elements.data[i])
      KPREFETCH::Range(elements.data[i], sizeof(GRPELEMENT));
  for (uint32_t i = 0; i < nodes.size && i < PREFETCHED_MEMBERS; i++)
    if (nodes.data[i])
      KPREFETCH::Range(nodes.data[i], sizeof(GRPNODE));
}

void GRPOBJECT::PrefetchMemberParts() const
{
  for (uint32_t i = 0; i < elements.size && i < PREFETCHED_MEMBERS; i++)
    if (elements.data[i] && elements.data[i]->GetMesh())
      KPREFETCH::Range(elements.data[i]->GetMesh(), sizeof(GRPMESH));
}
