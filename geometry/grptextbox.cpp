#include "geometry/grptextbox.h"

#include <chrono>
#include <memory> // unique_ptr
#include <new>    // std::bad_alloc
#include <thread> // this_thread

#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "geometry/grpfilettf.h"
#include "geometry/grpfont.h"
#include "graphics/grpanimationplayer.h"
#include "graphics/grpelement.h"
#include "graphics/grpmaterialattributes.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpscene.h"
#include "platform/kmutexlock.h"
#include "platform/moprafactory.h"

namespace
{
// The wait before the scene's lock is tried again.
const std::chrono::microseconds SCENE_RETRY(50);

// The box's locks are taken after its scene's, in every path: a rebuild
// makes and deletes scene nodes (which takes the scene's lock), and the
// scene deletes the boxes it owns under its lock. The box's scene is read
// under the box's mutex, where it is alive: a scene that goes tells the box
// first and takes its own lock afterwards. The scene's lock is only tried
// there, since the scene's teardown takes the box's mutex under it.
// The scene locks this thread holds: one inside another holds the box's
// mutex or the scene's lock already, and must not wait.
thread_local int sceneLocksHeld = 0;

// A scene that goes waiting for the box's mutex has its turn first: a
// worker rebuilding in a loop would take the mutex again at once.
class SCENELOCK
{
public:
  SCENELOCK(KMUTEX* boxMutex, GRPSCENE* const& boxScene, const std::atomic<int>& sceneGoing)
  {
    sceneLocksHeld++;
    for (;;)
    {
      while (sceneLocksHeld == 1 && sceneGoing.load() > 0)
        std::this_thread::yield();
      {
        KMUTEXLOCK lock(boxMutex);
        scene = boxScene;
        if (!scene || scene->TryLock())
          return;
      }
      std::this_thread::sleep_for(SCENE_RETRY);
    }
  }
  ~SCENELOCK()
  {
    if (scene)
      scene->Unlock();
    sceneLocksHeld--;
  }
  SCENELOCK(const SCENELOCK&) = delete;
  SCENELOCK& operator=(const SCENELOCK&) = delete;

private:
  GRPSCENE* scene = nullptr;
};
} // namespace

GRPTEXTBOX::GRPTEXTBOX(GRPSCENE* owner)
{
  scene = owner;
  WatchScene();
}

// The scene may go first: the box then holds nothing of it. An emptied
// scene drops its observers untold; the box watches it again as the
// teardown deletes the box's nodes, and at each rebuild.
void GRPTEXTBOX::WatchScene()
{
  if (scene && FindSubject(scene) < 0)
    SubscribeOrThrow(scene);
}

GRPTEXTBOX::~GRPTEXTBOX()
{
  SCENELOCK sceneLock(mutex, scene, sceneGoing);
  KMUTEXLOCK lock(mutex);
  KMUTEXLOCK glyphLock(GetGlyphLock());
  ready = false;
  DeleteElements();
  if (GetAnimationControl())
    GetAnimationControl()->RemoveTarget(this);
}

void GRPTEXTBOX::DeleteElements()
{
  // The list is emptied first, so that no deleted element (which the box
  // still hears of) is looked for along it; each is deleted once.
  KVECTOR<GRPELEMENT*> going;
  going.Swap(*GetElements());
  going.DeleteContents();
}

bool GRPTEXTBOX::DeleteGlyphs()
{
  SCENELOCK sceneLock(mutex, scene, sceneGoing);
  KMUTEXLOCK lock(mutex);
  KMUTEXLOCK glyphLock(GetGlyphLock());
  DeleteElements();
  return true;
}

void GRPTEXTBOX::SetRootNode(GRPNODE* node)
{
  SCENELOCK sceneLock(mutex, scene, sceneGoing);
  KMUTEXLOCK lock(mutex);
  if (!node)
    return;
  GRPNODE* former = GetRootNode();
  // The new root watched by the box and every glyph node before anything
  // leaves the old one: refused memory (std::bad_alloc) leaves the box and
  // its glyphs on the root they had. Moving over then asks for none.
  if (former != node)
    SubscribeOrThrow(node);
  try
  {
    WatchFromGlyphs(node);
  }
  catch (const std::bad_alloc&)
  {
    if (former != node)
      Unsubscribe(node);
    throw;
  }
  if (former && former != node)
    Unsubscribe(former);
  GRPOBJECT::SetRootNode(node);
  KVECTOR<GRPELEMENT*>* list = GetElements();
  for (uint32_t i = 0; i < list->size; i++)
    if (GRPNODE* glyph = GlyphNodeOff(list->data[i], node))
      glyph->Rejoin(node);
  HandToScene();
}

bool GRPTEXTBOX::HandToScene()
{
  // A scene that cannot take the box back has said so: the box shows
  // nothing.
  if (!scene || !scene->HoldsObject(this) || scene->AddObject(this, true))
    return true;
  ClearGlyphs();
  return false;
}

GRPNODE* GRPTEXTBOX::GlyphNodeOff(GRPELEMENT* element, GRPNODE* root)
{
  GRPNODE* glyph = element ? element->GetNode() : nullptr;
  return glyph && glyph != root && glyph->GetAttachedTo() != root ? glyph : nullptr;
}

