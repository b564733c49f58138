#ifndef MOPRA_GRAPHICS_GRPPASS_H
#define MOPRA_GRAPHICS_GRPPASS_H

#include <atomic>
#include <cstdint>

#include "foundation/grpcolor.h"
#include "foundation/grpmatrix.h"
#include "foundation/grpobserver.h"
#include "foundation/grpstring.h"
#include "foundation/grpsubject.h"
#include "foundation/kcomparator.h"
#include "foundation/kflatmap.h"
#include "foundation/kolist.h"
#include "foundation/kvector.h"
#include "graphics/grpelement.h"
#include "graphics/grpobserving.h"

class GRPCAMERA;
class GRPDRAWABLE;
class GRPLIGHT;
class GRPMATERIAL;
class GRPNODE;
class GRPPASSDRAWLIST;
class GRPRENDERTARGET;
class GRPSCENE;
class GRPSHADERPROGRAM;
class GRPTEXTURE;
class GRPVIEWPORT;
class KMUTEX;

const int GRPPASS_SUBJECT_TYPE = 32;
// Sent by a pass to its observers when it begins drawing an iteration.
const int GRPSUBJECT_EVENT_PASSBEGIN = 27;

// Bits of the state mask: which parts of the GL state record Begin applies.
enum GRPPASS_STATE : uint32_t
{
  GRPPASS_STATE_TEXTURE2D = 0x1,
  GRPPASS_STATE_DEPTHTEST = 0x2,
  GRPPASS_STATE_DEPTHWRITE = 0x4,
  GRPPASS_STATE_DEPTHFUNC = 0x8,
  GRPPASS_STATE_CLEARDEPTH = 0x10,
  GRPPASS_STATE_COLORWRITE = 0x20,
  GRPPASS_STATE_CULLING = 0x40,
  GRPPASS_STATE_BLENDING = 0x80,
  GRPPASS_STATE_SCISSOR = 0x100,
  GRPPASS_STATE_STENCILTEST = 0x200,
  GRPPASS_STATE_STENCILOP = 0x400,
  GRPPASS_STATE_STENCILMASK = 0x800,
  GRPPASS_STATE_STENCILFUNC = 0x1000,
};

// One drawing step of a scene: a camera and a viewport, a block of GL state,
// an optional clear and an ordered list of drawables.
//
// The draw list is kept in drawing order by GRPELEMENT::COMPARATOR. It may
// be borrowed from another pass (the main pass's list, shared). A pass
// observes every drawable it adds, so that a drawable going away (event 2)
// leaves the list; event 9 (program or priority changed) re-sorts it.
//
// Locks: the draw list changes under the pass lock, which drawing holds too;
// the order is scene lock, then pass lock. Both are re-entrant.
class GRPPASS : public GRPSUBJECT, public GRPOBSERVER
{
public:
  typedef KOLIST<GRPDRAWABLE*, GRPELEMENT::COMPARATOR> DRAWLIST;

  // Lower priority first; equal priorities keep their insertion order.
  class COMPARATOR : public KCOMPARATOR<GRPPASS*>
  {
  public:
    int Compare(GRPPASS* const& newPass, GRPPASS* const& listed) override;
  };

  // The GL state Begin applies, part by part as the mask says.
  struct GLSTATE
  {
    bool texture2D = true;
    bool depthTest = true;
    bool depthWrite = true;
    uint32_t depthFunc = 0x0201; // GL_LESS
    float clearDepth = 1.0f;
    bool colorWrite = true;
    bool culling = true;
    uint32_t cullFace = 0x0405; // GL_BACK
    bool blending = false;
    int32_t blendMode = 0;
    bool scissorPush = false;
    int32_t scissor[4] = {0, 0, 0, 0}; // left, bottom, right, top
    bool stencilTest = false;
    uint32_t stencilFail = 0x1E00; // GL_KEEP
    uint32_t stencilDepthFail = 0x1E00;
    uint32_t stencilPass = 0x1E00;
    uint32_t stencilFunc = 0x0207; // GL_ALWAYS
    int32_t stencilRef = 1;
    uint32_t stencilMask = 0xFF;
  };

  explicit GRPPASS(const char16_t* name);
  ~GRPPASS() override;

  // ---- the drawing step (overridden by the pass types)
  virtual void BeginIteration() {}
  virtual void PrepareDrawable(GRPDRAWABLE* drawable) {}
  virtual void Begin();
  virtual void End() {}
  virtual void Finish() {}
  virtual bool Init();
  virtual bool Render();
  virtual bool RenderFrom(GRPCAMERA* ignored) { return Render(); }
  virtual bool DrawAll();
  virtual bool DrawDrawables();

