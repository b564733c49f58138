// Index: construction; draw list; observed subjects; camera, viewport and
// names; GL state; render; drawing; observer.
#include "graphics/grppass.h"

#include <GL/glew.h>

#include <memory>

#include "foundation/knomemory.h"
#include "graphics/grpcamera.h"
#include "graphics/grpdrawable.h"
#include "graphics/grpgl.h"
#include "graphics/grplight.h"
#include "graphics/grpmesh.h"
#include "graphics/grpobject.h"
#include "graphics/grpobserving.h"
#include "graphics/grppassdrawlist.h"
#include "graphics/grpprofiler.h"
#include "graphics/grprendertarget.h"
#include "graphics/grpscene.h"
#include "graphics/grpscreen.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/grpviewport.h"
#include "platform/kmutexlock.h"
#include "platform/moprafactory.h"

//---------------------------------------------------------------- construction

namespace
{
// Camera turn (degrees about x, then y, then z) that shows each cube face
// as GL samples it: at rest the camera looks down -z with +y up, and GL
// wants every side face upside down (+y at the first row).
const float CUBE_FACE_TURNS[6][3] = {{180, 90, 0}, {180, -90, 0}, {90, 0, 0},
                                     {-90, 0, 0},  {180, 0, 0},   {0, 0, 180}};
} // namespace

// The answer is never 0: a new pass of priority 2 against a listed 3 gives 1, while 3 or 4 against
// 3 gives -1, so equal priorities count as the not-lower case.
int GRPPASS::COMPARATOR::Compare(GRPPASS* const& newPass, GRPPASS* const& listed)
{
  return newPass->GetPriority() < listed->GetPriority() ? 1 : -1;
}

GRPPASS::GRPPASS(const char16_t* name)
{
  SetSubjectType(GRPPASS_SUBJECT_TYPE);
  IndexSubjects();
  this->name.Set(name ? name : u"");
  // The list goes again when the lock cannot be made (std::bad_alloc).
  std::unique_ptr<GRPPASSDRAWLIST> list(new GRPPASSDRAWLIST());
  lock = MOPRA::FACTORY::GetInstance()->CreateMutex();
  drawList = sortedList = list.release();
  // One drawable may be listed several times, once for each Add; Remove takes out a single entry,
  // RemoveAll every one.
  drawList->duplicates = true;
  subPasses.duplicates = true;
  snapshot.step = 256;
}

GRPPASS::~GRPPASS()
{
  // The subjects are left first, so that none calls a pass half taken down. A borrowed draw list
  // stays with its owner, and the lock goes last.
  LeaveSubjects();
  DeleteOwnCamera();
  if (!drawListBorrowed)
    delete drawList;
  drawList = nullptr;
  sortedList = nullptr;
  texts0.DeleteContents();
  texts1.DeleteContents();
  delete lock;
  lock = nullptr;
}

void GRPPASS::DeleteOwnCamera()
{
  // Both are copied because SetCamera clears them. The camera is let go before it is deleted, so
  // its deletion event no longer finds it as the pass's camera.
  GRPCAMERA* own = camera;
  bool made = cameraMadeByPass;
  SetCamera(nullptr);
  cameraMadeByPass = false;
  if (own && made)
    delete own;
}

//---------------------------------------------------------------- draw list

namespace
{
// The element a subject is, or null.
GRPELEMENT* ElementOf(GRPSUBJECT* subject)
{
  return subject && subject->GetSubjectType() == GRPELEMENT_SUBJECT_TYPE ? dynamic_cast<GRPELEMENT*>(subject) : nullptr;
}
} // namespace

bool GRPPASS::Add(GRPDRAWABLE* drawable)
{
  KMUTEXLOCK guard(lock);
  if (!drawList)
    return false;
  GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(drawable);
  // Its look-up in the index arrives with the draw list's own.
  if (element)
    PrefetchSubject(element);
  // Listed and watched, or neither: false when memory is refused.
  if (!KNOMEMORY::Run([&] { drawList->Add(drawable); return true; }, [] { return false; }))
    return false;
  CountListChange();
  if (KNOMEMORY::Run([&] { return WatchDrawn(drawable, element); }, [] { return false; }))
    return true;
  // Takes back the one entry made above. With the drawable listed twice before, two entries are
  // left and the watch stays; it ends only when no entry remains.
  drawList->Remove(drawable);
  CountListChange();
  if (!drawList->Contains(drawable))
    StopWatching(drawable);
  return false;
}

