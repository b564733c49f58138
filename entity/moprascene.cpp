/*
 * Holds what a scene consists of and runs its frame. Update builds a default camera, light and
 * grid when needed, then brings nodes, camera, entities, objects, lights and shadows up to date
 * and draws, through the post processes if some are enabled. Objects are watched through their
 * subjects, so one that is deleted elsewhere takes itself out by way of Notify. Removals are noted
 * first and carried out later, which is why methods that read the object or camera lists call
 * Settle beforehand. Lights pass into the scene's ownership, while an object's cameras are merely
 * borrowed.
 */
#include "entity/moprascene.h"

#include <new> // std::bad_alloc

#include "entity/mopracamera.h"
#include "entity/mopraframebuffer.h"
#include "entity/mopraframetime.h"
#include "entity/mopralight.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascreensize.h"
#include "entity/mopraskin.h"
#include "foundation/grpmatrix.h"
#include "foundation/grpray.h"
#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "graphics/grpgl.h"
#include "graphics/grpobserving.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"

namespace MOPRA
{
SCENE::SCENE() = default;

SCENE::~SCENE()
{
  // Comes first, so no notice from an object reaches a scene that is half taken down.
  GRPOBSERVING::LeaveAll(this);
  DeleteCameras();
  for (uint32_t i = 0; i < lights.size; i++)
    delete lights.data[i];
  for (uint32_t i = 0; i < retiredLights.size; i++)
    delete retiredLights.data[i];
  for (uint32_t i = 0; i < postProcesses.size; i++)
    delete postProcesses.data[i];
}

void SCENE::DeleteCameras()
{
  Settle();
  // Borrowed cameras must leave the lists before the contents are deleted, or the scene would
  // delete cameras that their objects still own.
  DropBorrowedCameras();
  // Each once; a deleted camera that was current stops being current (its
  // destructor).
  retiredCameras.DeleteEach(cameras);
  cameras.DeleteContents();
  retiredCameras.DeleteContents();
  cameras.Resize(0);
  retiredCameras.Resize(0);
  // Both may point at cameras deleted just above.
  currentCamera = nullptr;
  defaultCamera = nullptr;
}

void SCENE::DropBorrowedCameras()
{
  // Their objects keep them, no longer current.
  if (CAMERA::GetCurrent() && borrowedCameras.Find(CAMERA::GetCurrent()) >= 0)
    CAMERA::SetCurrent(nullptr);
  DropCameras(borrowedCameras);
  borrowedCameras.Resize(0);
}

void SCENE::DropObjectsCameras()
{
  // Gathered for one pass over the lists; without memory, object by object.
  KVECTOR<CAMERA*> theirs;
  const bool gathered = KNOMEMORY::Run(
    [&] {
      for (uint32_t i = 0; i < objects.size; i++)
        for (uint32_t j = 0; j < objects.data[i]->GetCameras()->size; j++)
          theirs.Add(objects.data[i]->GetCameras()->data[j]);
      return true;
    },
    [] { return false; });
  if (gathered)
    DropCameras(theirs);
  else
    for (uint32_t i = 0; i < objects.size; i++)
      DropCameras(*objects.data[i]->GetCameras());
}

//--- building

void SCENE::AdoptCamera(CAMERA* camera)
{
  // The cameras already listed are taken from the old screen size to the new one before this one
  // joins. The newcomer then gets the present size directly and is not converted from a size it
  // never had.
  FollowScreen();
  if (!CAMERA::GetCurrent())
    CAMERA::SetCurrent(camera);
  camera->SetViewport(SCREENWIDTH, SCREENHEIGHT);
  cameras.Add(camera);
}

void SCENE::FollowScreen()
{
  Settle();
  if (SCREENWIDTH == screenWidth && SCREENHEIGHT == screenHeight)
    return;
  for (uint32_t i = 0; i < cameras.size; i++)
    cameras.data[i]->FollowScreen(screenWidth, screenHeight, SCREENWIDTH, SCREENHEIGHT);
  for (uint32_t i = 0; i < postProcesses.size; i++)
    postProcesses.data[i]->Resize(screenWidth, screenHeight, SCREENWIDTH, SCREENHEIGHT);
  // Stored after the loops, which still need the old size.
  screenWidth = SCREENWIDTH;
  screenHeight = SCREENHEIGHT;
}

void SCENE::Init()
{
  PROGRAMLIBRARY::RegisterBuiltInPrograms();
  defaultCamera = new CAMERA();
  AdoptCamera(defaultCamera);
  // A camera added before the first Update stands ahead of the default one in the list and so
  // becomes the current camera.
  SetCurrentCamera(cameras.data[0]);
  LIGHT* light = new LIGHT(LIGHT::DIRECTIONAL);
  light->SetDirection(-1, -1, -1);
  light->SetAmbient(0.1f, 0.1f, 0.1f, 1);
  light->SetDiffuse(1, 1, 1, 1);
  light->SetSpecular(2, 2, 2, 1);
  lights.Add(light);
  grid.Create();
  // The first frame time is measured from here, not from a clock value of zero.
  lastClock = GetFrameClock();
  initialised = true;
}

void SCENE::Add(OBJECT* object)
{
  if (!object)
    return;
  Settle();
  // Watched and listed with its lights and cameras, or none of these.
  if (!GRPOBSERVING::WatchListed(this, object->GetSubject(), [&] { return Take(object); }))
    KLOGSINK::Log("MOPRA::SCENE::Add", 4, "\"%s\": no memory to add the object; nothing added",
                  object->GetName().c_str());
}

bool SCENE::Take(OBJECT* object)
{
  // The lengths to go back to if memory runs out half way.
  const uint32_t counts[] = {lights.size, cameras.size, borrowedCameras.size};
  CAMERA* current = CAMERA::GetCurrent();
  KVECTOR<LIGHT*>* lamps = object->GetLights();
  KVECTOR<CAMERA*>* own = object->GetCameras();
  // Done before the try block: if this throws, nothing else has changed yet. The result tells
  // whether the entry is new, so that a rollback does not erase one made earlier.
  const bool indexed = bySubject.emplace(object->GetSubject(), object).second;
  try
  {
    for (uint32_t i = 0; i < lamps->size; i++)
      lights.Add(lamps->data[i]);
    for (uint32_t i = 0; i < own->size; i++)
    {
      AdoptCamera(own->data[i]);
      borrowedCameras.Add(own->data[i]);
    }
    // The last list to grow. If this fails the list has not gained an entry, so it needs no saved
    // length.
    objects.Add(object);
  }
  catch (const std::bad_alloc&)
  {
    // Only appended to: the lists are cut back to what they held.
    lights.size = counts[0];
    // Cutting the size forgets the pointers and deletes nothing. The object still owns its lights
    // and cameras, because its light list is emptied after success.
    cameras.size = counts[1];
    borrowedCameras.size = counts[2];
    // AdoptCamera may have made one of the object's cameras current.
    if (CAMERA::GetCurrent() != current)
      CAMERA::SetCurrent(current);
    if (indexed)
      bySubject.erase(object->GetSubject());
    throw;
  }
  // The lights move to the scene, their one owner from now on.
  lamps->Resize(0);
  return true;
}

// Takes the object and its cameras out without deleting them. Its lights stay, since Take moved
// them to the scene.
void SCENE::Remove(OBJECT* object)
{
  if (!object)
    return;
  // Worked out first, because both branches below clear currentCamera when it is among the
  // object's cameras.
  const bool currentGoes = currentCamera && object->GetCameras()->Find(currentCamera) >= 0;
  bySubject.erase(object->GetSubject());
  // Left in the lists until they are next read; with no room to note
  // that, taken out now.
  if (KNOMEMORY::Run([&] { return NoteGone(object); }, [] { return false; }))
    ForgetCurrent(*object->GetCameras());
  else
  {
    Settle();
    // Repeated until Delete finds nothing more, so an object listed twice is gone completely.
    while (objects.Delete(object))
    {
    }
    DropCameras(*object->GetCameras());
  }
  GRPOBSERVING::Unwatch(this, object->GetSubject());
  if (currentGoes)
    TakeFirstCamera();
}

void SCENE::TakeFirstCamera()
{
  // Without this the first entry could be a camera of the object just removed.
  Settle();
  SetCurrentCamera(cameras.size ? cameras.data[0] : nullptr);
}

bool SCENE::NoteGone(OBJECT* object)
{
  // Object and cameras are noted together or not at all, so the fallback in Remove does not meet a
  // half-made note.
  const uint32_t counts[] = {goneObjects.size, goneCameras.size};
  KVECTOR<CAMERA*>* own = object->GetCameras();
  try
  {
    goneObjects.Add(object);
    for (uint32_t i = 0; i < own->size; i++)
      goneCameras.Add(own->data[i]);
  }
  catch (const std::bad_alloc&)
  {
    goneObjects.size = counts[0];
    goneCameras.size = counts[1];
    throw;
  }
  return true;
}

// The noted pointers may belong to objects deleted since, so they serve for comparison and must
// not be read through.
void SCENE::SettleGone()
{
  // The lists hold no object or camera added since the removals: each
  // addition settles first, so an address freed and given again is never
  // taken for a removed one.
  objects.DeleteEach(goneObjects);
  goneObjects.Resize(0);
  cameras.DeleteEach(goneCameras);
  retiredCameras.DeleteEach(goneCameras);
  borrowedCameras.DeleteEach(goneCameras);
  goneCameras.Resize(0);
}

void SCENE::DropCameras(const KVECTOR<CAMERA*>& gone)
{
  cameras.DeleteEach(gone);
  retiredCameras.DeleteEach(gone);
  // When the list passed in is borrowedCameras itself, it must not shrink while it is being used.
  // DropBorrowedCameras empties it afterwards.
  if (&gone != &borrowedCameras)
    borrowedCameras.DeleteEach(gone);
  ForgetCurrent(gone);
}

void SCENE::ForgetCurrent(const KVECTOR<CAMERA*>& gone)
{
  // Clears the scene's own pointer and leaves the process-wide current camera alone. Choosing a
  // successor is up to the caller.
  if (currentCamera && gone.Find(currentCamera) >= 0)
    currentCamera = nullptr;
}

bool SCENE::Notify(int event, GRPSUBJECT* subject)
{
  if (event != GRPSUBJECT_EVENT_DELETED)
    return true;
  // The subject is the key because the notice brings nothing else. Remove still reads the object's
  // camera list, so the notice has to arrive while that list exists.
  const auto found = bySubject.find(subject);
  if (found != bySubject.end())
    Remove(found->second);
  return true;
}

void SCENE::AddCamera(CAMERA* camera)
{
  // Not noted as borrowed, so the camera now belongs to the scene and is deleted with the others.
  if (camera)
    AdoptCamera(camera);
}

// Retired cameras no longer follow the screen size or get a new sky, but they live on until
// DeleteCameras. The current camera is not changed, so it may be a retired one.
void SCENE::RetireCameras()
{
  Settle();
  // Retired again, a camera moves to the end (listed once).
  retiredCameras.DeleteEach(cameras);
  for (uint32_t i = 0; i < cameras.size; i++)
    retiredCameras.Add(cameras.data[i]);
  cameras.Resize(0);
}

void SCENE::RetireLights()
{
  // Kept, but they light nothing any more.
  retiredLights.DeleteEach(lights);
  for (uint32_t i = 0; i < lights.size; i++)
  {
    lights.data[i]->Withdraw();
    retiredLights.Add(lights.data[i]);
  }
  lights.Resize(0);
}

// The scene owns the framebuffer from here on and deletes it in its destructor. The order of
// adding is the order in which RenderFrame chains them.
void SCENE::AddPostProcess(FRAMEBUFFER* framebuffer)
{
  if (!framebuffer)
    return;
  framebuffer->SetScene(this);
  postProcesses.Add(framebuffer);
  // Made at the size the scene last followed or at the screen's own, it
  // ends at the screen's; a later change of size then takes it along.
  FollowScreen();
}

FRAMEBUFFER* SCENE::FindPostProcess(const std::string& text)
{
  for (uint32_t i = 0; i < postProcesses.size; i++)
    if (postProcesses.data[i]->name == text)
      return postProcesses.data[i];
  return nullptr;
}

NODE* SCENE::CreateNode()
{
  NODE* node = NODE::Create();
  // Listed in order of creation. Making parents before their children lets UpdateNodes finish them
  // in one visit.
  nodes.Add(node);
  return node;
}

CAMERA* SCENE::SetCurrentCamera(CAMERA* camera)
{
  currentCamera = camera;
  CAMERA::SetCurrent(camera);
  if (camera)
    camera->MarkViewChanged();
  return camera;
}

void SCENE::SetSkybox(MATERIAL* material)
{
  Settle();
  skyMaterial = material;
  for (uint32_t i = 0; i < cameras.size; i++)
    cameras.data[i]->SetSkyMaterial(material);
}

ENTITY* SCENE::FindEntity(const std::string& text)
{
  for (uint32_t i = 0; i < entities.size; i++)
    if (entities.data[i] && entities.data[i]->GetName() == text)
      return entities.data[i];
  // An object's name works as well and yields its first part, but an entity of the same name is
  // found first.
  OBJECT* object = FindObject(text);
  if (object && object->GetParts()->size)
    return object->GetParts()->data[0];
  return nullptr;
}

OBJECT* SCENE::FindObject(const std::string& text)
{
  Settle();
  for (uint32_t i = 0; i < objects.size; i++)
    if (objects.data[i]->GetName() == text)
      return objects.data[i];
  return nullptr;
}

//--- picking

bool SCENE::PickPart(OBJECT* object, ENTITY* part, const GRPRAY& ray, const float* box, PICKHIT& hit)
{
  // The ray is moved into the part's space, so the box can be tested along its own axes. A part
  // without a node uses the ray as it is.
  GRPMATRIX inverse(1);
  if (NODE* node = part->GetNode())
  {
    node->UpdateLocalMatrix();
    node->UpdateWorldMatrix();
    inverse = node->GetWorldMatrix();
    inverse.Inverse();
  }
  GRPVECTOR origin = inverse.Transform(ray.origin.x, ray.origin.y, ray.origin.z, 1.0f);
  // A w of 0 keeps the translation out of the direction. For a node moved to z = 5, a ray from z =
  // -10 starts at z = -15 locally and keeps its direction.
  GRPVECTOR direction = inverse.Transform(ray.direction.x, ray.direction.y, ray.direction.z, 0.0f);
  GRPRAY local(GRPVECTOR(origin.x, origin.y, origin.z, 0.0f), GRPVECTOR(direction.x, direction.y, direction.z, 0.0f));
  local.length = ray.length;
  double at[3] = {0, 0, 0};
  if (!local.IntersectBox(box, at))
    return false;
  // The hit is filled in after the test has succeeded, so a miss leaves it untouched.
  hit.pickMask = object->GetPickMask();
  hit.object = object;
  hit.part = part;
  hit.hitPoint = GRPVECTOR((float)at[0], (float)at[1], (float)at[2], 0.0f);
  return true;
}

int32_t SCENE::Pick(GRPRAY* ray, KVECTOR<PICKHIT>* hits, int32_t mask)
{
  // Emptied before the check for a ray, so old hits do not survive a null one. The list itself
  // must not be null.
  hits->Resize(0);
  if (!ray)
    return 0;
  Settle();
  // This changes the caller's ray: w is cleared in both vectors.
  ray->origin.w = 0.0f;
  ray->direction.w = 0.0f;
  for (uint32_t i = 0; i < objects.size; i++)
  {
    OBJECT* object = objects.data[i];
    // One shared bit is enough: mask 6 meets an object with mask 2, but not one with mask 1.
    // Objects passed over keep their selection as it was.
    if (!(object->GetPickMask() & mask))
      continue;
    object->UpdateBoundingBox();
    object->GetRootNode()->UpdateLocalMatrix();
    object->GetRootNode()->UpdateWorldMatrix();
    KVECTOR<ENTITY*>* parts = object->GetParts();
    for (uint32_t j = 0; j < parts->size; j++)
    {
      ENTITY* part = parts->data[j];
      if (!part)
        continue;
      PICKHIT hit;
      if (PickPart(object, part, *ray, object->GetBoundingBox(), hit))
      {
        // A hit toggles the selection, so picking the same part again deselects it, while a miss
        // deselects it outright. The hits come in list order, not by distance.
        part->SetSelected(!part->IsSelected());
        hits->Add(hit);
      }
      else
        part->SetSelected(false);
    }
  }
  return (int32_t)hits->size;
}

//--- drawing

void SCENE::DrawPart(ENTITY* part, bool rebind)
{
  PROGRAM* program = part->GetProgram();
  // Loose entities reuse a program that is already current. Parts of objects come with rebind set
  // and bind theirs each time.
  if (program && (rebind || PROGRAM::GetCurrent() != program))
    program->Use();
  // Comes after the program is in use, because GL uniforms go to the program bound at the time.
  PROGRAM::SetCameraUniforms(currentCamera);
  if (part->GetSkin())
    part->GetSkin()->Upload();
  part->Draw();
}

bool SCENE::Draw()
{
  Settle();
  for (uint32_t i = 0; i < entities.size; i++)
    if (entities.data[i])
      DrawPart(entities.data[i], false);
  for (uint32_t i = 0; i < objects.size; i++)
  {
    OBJECT* object = objects.data[i];
    if (!object->IsVisible())
      continue;
    KVECTOR<ENTITY*>* parts = object->GetParts();
    for (uint32_t j = 0; j < parts->size; j++)
      if (parts->data[j])
        DrawPart(parts->data[j], true);
  }
  if (currentCamera)
    currentCamera->DrawSky();
  grid.Draw();
  return true;
}

bool SCENE::DrawWithProgram(PROGRAM* program)
{
  if (!program)
    return false;
  program->Use();
  DrawSelected(program, false);
  return true;
}

void SCENE::DrawSelected(PROGRAM* program, bool onlySelected)
{
  // The caller has already put the program in use. Sky and grid are left out of this pass.
  Settle();
  for (uint32_t i = 0; i < entities.size; i++)
    if (entities.data[i] && entities.data[i]->PassesSelection(onlySelected))
      entities.data[i]->DrawWithProgram(program);
  for (uint32_t i = 0; i < objects.size; i++)
  {
    KVECTOR<ENTITY*>* parts = objects.data[i]->GetParts();
    for (uint32_t j = 0; j < parts->size; j++)
      if (parts->data[j] && parts->data[j]->PassesSelection(onlySelected))
        parts->data[j]->DrawWithProgram(program);
  }
}

//--- the frame

void SCENE::ForgetPrograms()
{
  // Two places remember the bound program, and both must forget it. Otherwise a bind could be
  // skipped although code outside the scene had bound something else.
  PROGRAM::ResetCurrent();
  GRPGL::ForgetProgram();
}

void SCENE::UpdateNodes()
{
  // Each node's world matrix once, after its parent's; the nodes listed
  // after their parents take both matrices in one visit.
  const uint32_t worldPass = NODE::BeginWorldPass();
  // The count of nodes already finished. The two calls below do the rest, with the local matrices
  // first because a parent may be listed after its child.
  const uint32_t visited = NODE::UpdateParentsFirst(nodes, worldPass);
  NODE::UpdateLocalMatrices(nodes, visited);
  NODE::UpdateWorldMatrices(nodes, visited, worldPass);
}

void SCENE::UpdateCamera()
{
  // Set anew each frame, since another scene may have put its own camera there. Null is passed on
  // too, and code that reads the current camera, such as the particle generators, must allow for
  // it.
  CAMERA::SetCurrent(currentCamera);
  if (!currentCamera)
    return;
  // Must come before the upload, which would otherwise send the last frame's view.
  currentCamera->Update();
  currentCamera->UploadUniforms();
}

void SCENE::UpdateEntities()
{
  // A round of its own: the camera's update came between.
  uint32_t worldPass = NODE::BeginWorldPass();
  ENTITY::UpdateAllInFrame(entities, worldPass);
}

void SCENE::UpdateObjects()
{
  Settle();
  for (uint32_t i = 0; i < objects.size; i++)
    objects.data[i]->Update();
}

void SCENE::UploadLights()
{
  // The default program and the block that no light made.
  if (!lights.size)
    LIGHT::SetupShared();
  // The scene is lit by its own lights only: another scene's entries go.
  LIGHT::ClearBlock();
  for (uint32_t i = 0; i < lights.size; i++)
    lights.data[i]->Upload();
}

void SCENE::RenderShadows()
{
  bool cast = false;
  LIGHT* directional = nullptr;
  for (uint32_t i = 0; i < lights.size; i++)
  {
    // The call stands to the left of the "or", so a light still renders its shadow after an
    // earlier one has cast.
    cast = lights.data[i]->RenderShadow(this) || cast;
    if (!directional && lights.data[i]->GetType() == LIGHT::DIRECTIONAL)
      directional = lights.data[i];
  }
  // Receivers with no light casting are lit by the directional light, or
  // by their ambient alone.
  if (!cast)
    LIGHT::LightReceiverUnshadowed(this, directional);
}

void SCENE::RenderFrame()
{
  FRAMEBUFFER* previous = nullptr;
  for (uint32_t i = 0; i < postProcesses.size; i++)
  {
    FRAMEBUFFER* framebuffer = postProcesses.data[i];
    if (!framebuffer->IsEnabled())
      continue;
    // The first enabled framebuffer captures, and later ones work on the result of the one before.
    // With A and C enabled and B disabled, A captures, C processes A and C is drawn.
    if (!previous)
      framebuffer->Capture();
    else
    {
      framebuffer->SetInput(previous);
      framebuffer->Process(previous);
    }
    previous = framebuffer;
  }
  if (previous)
    previous->Draw();
  else
    Draw();
}

bool SCENE::Update()
{
  if (!initialised)
    Init();
  const int32_t clock = GetFrameClock();
  // Set before the steps below so that they share this frame's time: clock readings of 1000 and
  // 1016 give 16.
  FRAMETIME = clock - lastClock;
  lastClock = clock;
  ForgetPrograms();
  FollowScreen();
  // The order matters: the camera is updated after the nodes, and the entities after the camera,
  // so that they find this frame's view in place.
  UpdateNodes();
  UpdateCamera();
  UpdateEntities();
  UpdateObjects();
  UploadLights();
  RenderShadows();
  RenderFrame();
  // Forgotten again at the end, so nothing relies on this frame's bindings after other code has
  // drawn.
  ForgetPrograms();
  GRPSHADERPROGRAM::ForgetCurrent();
  return true;
}

void SCENE::Clear()
{
  Settle();
  // Entities are dropped from the list but not deleted here, unlike the nodes, objects and lights
  // below. Post processes and retired lights are kept until the destructor.
  entities.Resize(0);
  NODE::DeleteEach(nodes);
  nodes.Resize(0);
  // The objects delete the cameras they hold; the scene hears none of
  // them go.
  DropObjectsCameras();
  // Must come before the objects are deleted, or their notices would call Remove on lists that are
  // being taken down.
  GRPOBSERVING::LeaveAll(this);
  bySubject.clear();
  OBJECT::DeleteEach(objects);
  objects.Resize(0);
  for (uint32_t i = 0; i < lights.size; i++)
    delete lights.data[i];
  lights.Resize(0);
  // The objects' own cameras left the lists above, so those still listed are the scene's to
  // delete.
  DeleteCameras();
  grid.DeleteObject();
  // The next update builds a default camera, light and grid again.
  initialised = false;
}
} // namespace MOPRA