  // ---- the draw list
  // Lists and watches the drawable; false, neither done, when memory is
  // refused.
  virtual bool Add(GRPDRAWABLE* drawable);
  // Whether the pass takes the value (the widget pass does).
  virtual bool Accepts(void* value) { return false; }
  // Takes out the first entry of the drawable; the drawable stays.
  virtual bool Remove(GRPDRAWABLE* drawable);
  // Takes out every entry of the drawable behind a subject going away.
  bool RemoveSubject(GRPSUBJECT* subject);
  // The same for an element going away; another observer of it (the
  // scene) may leave it meanwhile, while this pass's lines arrive.
  bool RemoveElement(GRPELEMENT* element, GRPOBSERVER* alsoLeaving = nullptr);
  // Under the lock; deletes the own list when owned; the given list is
  // borrowed (null: no list).
  void SetDrawList(DRAWLIST* list);
  void DeleteDrawList();
  // Empties the list (the drawables stay).
  void ClearDrawList();
  DRAWLIST* GetDrawList() { return drawList; }
  bool IsDrawListBorrowed() const { return drawListBorrowed; }
  // The drawables of the list in order, taken under the lock.
  void GetDrawables(KVECTOR<GRPDRAWABLE*>& out);
  // Grows with every add to and removal from the list (not with re-sorts):
  // passes that take their drawables from this one look again when it moved.
  uint64_t GetListChanges() const { return listChanges.load(std::memory_order_relaxed); }
  bool IsShareMainDrawList() const { return shareMainDrawList; }
  void SetShareMainDrawList(bool value) { shareMainDrawList = value; }

  // ---- camera, viewport, light, target
  virtual void CreateCamera(int32_t targetMode);
  virtual void CreateViewport(int32_t projectionType);
  virtual void SetCameraByName(const char16_t* name);
  virtual void SetViewport(GRPVIEWPORT* value) { viewport = value; }
  virtual void SetViewportByName(const char16_t* name);
  virtual void SetLight(GRPLIGHT* light) {}
  virtual void SetLightByName(const char16_t* name);
  virtual void CreateRenderTarget();
  virtual void SetScene(GRPSCENE* value) { scene = value; }
  virtual void SetTargetNode(GRPNODE* node) {}
  virtual void SetMaterial(GRPMATERIAL* material) {}
  virtual void SetMaterialName(const char16_t* name) { materialName.Set(name); }
  virtual GRPMATERIAL* GetMaterial() { return nullptr; }
  virtual GRPTEXTURE* GetTargetTexture() { return nullptr; }
  virtual bool SetIntParameter(int32_t key, int32_t value) { return false; }
  virtual bool SetFloatParameter(int32_t key, float value) { return false; }
  virtual void SetProgram(GRPSHADERPROGRAM* value) { program = value; }
  virtual void SetRect(float x, float y, float w, float h);
  void SetRect(const float* values) { SetRect(values[0], values[1], values[2], values[3]); }
  const float* GetRect() const { return rect; }

  // Own camera, else the scene's current one, with its view matrix built.
  GRPCAMERA* GetCamera();
  // Own viewport, else the scene's current one, updated.
  GRPVIEWPORT* GetViewport();
  // A pass watches the camera it is given; it deletes only a camera it
  // made itself (CreateCamera).
  // False, the camera before kept, when memory is refused.
  bool SetCamera(GRPCAMERA* value);
  GRPCAMERA* GetOwnCamera() const { return camera; }
  bool IsCameraMadeByPass() const { return cameraMadeByPass; }
  GRPVIEWPORT* GetOwnViewport() const { return viewport; }
  bool IsViewportMadeByPass() const { return viewportMadeByPass; }
  const GRPSTRING& GetCameraName() const { return cameraName; }
  const GRPSTRING& GetViewportName() const { return viewportName; }
  const GRPSTRING& GetLightName() const { return lightName; }
  const GRPSTRING& GetMaterialName() const { return materialName; }

