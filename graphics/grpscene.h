#ifndef MOPRA_GRAPHICS_GRPSCENE_H
#define MOPRA_GRAPHICS_GRPSCENE_H

#include <atomic>
#include <cstdint>
#include <thread> // thread::id
#include <vector>

#include "foundation/grpobserver.h"
#include "foundation/grpsubject.h"
#include "foundation/kflatmap.h"
#include "foundation/kolist.h"
#include "foundation/kvector.h"
#include "graphics/grplistplaces.h"
#include "graphics/grppass.h"
#include "graphics/grppasslist.h"

class GRPCAMERA;
class GRPELEMENT;
class GRPSCENESPRITE;
class GRPLIGHT;
class GRPNODE;
class GRPOBJECT;
class GRPRENDERER;
class GRPRENDERTARGET;
class GRPSCENEDEBUGGER;
class GRPSCREEN;
class GRPVECTOR;
class GRPVIEWPORT;
class KMUTEX;

const int GRPSCENE_SUBJECT_TYPE = 27;
// Sent by a scene to its observers after GRPSCENE::Refresh.
const int GRPSUBJECT_EVENT_SCENEREFRESHED = 19;

// Flags of GRPSCENE::Init.
enum GRPSCENE_INIT : uint32_t
{
  GRPSCENE_INIT_MAINPASS = 1,
  GRPSCENE_INIT_CAMERA = 2,
  GRPSCENE_INIT_VIEWPORT = 4,
};

// One drawable world of the classic renderer: the passes that draw it, in
// priority order, and everything it holds. Once a frame Render advances the
// animations, brings the node matrices up to date and lets every pass draw.
//
// Ownership: passes, nodes, objects, cameras, viewports and single elements
// are owned, and so is the debug-object builder; lights and render targets
// are kept only. The scene observes what it lists, so that a member deleted
// elsewhere leaves its lists (event 2); whatever is listed twice is deleted
// once.
//
// The scene lock is held for a whole Render and for every change of its
// content, so that a loader thread can add while the main thread draws. The
// lock order is scene lock, then pass lock.
class GRPSCENE : public GRPSUBJECT, public GRPOBSERVER
{
public:
  typedef GRPPASSLIST PASSLIST;

  // Lights that reach the programs.
  static const uint32_t MAX_LIGHTS = 4;

  explicit GRPSCENE(GRPSCREEN* screen = nullptr);
  ~GRPSCENE() override;

  virtual bool Init(uint32_t flags);
  virtual void Render();
  virtual bool DeleteAll();
  void Clear() { DeleteAll(); }

  // ---- adding
  // An object held already lists the members it gained since (each once)
  // and has its elements drawn by the current pass again.
  bool AddObject(GRPOBJECT* object, bool ignored = false);
  // Whether the object list holds the object.
  bool HoldsObject(GRPOBJECT* object);
  bool AddPass(GRPPASS* pass, bool shareMainList = false);
  bool AddElement(GRPELEMENT* element);
  // Into the main pass and the sprite list (owned); stepped every Render.
  bool AddSprite(GRPSCENESPRITE* sprite);
  KVECTOR<GRPSCENESPRITE*>* GetSprites() { return &sprites; }
  bool AddNode(GRPNODE* node);
  bool AddCamera(GRPCAMERA* camera);
  bool AddLight(GRPLIGHT* light);
  bool AddViewport(GRPVIEWPORT* viewport);
  bool AddRenderTarget(GRPRENDERTARGET* target);
  bool AddToCurrentPass(GRPELEMENT* element);

  // ---- creating
  GRPNODE* CreateNode();
  GRPNODE* CreateNode(float x, float y, float z);
  GRPNODE* CreateNode(const GRPVECTOR& position);
  GRPCAMERA* CreateCamera();
  void CreateDefaultCamera();
  GRPLIGHT* CreateLight();
  GRPPASS* CreatePass(const char* type, int32_t priority, bool add);
  GRPVIEWPORT* CreateViewport();
  GRPRENDERTARGET* CreateRenderTarget(int32_t width, int32_t height);

  // ---- finding (newest match first)
  GRPCAMERA* FindCamera(const char16_t* name);
  GRPLIGHT* FindLight(const char16_t* name);
  GRPNODE* FindNode(const char16_t* name);
  GRPVIEWPORT* FindViewport(const char16_t* name);
  GRPELEMENT* FindElement(const char16_t* name);
  GRPELEMENT* FindElementByNodeName(const char16_t* name);
  GRPOBJECT* FindObjectByRootName(const char16_t* name);