// An element is watched directly, as its own subject. For other drawables two maps tie the
// drawable to its subject in both directions, because the two pointers may differ and the deletion
// event brings only the subject. A drawable that is no subject is listed unwatched and must be
// removed before it dies.
bool GRPPASS::WatchDrawn(GRPDRAWABLE* drawable, GRPELEMENT* element)
{
  if (element)
    return GRPOBSERVING::Watch(this, element);
  GRPSUBJECT* subject = dynamic_cast<GRPSUBJECT*>(drawable);
  // A subject in the watched list is watched: one the index does not know
  // is not in the list.
  if (!subject || (FindSubject(subject) >= 0 && watchedDrawables.Find(subject)))
    return true;
  if (!watchedDrawables.Emplace(subject, drawable).second)
    return GRPOBSERVING::Watch(this, subject);
  try
  {
    watchedSubjects.Emplace(drawable, subject);
  }
  catch (const std::bad_alloc&)
  {
    // Both maps hold the pair or neither does, as StopWatching and RemoveSubject each start from
    // one and erase from both.
    watchedDrawables.Erase(subject);
    throw;
  }
  return GRPOBSERVING::Watch(this, subject);
}

bool GRPPASS::Remove(GRPDRAWABLE* drawable)
{
  KMUTEXLOCK guard(lock);
  Dropped(drawable);
  if (!drawList || !drawList->Remove(drawable))
    return false;
  CountListChange();
  if (!drawList->Contains(drawable))
    StopWatching(drawable);
  return true;
}

uint32_t GRPPASS::RemoveAll(GRPDRAWABLE* drawable)
{
  KMUTEXLOCK guard(lock);
  uint32_t removed = Unlink(drawable, nullptr);
  if (removed)
  {
    CountListChange();
    StopWatching(drawable);
  }
  return removed;
}

// The count matters to the caller: the drawable-changed event puts the same number of entries
// back. With an element and a sorted list the entry is found through the element; otherwise Remove
// is repeated until it finds none.
uint32_t GRPPASS::Unlink(GRPDRAWABLE* drawable, GRPELEMENT* element)
{
  uint32_t removed = 0;
  if (element && sortedList)
    while (sortedList->RemoveElement(element))
      removed++;
  else
    while (drawList && drawList->Remove(drawable))
      removed++;
  return removed;
}

void GRPPASS::StopWatching(GRPDRAWABLE* drawable)
{
  GRPSUBJECT* const* at = watchedSubjects.Find(drawable);
  if (!at)
  {
    // An element is its own subject, and no longer listed here.
    if (GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(drawable))
      GRPOBSERVING::Unwatch(this, element);
    return;
  }
  GRPSUBJECT* subject = *at;
  // Out of both maps before Unwatch, which keeps the subscription of a subject still found in
  // watchedDrawables.
  watchedSubjects.Erase(drawable);
  watchedDrawables.Erase(subject);
  Unwatch(subject);
}

bool GRPPASS::RemoveSubject(GRPSUBJECT* subject)
{
  KMUTEXLOCK guard(lock);
  // The map gives the drawable without a cast of the subject, which may be well into its
  // destructor when the event arrives.
  GRPDRAWABLE* const* at = watchedDrawables.Find(subject);
  if (!at)
  {
    // An element (added through this pass or another sharing its list) is
    // whole here, as elements announce their end before dying.
    GRPELEMENT* element = ElementOf(subject);
    // RemoveElement takes the lock a second time, so the mutex has to let its holder in again.
    return element && RemoveElement(element);
  }
  GRPDRAWABLE* drawable = *at;
  watchedDrawables.Erase(subject);
  watchedSubjects.Erase(drawable);
  Unwatch(subject);
  // Watched no more: only its entries go.
  Dropped(drawable);
  return Unlinked(drawable, nullptr);
}