  // ---- plain settings
  void SetPriority(int32_t value) { priority = value; }
  int32_t GetPriority() const { return priority; }
  virtual void SetEnabled(bool value) { enabled = value; }
  bool IsEnabled() const { return enabled; }
  void SetUsePassProgram(bool value) { usePassProgram = value; }
  bool IsUsePassProgram() const { return usePassProgram; }
  void SetUseLights(bool value) { useLights = value; }
  bool IsUseLights() const { return useLights; }
  void SetIterations(int32_t value) { iterations = value; }
  int32_t GetIterations() const { return iterations; }
  int32_t GetCurrentIteration() const { return currentIteration; }
  void SetViewOverride(bool on) { viewOverrideOn = on; }
  void SetViewOverride(const GRPMATRIX& matrix) { viewOverride = matrix; }
  GRPMATRIX* GetViewOverride() { return &viewOverride; }
  bool IsViewOverride() const { return viewOverrideOn; }
  void SetClearMask(uint32_t value) { clearMask = value; }
  uint32_t GetClearMask() const { return clearMask; }
  void SetClearColor(const GRPCOLOR& value) { clearColor = value; }
  const GRPCOLOR& GetClearColor() const { return clearColor; }
  void SetRenderTarget(GRPRENDERTARGET* value) { renderTarget = value; }
  GRPRENDERTARGET* GetRenderTarget() const { return renderTarget; }
  GRPSHADERPROGRAM* GetProgram() const { return program; }
  GRPSCENE* GetScene() const { return scene; }
  bool IsInitialised() const { return initialised; }
  GRPMATRIX* GetViewMatrix() { return view; }
  GRPMATRIX* GetProjectionMatrix() { return projection; }
  GRPMATRIX* GetViewProjectionMatrix() { return &viewProjection; }
  KOLIST<GRPPASS*, COMPARATOR>* GetSubPasses() { return &subPasses; }
  KVECTOR<GRPSTRING*>* GetTexts(int which) { return which ? &texts1 : &texts0; }
  KMUTEX* GetLock() const { return lock; }

  // ---- GL state record
  uint32_t GetStateFlags() const { return stateMask; }
  void SetStateFlags(uint32_t mask) { stateMask = mask; }
  void AddStateFlags(uint32_t mask) { stateMask |= mask; }
  void RemoveStateFlags(uint32_t mask) { stateMask &= ~mask; }
  const GLSTATE& GetState() const { return state; }
  void SetTexture2D(bool on) { state.texture2D = on; }
  void SetDepthTest(bool on) { state.depthTest = on; }
  void SetDepthWrite(bool on) { state.depthWrite = on; }
  void SetDepthFunc(uint32_t function) { state.depthFunc = function; }
  void SetClearDepth(float value) { state.clearDepth = value; }
  void SetColorWrite(bool on) { state.colorWrite = on; }
  void SetCulling(bool on, uint32_t face);
  void SetBlending(bool on, int32_t mode);
  void SetScissor(bool push, int32_t left, int32_t bottom, int32_t right, int32_t top);
  void SetStencilTest(bool on) { state.stencilTest = on; }
  void SetStencilFailOp(uint32_t op) { state.stencilFail = op; }
  void SetStencilDepthFailOp(uint32_t op) { state.stencilDepthFail = op; }
  void SetStencilPassOp(uint32_t op) { state.stencilPass = op; }
  void SetStencilFunc(uint32_t function, int32_t reference);
  void SetStencilRef(int32_t reference) { state.stencilRef = reference; }
  void SetStencilMask(uint32_t mask) { state.stencilMask = mask; }

  // Applies the GL state record by the mask, in the order of the bits.
  void ApplyState();
  // Clears with the clear colour and mask at once.
  void ClearNow();
  void DisableStencilTest();
  // A pass that writes only the stencil (reference where it draws).
  void BeginStencilWrite(int32_t reference);
  // Later drawing only where the stencil equals the reference.
  void BeginStencilTest(int32_t reference);
  // Viewport, camera, matrices and lights of one iteration; false when no
  // camera or viewport can be found.
  bool PrepareMatrices();