void GRPTEXTBOX::WatchFromGlyphs(GRPNODE* root)
{
  KVECTOR<GRPELEMENT*>* list = GetElements();
  for (uint32_t i = 0; i < list->size; i++)
  {
    GRPNODE* glyph = GlyphNodeOff(list->data[i], root);
    if (!glyph || glyph->SubscribeInFreeSlot(root))
      continue;
    // Those made are taken back (asking for no memory).
    while (i-- > 0)
      if ((glyph = GlyphNodeOff(list->data[i], root)) != nullptr)
        glyph->Unsubscribe(root);
    throw std::bad_alloc();
  }
}

bool GRPTEXTBOX::SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component, double value,
                                  double base)
{
  SCENELOCK sceneLock(mutex, scene, sceneGoing);
  return GRPTEXTCONTAINER::SetAnimatedValue(node, channel, component, value, base);
}

bool GRPTEXTBOX::ValueShown(double)
{
  if (!scene || scene->AddObject(this, true))
    return true;
  // Refused (the scene said so), the box stays the caller's and shows
  // nothing rather than glyphs its scene does not draw.
  ClearGlyphs();
  return false;
}

void GRPTEXTBOX::PassOn(GRPANIMATION::NODE* animationNode, unsigned channel, unsigned component, double newValue,
                        double base)
{
  if (channel == GRPANIMATABLE_CHANNEL_DIFFUSEFACTOR)
    return;
  if (GetRootNode())
    GetRootNode()->SetAnimatedValue(animationNode, channel, component, newValue, base);
  KVECTOR<GRPELEMENT*>* list = GetElements();
  for (uint32_t i = 0; i < list->size; i++)
    if (list->data[i] && list->data[i]->GetNode())
      list->data[i]->GetNode()->SetAnimatedValue(animationNode, channel, component, newValue, base);
}

bool GRPTEXTBOX::Notify(int event, GRPSUBJECT* subject)
{
  if (FontGone(event, subject))
    return true;
  {
    // The scene is read under the box's mutex: a rebuild on another thread
    // may be deleting glyph nodes meanwhile. A scene that goes is waited for
    // by the rebuilds that have not taken the mutex yet.
    bool going = event == GRPSUBJECT_EVENT_DELETED && subject && subject->GetSubjectType() != GRPNODE_SUBJECT_TYPE;
    if (going)
      sceneGoing++;
    KMUTEXLOCK lock(mutex);
    if (going)
      sceneGoing--;
    if (subject && scene && subject == static_cast<GRPSUBJECT*>(scene))
    {
      // Only the scene's end concerns the box. Its nodes go with it: the box
      // lets go of them now, so that a rebuild on another thread deletes none
      // that the scene's teardown deletes.
      if (event == GRPSUBJECT_EVENT_DELETED)
      {
        LeaveSceneNodes();
        Unsubscribe(scene);
        scene = nullptr;
      }
      return true;
    }
  }
  if (event == GRPSUBJECT_EVENT_DELETED && subject && subject->GetSubjectType() == GRPNODE_SUBJECT_TYPE)
  {
    // A glyph node the scene deleted: its element keeps no link to it.
    KMUTEXLOCK lock(mutex);
    WatchScene();
    KVECTOR<GRPELEMENT*>* list = GetElements();
    for (uint32_t i = 0; i < list->size; i++)
      if (list->data[i] && static_cast<GRPSUBJECT*>(list->data[i]->GetNode()) == subject)
        list->data[i]->SetNode(nullptr);
  }
  return GRPOBJECT::Notify(event, subject);
}

void GRPTEXTBOX::LeaveSceneNodes()
{
  GRPNODE* root = GetRootNode();
  KVECTOR<GRPELEMENT*>* list = GetElements();
  for (uint32_t i = 0; i < list->size; i++)
  {
    GRPNODE* node = list->data[i] ? list->data[i]->GetNode() : nullptr;
    if (!node)
      continue;
    if (node != root)
      Unsubscribe(node);
    list->data[i]->SetNode(nullptr);
  }
  if (root)
    Unsubscribe(root);
  GRPOBJECT::SetRootNode(nullptr);
}

void GRPTEXTBOX::ClearGlyphs()
{
  KVECTOR<GRPELEMENT*>* list = GetElements();
  for (uint32_t i = list->size; i-- > 0;)
  {
    GRPELEMENT* element = list->data[i];
    GRPNODE* node = element ? element->GetNode() : nullptr;
    if (!node || node == GetRootNode())
      continue;
    element->Detach();
    element->SetNode(nullptr);
    Unsubscribe(node);
    delete node;
  }
  DeleteGlyphs();
  if (GetRootNode())
    GetRootNode()->Update();
}

bool GRPTEXTBOX::AddGlyphs(GRPSHADERPROGRAM* program)
{
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  uint32_t n = text.GetSize();
  for (uint32_t i = 0; i < n && factory && scene;)
  {
    float kerning = 0;
    GRPELEMENT* glyph = NextGlyph(i, kerning);
    if (glyph && !AddGlyph(factory, glyph, kerning, program))
      return false;
  }
  return true;
}