  // ---- selecting
  GRPCAMERA* SelectCamera(uint32_t index);
  GRPCAMERA* SelectCamera(GRPCAMERA* camera);
  GRPVIEWPORT* SelectViewport(uint32_t index);
  GRPCAMERA* GetCurrentCamera();
  GRPVIEWPORT* GetCurrentViewport();

  // ---- lights and upkeep
  void Refresh();
  bool UpdateLights();
  bool RebuildLightData();
  void RemoveNode(GRPNODE* node);
  void RemoveFromPasses(GRPELEMENT* element);
  void RebuildCurrentPassDrawList();
  void SetVisibility(uint32_t flags);
  void ShowObjectsOnly() { SetVisibility(1); }
  uint32_t GetDescendantNodes(KVECTOR<GRPNODE*>& list, GRPNODE* node);
  bool Lock();
  // Takes the scene's lock only when that needs no wait.
  bool TryLock();
  bool Unlock();

  // ---- accessors
  void SetCurrentPass(GRPPASS* pass) { currentPass = pass; }
  GRPPASS* GetCurrentPass() const { return currentPass; }
  GRPPASS* GetMainPass() const { return mainPass; }
  void SetScreen(GRPSCREEN* value) { screen = value; }
  GRPSCREEN* GetScreen() const { return screen; }
  void SetRenderer(GRPRENDERER* value) { renderer = value; }
  GRPRENDERER* GetRenderer() const { return renderer; }
  void SetTag(void* value) { tag = value; }
  void* GetTag() const { return tag; }
  PASSLIST* GetPasses() { return &passes; }
  // The lists as they stand (in their order, without gaps); they may be
  // changed from outside.
  KVECTOR<GRPNODE*>* GetNodes();
  KVECTOR<GRPOBJECT*>* GetObjects();
  KVECTOR<GRPOBJECT*>* GetDebugObjects() { return &debugObjects; }
  // The debug-object builder (null when no layer registered one).
  GRPSCENEDEBUGGER* GetDebugger() const { return debugger; }
  // Read by position, without the gaps members gone left.
  KVECTOR<GRPCAMERA*>* GetCameras();
  KVECTOR<GRPLIGHT*>* GetLights();
  KVECTOR<GRPVIEWPORT*>* GetViewports() { return &viewports; }
  KVECTOR<GRPRENDERTARGET*>* GetRenderTargets() { return &renderTargets; }
  KVECTOR<GRPELEMENT*>* GetElements();
  uint32_t GetCurrentCameraIndex() const { return currentCameraIndex; }
  uint32_t GetCurrentViewportIndex() const { return currentViewportIndex; }
  const float* GetLightData() const { return lightData; }
  const float* GetLightColors() const { return lightColors; }