  using GRPSUBJECT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;
  void ExpectGone(GRPSUBJECT* subject) const override;

protected:
  // Told under the lock of each drawable taken out of the passes (Remove,
  // or the end of its subject), listed here or not.
  virtual void Dropped(GRPDRAWABLE* drawable) {}
  // Unlinks every entry of the drawable and stops watching it, under the
  // pass's lock as Add and Remove; the count taken out.
  uint32_t RemoveAll(GRPDRAWABLE* drawable);
  // Unlinks every entry of the drawable, nothing else; the count. The
  // element it is, when known, leads to its entries without a look-up.
  uint32_t Unlink(GRPDRAWABLE* drawable, GRPELEMENT* element);
  // Unlinks every entry, counted as one change.
  bool Unlinked(GRPDRAWABLE* drawable, GRPELEMENT* element);
  // Drops the drawable's watched subject, when it has one.
  void StopWatching(GRPDRAWABLE* drawable);
  // Watches the element, or the subject behind the drawable; false when
  // memory is refused (std::bad_alloc for the subject's notes).
  bool WatchDrawn(GRPDRAWABLE* drawable, GRPELEMENT* element);
  void Unwatch(GRPSUBJECT* subject);
  // Follows value in place of held: watched before it is taken (refused
  // memory keeps the one before: false), the one before unwatched.
  template <class T>
  bool Follow(T*& held, T* value)
  {
    if (value == held)
      return true;
    if (value && !GRPOBSERVING::Watch(this, value))
      return false;
    T* old = held;
    held = value;
    Unwatch(old);
    return true;
  }
  // The pass leaves every subject it observes.
  void LeaveSubjects();
  // The drawable behind a watched subject, or null.
  GRPDRAWABLE* DrawableOf(GRPSUBJECT* subject) const;
  // The element a subject is when this pass's list holds it, or null.
  GRPELEMENT* ListedElement(GRPSUBJECT* subject) const;
  // Deletes the camera when the pass made it.
  void DeleteOwnCamera();
  // Runs Init once (the first render, or after event 7); its answer, true
  // when it had run already.
  bool InitOnce();
  // Makes the pass's own viewport once and sets it up for one face of a
  // cube: a square window of the side, 90 degrees, perspective.
  void SetUpCubeFaceViewport(const char16_t* viewportName, float side, float nearPlane);
  // Turns the own camera to look through a cube face (0..5: +X, -X, +Y, -Y,
  // +Z, -Z) the way GL samples the face; false without a camera or face.
  bool TurnCameraToCubeFace(int face);
  // Copies the draw list into the snapshot (under the lock held by the
  // caller), so that drawing survives entries moving during a draw.
  void TakeSnapshot();
  void SetViewProjection();

  GRPMATRIX viewProjection = GRPMATRIX(1);
  GRPMATRIX* view = nullptr;
  GRPMATRIX* projection = nullptr;
  GRPMATRIX viewOverride = GRPMATRIX(1);
  bool viewOverrideOn = false;
  int32_t iterations = 1;
  int32_t currentIteration = 0;
  int32_t priority = 100;
  bool usePassProgram = false;
  bool useLights = true;
  // Cleared by the loader thread, read by rendering.
  std::atomic<bool> enabled{true};
  uint32_t stateMask = GRPPASS_STATE_DEPTHTEST | GRPPASS_STATE_DEPTHWRITE | GRPPASS_STATE_COLORWRITE;
  GRPSCENE* scene = nullptr;
  GRPCAMERA* camera = nullptr;
  GRPSTRING cameraName;
  bool cameraMadeByPass = false;
  GRPVIEWPORT* viewport = nullptr;
  GRPSTRING viewportName;
  bool viewportMadeByPass = false;
  GRPSTRING lightName;
  GRPRENDERTARGET* renderTarget = nullptr;
  GRPSHADERPROGRAM* program = nullptr;
  GRPCOLOR clearColor{0.0f, 0.0f, 0.0f, 1.0f};
  uint32_t clearMask = 0;
  GLSTATE state;
  DRAWLIST* drawList = nullptr;
  bool drawListBorrowed = false;
  bool shareMainDrawList = false;
  KMUTEX* lock = nullptr;
  float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  bool initialised = false;
  GRPSTRING materialName;
  KVECTOR<GRPSTRING*> texts0;
  KVECTOR<GRPSTRING*> texts1;
  KOLIST<GRPPASS*, COMPARATOR> subPasses;

private:
  void SetStencilReplace(uint32_t function, int32_t reference);
  // Subjects of the drawables in the list that are not elements (an
  // element is found from its subject as it announces its end while whole),
  // with the drawable each one is (recorded while the object is whole, so
  // event 2 finds it during its destruction), found from either side at
  // once.
  KFLATMAP<GRPSUBJECT*, GRPDRAWABLE*> watchedDrawables;
  KFLATMAP<GRPDRAWABLE*, GRPSUBJECT*> watchedSubjects;
  KVECTOR<GRPDRAWABLE*> snapshot;
  GRPMATRIX identity = GRPMATRIX(1);
  std::atomic<uint64_t> listChanges{0};
  // The draw list when it is the sorted kind, which finds an element's
  // entries from the element.
  GRPPASSDRAWLIST* sortedList = nullptr;
  // Under the lock, the only writer: a plain store, not a locked add.
  void CountListChange();
};

#endif