bool GRPTEXTBOX::AddGlyph(GRPFACTORY* factory, GRPELEMENT* glyph, float kerning, GRPSHADERPROGRAM* program)
{
  std::unique_ptr<GRPELEMENT> e(factory->CreateElement());
  GRPNODE* node = e ? scene->CreateNode() : nullptr;
  if (!node)
    return false;
  try
  {
    e->SetNode(node);
    SubscribeOrThrow(node);
    node->SetName(*glyph->GetName());
    AddElement(e.get());
  }
  catch (const std::bad_alloc&)
  {
    // The node made for it goes with it.
    e.reset();
    delete node;
    throw;
  }
  GRPELEMENT* added = e.release();
  node->SetTransformMode(0);
  node->UpdateGeometricTransform();
  if (!added->ShareMesh(glyph))
    return false;
  added->UpdateBoundingBox();
  CopyGlyphMetrics(glyph, added, kerning);
  if (GetRootNode() && !node->SetParent(GetRootNode()))
    return false;
  node->MarkDirty();
  added->SetPriority(0);
  added->SetProgram(program);
  return true;
}

void GRPTEXTBOX::GlyphNodes(KVECTOR<GRPNODE*>& found)
{
  // Refused memory (std::bad_alloc) fails the build before the merge: no
  // glyph's node is left behind in the scene.
  KVECTOR<GRPELEMENT*>* list = GetElements();
  found.Reserve(list->size);
  for (uint32_t i = 0; i < list->size; i++)
    if (list->data[i] && list->data[i]->GetNode() && list->data[i]->GetNode() != GetRootNode())
      found.Add(list->data[i]->GetNode());
}

void GRPTEXTBOX::DeleteUnheldNodes(const KVECTOR<GRPNODE*>& glyphNodes)
{
  KVECTOR<GRPELEMENT*>* list = GetElements();
  for (uint32_t i = 0; i < glyphNodes.size; i++)
  {
    bool held = false;
    for (uint32_t j = 0; j < list->size && !held; j++)
      held = list->data[j] && list->data[j]->GetNode() == glyphNodes.data[i];
    if (held)
      continue;
    Unsubscribe(glyphNodes.data[i]);
    delete glyphNodes.data[i];
  }
}

bool GRPTEXTBOX::Rebuild(bool merge)
{
  SCENELOCK sceneLock(mutex, scene, sceneGoing);
  KMUTEXLOCK lock(mutex);
  KMUTEXLOCK glyphLock(GetGlyphLock());
  if (!ready)
    return true;
  BUSY busy(ready);
  if (LostFont("GRPTEXTBOX::Rebuild"))
  {
    ClearGlyphs();
    return false;
  }
  if (!KNOMEMORY::Run([&] { return BuildGlyphs(merge); }, [] { return false; }))
  {
    // Refused memory: the box shows nothing rather than part of its text.
    ClearGlyphs();
    KLOGSINK::Log("GRPTEXTBOX::Rebuild", 4, "no memory for the glyphs of the text \"%ls\"; not drawn",
                  text.Get() ? text.Get() : u"");
    return false;
  }
  // New glyphs of a box its scene holds are drawn as its first ones were.
  return HandToScene();
}

bool GRPTEXTBOX::BuildGlyphs(bool merge)
{
  WatchScene();
  spare = 0.0f;
  GRPSHADERPROGRAM* program = GetProgram();
  GRPMATERIALATTRIBUTES glyphAttributes;
  KVECTOR<GRPELEMENT*>* list = GetElements();
  if (list->size && list->data[0])
  {
    program = list->data[0]->GetProgram();
    if (list->data[0]->GetNode())
      glyphAttributes.CopyFrom(list->data[0]->GetNode()->ReadAttributes());
  }
  ClearGlyphs();
  if (!AddGlyphs(program))
    return false;
  SetUpAlignTool();
  alignTool.Align(this);
  SetMaterial(GetMaterial());
  if (GetRootNode())
    GetRootNode()->SetAttributes(glyphAttributes);
  if (merge)
  {
    KVECTOR<GRPNODE*> glyphNodes;
    GlyphNodes(glyphNodes);
    DropBlanks(this);
    bool merged = MergeAllElements();
    DeleteUnheldNodes(glyphNodes);
    if (!merged)
      return false;
    if (list->size && list->data[0])
    {
      // The merged mesh is the box's own; a glyph's stays whole.
      if (!list->data[0]->IsMeshShared() && list->data[0]->GetMesh())
        list->data[0]->GetMesh()->SetFreedAtUpload(true);
      list->data[0]->SetPriority(0);
      if (list->data[0]->GetNode())
        list->data[0]->GetNode()->SetAttributes(glyphAttributes);
    }
  }
  else
    for (uint32_t i = 0; i < list->size; i++)
      if (list->data[i] && list->data[i]->GetNode())
        list->data[i]->GetNode()->SetAttributes(glyphAttributes);
  SetProgram(program);
  lineHeight = font ? font->GetLineHeight() : 0.0f;
  return true;
}