  using GRPSUBJECT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

private:
  void ClearLightsOfPrograms();
  void ResetGLState();
  // Puts a pass into the list as a pass of this scene (shared list, observed,
  // told with event 7).
  bool TakePass(GRPPASS* pass);
  bool AppendCamera(GRPCAMERA* camera);
  bool AppendNode(GRPNODE* node);
  // Lists and watches a pass it made, or neither (false).
  bool ListPass(GRPPASS* pass);
  bool Watch(GRPSUBJECT* subject);
  // Watches the element, has the main pass draw it and lists it; false,
  // none of these, when memory is refused.
  bool Enlist(GRPELEMENT* element);
  void PrefetchPlaces(GRPOBJECT* object);
  // A member AddObject listed, and whether the scene watched it before.
  struct ADDED
  {
    enum KIND
    {
      OBJECT,
      CAMERA,
      LIGHT,
      NODE,
      PASS,
      ELEMENT
    } kind;
    GRPSUBJECT* subject;
    GRPNODE* node;
    GRPPASS* pass;
    bool watched;
    GRPELEMENT* element = nullptr;
  };
  // Lists the object and each member it adds (the elements drawn by the
  // current pass), noting each in added; false at the first refused.
  bool AddMembers(GRPOBJECT* object, std::vector<ADDED>& added);
  bool AddMember(ADDED member, std::vector<ADDED>& added);
  // Whether the pass list holds the pass (watched and listed).
  bool ListsPass(GRPPASS* pass) const;
  // Takes back what was noted, the last first.
  void TakeBack(const std::vector<ADDED>& added);
  void LeaveSubjects();
  // Under the lock.
  void SubjectGone(GRPSUBJECT* subject);
  void ElementGone(GRPSUBJECT* subject);
  // An object going takes its cameras and lights with it: they leave the
  // lists together and are no longer watched, so that none is looked for
  // along the lists when it goes.
  void LeaveCamerasAndLights(GRPOBJECT* object);
  // The next pass to delete (listed, then dropped), taken out of every list
  // and no longer observed; null when none is left.
  GRPPASS* TakeOutPass();
  void DeletePasses();
  void DeleteSprites();
  void DeleteViewports();
  // The rest of DeleteAll: the owned lists are deleted from the end, and
  // whatever goes meanwhile is struck from the lists not yet deleted (its
  // entries nulled through the place tables), not looked for in every
  // list.
  void DeleteOwnedMembers();
  // Asks for the lines of the next objects a teardown deletes.
  void PrefetchDeletions(const KVECTOR<GRPOBJECT*>& list);
  template <typename T>
  void DeleteOwned(KVECTOR<T*>& list);
  // A member gone during DeleteOwnedMembers leaves the lists.
  void Went(GRPSUBJECT* subject);
  void WentObject(GRPSUBJECT* subject);
  // Notes a member gone during teardown; false when memory is refused.
  bool NoteGone(GRPSUBJECT* subject);
  // Watches each member of a list DeleteAll keeps; one that cannot be
  // watched leaves the list.
  template <typename T>
  void KeepWatching(KVECTOR<T*>& list);
  template <typename T>
  void DropGone(KVECTOR<T*>& list);
  // The list with its gaps closed, for a read by position or size.
  template <typename T>
  static KVECTOR<T*>& Closed(KVECTOR<T*>& list, GRPLISTPLACES& places);

  KMUTEX* lock = nullptr;
  GRPRENDERER* renderer = nullptr;
  float* lightData = nullptr;
  float* lightColors = nullptr;
  uint32_t currentCameraIndex = 0;
  uint32_t currentViewportIndex = 0;
  void* tag = nullptr;
  GRPPASS* mainPass = nullptr;
  GRPPASS* currentPass = nullptr;
  GRPSCREEN* screen = nullptr;
  PASSLIST passes;
  // Passes whose render failed: not drawn any more, still owned.
  KVECTOR<GRPPASS*> droppedPasses;
  KVECTOR<GRPNODE*> nodes;
  KVECTOR<GRPOBJECT*> debugObjects;
  GRPSCENEDEBUGGER* debugger = nullptr;
  KVECTOR<GRPOBJECT*> objects;
  KVECTOR<GRPCAMERA*> cameras;
  KVECTOR<GRPLIGHT*> lights;
  KVECTOR<GRPVIEWPORT*> viewports;
  KVECTOR<GRPRENDERTARGET*> renderTargets;
  KVECTOR<GRPSCENESPRITE*> sprites;
  KVECTOR<GRPELEMENT*> elements;
  // Where each entry of these lists is. The element list's order is free;
  // the objects and nodes keep the order they were added in, with gaps
  // that only the scene's own walks see.
  GRPLISTPLACES elementPlaces{false};
  GRPLISTPLACES objectPlaces{true};
  GRPLISTPLACES nodePlaces{true};
  // The cameras and lights keep their order too; a member gone leaves a
  // gap until the list is read by position (the current camera's index
  // among them) or handed out.
  GRPLISTPLACES cameraPlaces{true};
  GRPLISTPLACES lightPlaces{true};
  KVECTOR<GRPPASS*> renderOrder;
  // During DeleteOwnedMembers (tearing), which runs under the scene lock:
  // the thread that runs it, whose end notices need not take the lock
  // again (no other thread ever finds its own id here); the member being
  // deleted there (its own end notice changes nothing more); and what has
  // gone: objects deleted by another hand, and everything when the
  // cameras, lights or debug objects are too many to search at each end
  // (noteGone).
  bool tearing = false;
  std::atomic<std::thread::id> tearingThread{};
  GRPSUBJECT* deleting = nullptr;
  bool noteGone = false;
  KFLATMAP<GRPSUBJECT*, bool> gone;
};

#endif
