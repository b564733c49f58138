#ifndef MOPRA_ENTITY_MOPRASCENE_H
#define MOPRA_ENTITY_MOPRASCENE_H

#include <cstdint>
#include <string>
#include <unordered_map>

#include "entity/mopraentity.h"
#include "entity/mopragrid.h"
#include "entity/moprapickhit.h"
#include "entity/moprarenderorder.h"
#include "foundation/grpobserver.h"
#include "foundation/kvector.h"

class GRPRAY;

namespace MOPRA
{
class CAMERA;
class FRAMEBUFFER;
class LIGHT;
class MATERIAL;
class NODE;
class OBJECT;
class SCENEDESCRIPTION;

// The 3D scene the game plays in: free parts, objects, free nodes, cameras,
// lights and the floor grid, brought up to date and drawn once per frame by
// Update, straight or through the post-process chain. Owns its cameras (not
// those of objects), lights, post-process framebuffers and grid object;
// objects, parts and nodes belong to their registries (Clear deletes them
// all the same). It watches its objects: one that goes leaves the scene.
class SCENE : public RENDERORDER, public ENTITY, public GRPOBSERVER
{
public:
  SCENE();
  SCENE(const SCENE&) = delete;
  SCENE& operator=(const SCENE&) = delete;
  ~SCENE() override;

  // Once: built-in programs, the default camera (screen-sized viewport),
  // the first camera made current, the default directional light, the grid.
  void Init();
  // The object's lights (moved out of its list: the scene owns them) and
  // cameras (the object keeps them), then the object; refused memory
  // leaves the scene and the object as they were, with one log line.
  void Add(OBJECT* object);
  // Takes every entry of the object and its cameras out of the scene (the
  // lights it gave stay the scene's); the object stays alive. The lists
  // drop them when next read, here or through the getters. When the
  // current camera was the object's, the first camera left is current.
  void Remove(OBJECT* object);
  // Event 2 of an object's subject: the object goes, so it is removed.
  bool Notify(int event, GRPSUBJECT* subject) override;
  void AddEntity(ENTITY* part) { entities.Add(part); }
  // Current when there is none; screen-sized viewport; owned.
  void AddCamera(CAMERA* camera);
  void AddLight(LIGHT* light) { lights.Add(light); }
  void AddNode(NODE* node) { nodes.Add(node); }
  // A new registered node updated by the scene every frame.
  NODE* CreateNode();
  // Appended to the chain (owned); its scene becomes this one. Made at the
  // screen's size, old or new, it follows the screen from then on.
  void AddPostProcess(FRAMEBUFFER* framebuffer);
  // The first framebuffer of the chain with that texture name, or null.
  FRAMEBUFFER* FindPostProcess(const std::string& name);
  // Fills the scene from a JSON description below the graphics root:
  // cameras, sky environment, entities, lights, post-processing. False
  // (one log line) when the file cannot be read or is no JSON object.
  bool Load(const std::string& name);
  // The scene's and the process-wide current camera; view marked changed.
  CAMERA* SetCurrentCamera(CAMERA* camera);
  // The environment material for the sky of every camera already added.
  virtual void SetSkybox(MATERIAL* material);
  ENTITY* FindEntity(const std::string& name);
  OBJECT* FindObject(const std::string& name);

  // Every part of every object whose pick mask shares a bit with the mask,
  // tested with the ray in the part's space against the object's box. A
  // hit toggles the part's selection and appends a record; a miss clears
  // it. Returns the number of records.
  int32_t Pick(GRPRAY* ray, KVECTOR<PICKHIT>* hits, int32_t mask);

  // Free parts, visible objects, the sky, the grid.
  bool Draw() override;
  // One frame: initialise once, frame time, nodes, camera, parts, objects,
  // lights and shadows, draw.
  bool Update() override;
  // Every part (objects' visibility not consulted) with the program.
  bool DrawWithProgram(PROGRAM* program) override;
  // As DrawWithProgram without making it current; with onlySelected set,
  // only selected parts.
  void DrawSelected(PROGRAM* program, bool onlySelected);

  //--- the steps of Update alone
  void UpdateNodes();
  void UpdateCamera();
  void UpdateEntities();
  void UpdateObjects();
  void UploadLights();
  void RenderShadows();
  // Step 9 alone: the enabled framebuffers of the chain (capture, process,
  // draw), or Draw when none is enabled.
  void RenderFrame();
  void RenderPostProcess() { RenderFrame(); }