bool GRPPASS::RemoveElement(GRPELEMENT* element, GRPOBSERVER* alsoLeaving)
{
  KMUTEXLOCK guard(lock);
  // The lines read below arrive while the other observer leaves.
  PrefetchSubjectEntry(element);
  if (alsoLeaving)
    GRPOBSERVING::Unwatch(alsoLeaving, element);
  // Unlinked before it is left, so that the stores to its neighbours are
  // done by the unlock.
  Dropped(element);
  const bool removed = Unlinked(element, element);
  GRPOBSERVING::Unwatch(this, element);
  return removed;
}

// Without the lock: only copies of where look-ups start and the element
// going away, which no list changes meanwhile, are read.
void GRPPASS::ExpectGone(GRPSUBJECT* subject) const
{
  GRPOBSERVER::ExpectGone(subject);
  // Only an element's constructor gives a subject the element type.
  if (subject->GetSubjectType() == GRPELEMENT_SUBJECT_TYPE)
    GRPPASSDRAWLIST::PrefetchEntry(static_cast<GRPELEMENT*>(subject));
}

void GRPPASS::CountListChange()
{
  // A plain load and store are enough, as each caller here holds the pass lock and so only one
  // thread writes; the atomic lets others read the count without the lock.
  listChanges.store(listChanges.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

bool GRPPASS::Unlinked(GRPDRAWABLE* drawable, GRPELEMENT* element)
{
  uint32_t removed = Unlink(drawable, element);
  if (removed)
    CountListChange();
  return removed > 0;
}

void GRPPASS::SetDrawList(DRAWLIST* list)
{
  KMUTEXLOCK guard(lock);
  if (!drawListBorrowed)
    delete drawList;
  drawList = list;
  // Null when the list is of another class; Unlink then goes through the plain Remove. From here
  // on the list is the lender's to delete, and neither the destructor nor DeleteDrawList deletes
  // it.
  sortedList = dynamic_cast<GRPPASSDRAWLIST*>(list);
  drawListBorrowed = true;
  CountListChange();
}

void GRPPASS::DeleteDrawList()
{
  KMUTEXLOCK guard(lock);
  if (!drawListBorrowed)
    delete drawList;
  drawList = nullptr;
  sortedList = nullptr;
  CountListChange();
}

void GRPPASS::ClearDrawList()
{
  KMUTEXLOCK guard(lock);
  if (drawList)
    drawList->DeleteAll();
  CountListChange();
}

void GRPPASS::GetDrawables(KVECTOR<GRPDRAWABLE*>& out)
{
  KMUTEXLOCK guard(lock);
  out.size = 0;
  if (!drawList)
    return;
  for (KLISTDATA<GRPDRAWABLE*>* n = drawList->first; n; n = n->next)
    out.Add(n->item);
}

void GRPPASS::TakeSnapshot()
{
  // The caller holds the lock. Drawing goes through this array, so that a change of the list by a
  // drawable does not disturb the loop.
  snapshot.size = 0;
  if (!drawList)
    return;
  // Grows with a step to spare: 300 entries with room for 256 ask for 556, so the next growth
  // comes only past that.
  if (snapshot.capacity < drawList->count)
    snapshot.Resize(drawList->count + snapshot.step);
  for (KLISTDATA<GRPDRAWABLE*>* n = drawList->first; n; n = n->next)
    snapshot.data[snapshot.size++] = n->item;
}

//---------------------------------------------------------------- observed subjects

void GRPPASS::Unwatch(GRPSUBJECT* subject)
{
  // The camera and a drawable (an element the list holds among them) may be
  // one object.
  if (!subject || subject == (GRPSUBJECT*)camera || watchedDrawables.Find(subject) || ListedElement(subject))
    return;
  GRPOBSERVING::Unwatch(this, subject);
}

void GRPPASS::LeaveSubjects()
{
  GRPOBSERVING::LeaveAll(this);
  watchedSubjects.Clear();
  watchedDrawables.Clear();
}

GRPDRAWABLE* GRPPASS::DrawableOf(GRPSUBJECT* subject) const
{
  GRPDRAWABLE* const* at = watchedDrawables.Find(subject);
  if (at)
    return *at;
  // A subject the index does not know may be gone: it is not read.
  if (FindSubject(subject) < 0)
    return nullptr;
  return ListedElement(subject);
}

GRPELEMENT* GRPPASS::ListedElement(GRPSUBJECT* subject) const
{
  GRPELEMENT* element = ElementOf(subject);
  return element && drawList && drawList->Contains(element) ? element : nullptr;
}

//---------------------------------------------------------------- camera, viewport and names

bool GRPPASS::SetCamera(GRPCAMERA* value)
{
  // Setting the same camera again leaves cameraMadeByPass alone, so a camera the pass made stays
  // the pass's to delete.
  if (value == camera)
    return true;
  if (!Follow(camera, value))
    return false;
  cameraMadeByPass = false;
  return true;
}

GRPCAMERA* GRPPASS::GetCamera()
{
  GRPCAMERA* found = camera ? camera : (scene ? scene->GetCurrentCamera() : nullptr);
  if (found)
    found->BuildViewMatrix();
  return found;
}

GRPVIEWPORT* GRPPASS::GetViewport()
{
  GRPVIEWPORT* found = viewport ? viewport : (scene ? scene->GetCurrentViewport() : nullptr);
  if (found)
    found->Update();
  return found;
}

void GRPPASS::CreateCamera(int32_t targetMode)
{
  if (!scene)
    return;
  GRPCAMERA* made = scene->CreateCamera();
  if (!made)
    return;
  // The old camera goes only now that a new one exists, so a scene that makes none leaves the pass
  // as it was.
  DeleteOwnCamera();
  made->SetTargetMode(targetMode);
  made->UpdateView();
  if (SetCamera(made))
    cameraMadeByPass = true;
}

void GRPPASS::CreateViewport(int32_t projectionType)
{
  if (!scene)
    return;
  GRPVIEWPORT* made = scene->CreateViewport();
  if (!made)
    return;
  made->SetSize(1.0f, 1.0f);
  // The screen sizes it from now on, as the scene's own viewports.
  GRPSCREEN* screen = scene->GetScreen();
  if (screen)
    screen->AddViewport(made);
  made->SetProjectionType(projectionType);
  viewport = made;
  // SetUpCubeFaceViewport and the overlay's Init check this flag, so repeated calls set the same
  // viewport up again instead of making more.
  viewportMadeByPass = true;
}

void GRPPASS::SetUpCubeFaceViewport(const char16_t* viewportName, float side, float nearPlane)
{
  if (!viewportMadeByPass)
    CreateViewport(GRPVIEWPORT::PROJECTION_ORTHOGRAPHIC);
  if (!viewport)
    return;
  // A cube face keeps its side whatever size the screen takes.
  GRPSCREEN* screen = scene ? scene->GetScreen() : nullptr;
  int32_t listed = screen ? screen->GetViewports()->Find(viewport) : -1;
  if (listed >= 0)
    screen->GetViewports()->DeleteIndex((uint32_t)listed);
  viewport->SetName(viewportName);
  viewport->SetWindowSize(side, side);
  viewport->SetPosition(0.0f, 0.0f);
  viewport->SetSize(1.0f, 1.0f);
  viewport->SetProjectionType(GRPVIEWPORT::PROJECTION_PERSPECTIVE);
  viewport->SetNearFar(nearPlane, 100000.0f);
  // Half of 90 degrees has a tangent of 1, so with equal sides the view covers exactly one cube
  // face, and six of them meet without a gap.
  viewport->SetFieldOfView(90.0f);
  viewport->Update();
}

bool GRPPASS::TurnCameraToCubeFace(int face)
{
  if (!camera || face < 0 || face >= 6)
    return false;
  // Face 0 is the +x side: the turn of 180 about x swings the view from -z to +z and +y to -y,
  // then 90 about y takes +z to +x. Values outside 0 to 5 were refused above, as they would read
  // past the table.
  const float* turn = CUBE_FACE_TURNS[face];
  camera->SetRotation(turn[0], turn[1], turn[2]);
  camera->Update();
  camera->UpdateView();
  return true;
}

void GRPPASS::SetCameraByName(const char16_t* value)
{
  // value may be cameraName's own text, which is not copied onto itself. Without a scene only the
  // name is kept, and GRPPASS::Init looks the camera up later.
  if (value != cameraName.Get())
    cameraName.Set(value ? value : u"");
  if (!cameraName.IsEmpty() && scene)
    SetCamera(scene->FindCamera(cameraName.Get()));
}

void GRPPASS::SetViewportByName(const char16_t* value)
{
  viewportName.Set(value ? value : u"");
  if (!viewportName.IsEmpty() && scene)
    SetViewport(scene->FindViewport(viewportName.Get()));
}

void GRPPASS::SetLightByName(const char16_t* value)
{
  lightName.Set(value ? value : u"");
  if (!lightName.IsEmpty() && scene)
    SetLight(scene->FindLight(lightName.Get()));
}

void GRPPASS::SetRect(float x, float y, float w, float h)
{
  rect[0] = x;
  rect[1] = y;
  rect[2] = w;
  rect[3] = h;
}

void GRPPASS::CreateRenderTarget()
{
  if (!scene)
    return;
  float width = 512.0f, height = 512.0f;
  GRPVIEWPORT* found = viewport ? viewport : scene->GetCurrentViewport();
  if (found)
    found->GetWindowSize(&width, &height);
  renderTarget = scene->CreateRenderTarget((int32_t)width, (int32_t)height);
  if (!renderTarget)
    return;
  renderTarget->Attach(GetTargetTexture(), GL_COLOR_ATTACHMENT0);
  renderTarget->Unbind();
}

//---------------------------------------------------------------- GL state

void GRPPASS::SetCulling(bool on, uint32_t face)
{
  state.culling = on;
  state.cullFace = face;
}

void GRPPASS::SetBlending(bool on, int32_t mode)
{
  state.blending = on;
  state.blendMode = mode;
}

void GRPPASS::SetScissor(bool push, int32_t left, int32_t bottom, int32_t right, int32_t top)
{
  state.scissorPush = push;
  state.scissor[0] = left;
  state.scissor[1] = bottom;
  state.scissor[2] = right;
  state.scissor[3] = top;
}

void GRPPASS::SetStencilFunc(uint32_t function, int32_t reference)
{
  state.stencilFunc = function;
  state.stencilRef = reference;
}

void GRPPASS::ApplyState()
{
  // Only groups whose bit is set in stateMask are sent to GL; the others stay as earlier drawing
  // left them. The stencil operation, mask and function also need the stencil-test bit: without it
  // their own bits do nothing.
  const uint32_t m = stateMask;
  if (m & GRPPASS_STATE_TEXTURE2D)
    GRPGL::SetCapability(state.texture2D, GL_TEXTURE_2D);
  if (m & GRPPASS_STATE_DEPTHTEST)
    GRPGL::SetDepthTest(state.depthTest);
  if (m & GRPPASS_STATE_DEPTHWRITE)
    GRPGL::SetDepthMask(state.depthWrite);
  if (m & GRPPASS_STATE_DEPTHFUNC)
    GRPGL::SetDepthFunc(state.depthFunc);
  if (m & GRPPASS_STATE_CLEARDEPTH)
    GRPGL::SetClearDepth(state.clearDepth);
  if (m & GRPPASS_STATE_COLORWRITE)
  {
    bool on = state.colorWrite;
    GRPGL::SetColorMask(on, on, on, on, on);
  }
  if (m & GRPPASS_STATE_CULLING)
    GRPGL::SetCulling(state.culling, state.cullFace, GL_CCW);
  if (m & GRPPASS_STATE_BLENDING)
    GRPGL::SetBlendMode(state.blending, state.blendMode);
  if (m & GRPPASS_STATE_SCISSOR)
    GRPGL::PushScissor(state.scissorPush, state.scissor[0], state.scissor[1], state.scissor[2], state.scissor[3]);
  if (m & GRPPASS_STATE_STENCILTEST)
  {
    GRPGL::SetStencilTest(state.stencilTest);
    if (m & GRPPASS_STATE_STENCILOP)
      GRPGL::SetStencilOp(GL_FRONT_AND_BACK, state.stencilFail, state.stencilDepthFail, state.stencilPass);
    if (m & GRPPASS_STATE_STENCILMASK)
      GRPGL::SetStencilMask(state.stencilMask);
    if (m & GRPPASS_STATE_STENCILFUNC)
      GRPGL::SetStencilFunc(state.stencilFunc, state.stencilRef);
  }
}

void GRPPASS::ClearNow()
{
  GRPGL::SetClearColor(clearColor.GetRed(), clearColor.GetGreen(), clearColor.GetBlue(), clearColor.GetAlpha());
  GRPGL::Clear(clearMask);
}

void GRPPASS::DisableStencilTest()
{
  // The bit is added so that ApplyState really sends the off state; without it a test left on by
  // an earlier pass would go on.
  stateMask |= GRPPASS_STATE_STENCILTEST;
  state.stencilTest = false;
}

// Stencil test on, with the reference written where a fragment passes.
void GRPPASS::SetStencilReplace(uint32_t function, int32_t reference)
{
  state.stencilTest = true;
  state.stencilFail = GL_KEEP;
  state.stencilDepthFail = GL_KEEP;
  state.stencilPass = GL_REPLACE;
  SetStencilFunc(function, reference);
}

void GRPPASS::BeginStencilWrite(int32_t reference)
{
  stateMask |= 0x1E00;
  // Every fragment drawn leaves the reference in the stencil, with colour and depth writes turned
  // off below. This only fills in the state: GL sees it at the next ApplyState.
  SetStencilReplace(GL_ALWAYS, reference);
  state.stencilMask = 0xFF;
  useLights = false;
  state.depthTest = false;
  state.depthWrite = false;
  state.colorWrite = false;
}

void GRPPASS::BeginStencilTest(int32_t reference)
{
  stateMask |= 0xE00;
  SetStencilReplace(GL_EQUAL, reference);
  // A write mask of 0 keeps the marks as they are, although GL_REPLACE is still the pass
  // operation.
  state.stencilMask = 0;
}

//---------------------------------------------------------------- render

bool GRPPASS::Init()
{
  if (!cameraName.IsEmpty() && scene)
    SetCamera(scene->FindCamera(cameraName.Get()));
  return true;
}

void GRPPASS::Begin()
{
  // State goes first because glClear obeys the scissor and the colour, depth and stencil write
  // masks: a clear before it would work under the masks of the pass before.
  ApplyState();
  if (viewport)
    viewport->Update();
  if (clearMask)
    ClearNow();
  Notify(GRPSUBJECT_EVENT_PASSBEGIN);
}

void GRPPASS::SetViewProjection()
{
  // The clip transform of the convention modelviewprojection = P x V x M.
  viewProjection.Multiply(*projection, *view);
}

bool GRPPASS::PrepareMatrices()
{
  GRPVIEWPORT* usedViewport = viewport ? viewport : (scene ? scene->GetCurrentViewport() : nullptr);
  if (usedViewport)
    usedViewport->Update();
  GRPCAMERA* usedCamera = camera ? camera : (scene ? scene->GetCurrentCamera() : nullptr);
  view = &identity;
  if (usedCamera)
  {
    usedCamera->BuildViewMatrix();
    view = usedCamera->GetViewMatrix();
    // Written into the camera's own matrix, so other readers of that matrix see the override too
    // until it is built again.
    if (viewOverrideOn)
      view->Assign(*view * viewOverride);
  }
  projection = &identity;
  if (usedViewport)
  {
    GRPMATRIX* matrix = usedViewport->GetProjectionMatrix();
    if (matrix)
      projection = matrix;
    usedViewport->Restore();
  }
  SetViewProjection();
  if (useLights && scene)
    scene->UpdateLights();
  return usedCamera && usedViewport;
}

bool GRPPASS::InitOnce()
{
  if (initialised)
    return true;
  bool ok = Init();
  // Set even when Init fails: that one Render answers false, and later ones go on to draw without
  // trying again until the pass is added to a scene.
  initialised = true;
  return ok;
}

bool GRPPASS::Render()
{
  if (!enabled)
    return true;
  if (!InitOnce())
    return false;
  // currentIteration is set before the hooks run, as a derived pass may choose its state by it.
  // Matrices are ready before Begin. The drawing methods take the lock themselves, so Begin and
  // End run without it here.
  for (int32_t i = 0; i < iterations; i++)
  {
    currentIteration = i;
    BeginIteration();
    PrepareMatrices();
    Begin();
    if (usePassProgram)
      DrawAll();
    else
      DrawDrawables();
    End();
  }
  Finish();
  KMUTEXLOCK guard(lock);
  if (drawList)
    GRPPROFILER::frame.drawables += drawList->count;
  return true;
}

//---------------------------------------------------------------- drawing

bool GRPPASS::DrawDrawables()
{
  KMUTEXLOCK guard(lock);
  if (!drawList)
    return false;
  if (!drawList->count)
    return true;
  TakeSnapshot();
  for (uint32_t i = 0; i < snapshot.size; i++)
    if (snapshot.data[i])
      snapshot.data[i]->ComputeMatrices(view, &viewProjection, projection);
  GRPSHADERPROGRAM* last = nullptr;
  for (uint32_t i = 0; i < snapshot.size; i++)
  {
    GRPDRAWABLE* drawable = snapshot.data[i];
    if (!drawable)
    {
      GRPPROFILER::frame.emptyEntries++;
      continue;
    }
    GRPSHADERPROGRAM* used = drawable->GetProgram();
    GRPSHADERPROGRAM::Use(used);
    // The pass's matrices reach every program it draws with, set once
    // after each change of program.
    if (used && used != last)
    {
      // Uniform values stay with their program, so programs A, A, B, A in turn have the matrices
      // set three times, not four. A location of -1 means the program has no such uniform.
      const GRPSHADERLOCATIONS& at = used->GetLocations();
      if (at.viewMat != -1)
        GRPGL::SetUniformMatrix4(at.viewMat, view->m);
      if (at.projectionMat != -1)
        GRPGL::SetUniformMatrix4(at.projectionMat, projection->m);
      last = used;
    }
    PrepareDrawable(drawable);
    drawable->Draw(view, &viewProjection, projection);
  }
  return true;
}

bool GRPPASS::DrawAll()
{
  KMUTEXLOCK guard(lock);
  if (!drawList)
    return true;
  // One program serves every drawable here, whatever its own; DrawDrawables uses each one's. No
  // ComputeMatrices is run first: DrawPass gets the matrices and the program as arguments.
  GRPSHADERPROGRAM::Use(program);
  TakeSnapshot();
  for (uint32_t i = 0; i < snapshot.size; i++)
  {
    GRPDRAWABLE* drawable = snapshot.data[i];
    if (!drawable)
      continue;
    PrepareDrawable(drawable);
    drawable->DrawPass(view, &viewProjection, projection, program);
  }
  return true;
}

//---------------------------------------------------------------- observer

bool GRPPASS::Notify(int event, GRPSUBJECT* subject)
{
  switch (event)
  {
  case GRPSUBJECT_EVENT_DELETED:
    if (subject)
    {
      if (subject == (GRPSUBJECT*)camera)
      {
        camera = nullptr;
        // The camera is being deleted elsewhere; with pointer and flag cleared DeleteOwnCamera has
        // nothing left to delete.
        cameraMadeByPass = false;
      }
      RemoveSubject(subject);
    }
    // Passed on outside the pass lock: the observers (the scene) take their
    // own lock, which comes first in the lock order.
    return NotifyObservers(event, subject);
  case GRPSUBJECT_EVENT_ADDEDTOSCENE:
    // The next Render runs Init again, since the camera name it looks up has to be found in the
    // scene the pass is now in.
    initialised = false;
    return NotifyObservers(event, subject);
  case GRPSUBJECT_EVENT_DRAWABLECHANGED:
  {
    GRPELEMENT* element = ElementOf(subject);
    if (!element)
      return true;
    KMUTEXLOCK guard(lock);
    // Every entry goes to its new sorted place, still watched.
    uint32_t count = Unlink(element, element);
    // An element listed twice is taken out twice and added twice. drawList is not null here when
    // count is above 0, since the entries came from it.
    for (uint32_t i = 0; i < count; i++)
      drawList->Add(element);
    return true;
  }
  default:
    return NotifyObservers(event, subject);
  }
}