  // Empties every list: nodes and objects deleted, lights left alone,
  // cameras deleted, grid object deleted; the scene is no longer
  // initialised and holds no camera.
  void Clear();

  bool IsInitialised() const { return initialised; }
  GRID* GetGrid() { return &grid; }
  CAMERA* GetCurrentCamera() const { return currentCamera; }
  CAMERA* GetDefaultCamera() const { return defaultCamera; }
  MATERIAL* GetSkyMaterial() const { return skyMaterial; }
  KVECTOR<ENTITY*>* GetEntities() { return &entities; }
  KVECTOR<NODE*>* GetNodes() { return &nodes; }
  KVECTOR<CAMERA*>* GetCameras()
  {
    Settle();
    return &cameras;
  }
  KVECTOR<LIGHT*>* GetLights() { return &lights; }
  KVECTOR<OBJECT*>* GetObjects()
  {
    Settle();
    return &objects;
  }
  KVECTOR<FRAMEBUFFER*>* GetPostProcesses() { return &postProcesses; }

private:
  // Screen-sized viewport; current when the process has none.
  void AdoptCamera(CAMERA* camera);
  // Add's lists, all of them or none (std::bad_alloc).
  bool Take(OBJECT* object);
  // The screen was resized since the cameras took its size: the cameras and
  // post-process targets of the whole screen take the new one.
  void FollowScreen();
  static void ForgetPrograms();
  void DrawPart(ENTITY* part, bool rebind);
  bool PickPart(OBJECT* object, ENTITY* part, const GRPRAY& ray, const float* box, PICKHIT& hit);
  void DeleteCameras();
  // Out of every camera list; no longer current here.
  void DropCameras(const KVECTOR<CAMERA*>& gone);
  void ForgetCurrent(const KVECTOR<CAMERA*>& gone);
  // The current camera went with its object: the first camera listed (the
  // default one, unless a description's or an object's added before Init
  // leads) is current, as in the scene built without that object.
  void TakeFirstCamera();
  // Notes the removed object and its cameras for Settle, all or none
  // (std::bad_alloc).
  bool NoteGone(OBJECT* object);
  // The objects and cameras removed since the lists were last read leave
  // them, in one pass each; every reader of a list settles it first.
  void Settle()
  {
    if (goneObjects.size || goneCameras.size)
      SettleGone();
  }
  void SettleGone();
  // The cameras of added objects leave every list (and are no longer
  // current anywhere); their objects keep them.
  void DropBorrowedCameras();
  // The cameras the listed objects hold leave every list.
  void DropObjectsCameras();
  // Empties the camera or light list; what was in it stays the scene's
  // (lights that light nothing).
  void RetireCameras();
  void RetireLights();
  // The steps of Load.
  void LoadCameras(const SCENEDESCRIPTION& description);
  void LoadEntities(const SCENEDESCRIPTION& description);
  void LoadLights(const SCENEDESCRIPTION& description);
  void LoadPostProcesses(const SCENEDESCRIPTION& description);

  bool initialised = false;
  int32_t lastClock = 0;
  // The screen size the cameras were last given.
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  KVECTOR<ENTITY*> entities;
  KVECTOR<NODE*> nodes;
  KVECTOR<CAMERA*> cameras;
  // Cameras of added objects: listed, deleted by their objects.
  KVECTOR<CAMERA*> borrowedCameras;
  KVECTOR<LIGHT*> lights;
  KVECTOR<OBJECT*> objects;
  // The object of each watched subject, for the one that goes.
  std::unordered_map<GRPSUBJECT*, OBJECT*> bySubject;
  // Removed, still listed until the next Settle.
  KVECTOR<OBJECT*> goneObjects;
  KVECTOR<CAMERA*> goneCameras;
  KVECTOR<FRAMEBUFFER*> postProcesses;
  // Taken out of the lists by Load; deleted with the scene.
  KVECTOR<CAMERA*> retiredCameras;
  KVECTOR<LIGHT*> retiredLights;
  MATERIAL* skyMaterial = nullptr;
  CAMERA* currentCamera = nullptr;
  GRID grid;
  CAMERA* defaultCamera = nullptr;
};
} // namespace MOPRA

#endif
