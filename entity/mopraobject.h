#ifndef MOPRA_ENTITY_MOPRAOBJECT_H
#define MOPRA_ENTITY_MOPRAOBJECT_H

#include <string>

#include "entity/mopraanimationplayer.h"
#include "entity/mopranode.h"
#include "foundation/grpmatrix.h"
#include "foundation/grpsubject.h"
#include "foundation/grpvector.h"
#include "foundation/kvector.h"

namespace MOPRA
{
class CAMERA;
class ENTITY;
class LIGHT;
class MATERIAL;
class MESH;
class PROGRAM;

// One loaded model or built shape: its parts, its own nodes (not owned;
// animation channels and skins index them), an animation player, a bounding
// box, a hit box and the root node that places the whole object. Objects
// made by Create or CreateCube belong to the object registry, which frees
// them only in DeleteAll; clones and the other shapes belong to the caller.
class OBJECT
{
public:
  // min x, max x, min y, max y, min z, max z, size xyz, centre xyz, half size xyz
  static const int BOX_FLOATS = 15;

  OBJECT();
  OBJECT(const OBJECT&) = delete;
  OBJECT& operator=(const OBJECT&) = delete;
  virtual ~OBJECT();

  // A new registered object.
  static OBJECT* Create();
  static OBJECT* Register(OBJECT* object);
  // Drops the first entry equal to the object; the object stays alive.
  static void Unregister(OBJECT* object);
  // Unregisters each object of the list in one pass over the registry and
  // deletes it (one listed twice once). The list is left empty.
  static void DeleteEach(KVECTOR<OBJECT*>& objects);
  // Deletes every registered object, each after removing the model cache
  // entry keyed by its file name; empties the registry.
  static void DeleteAll();
  static uint32_t GetRegisteredCount();

  //--- shape factories: one part each
  static OBJECT* CreateBoundingBox(const float* box);
  static OBJECT* CreateCube(MATERIAL* material);
  static OBJECT* CreateCylinder(uint32_t slices, uint32_t stacks, MATERIAL* material);
  static OBJECT* CreateLine(GRPVECTOR end);
  static OBJECT* CreatePlane(float uRepeat, float vRepeat, MATERIAL* material);
  static OBJECT* CreateScreenPlane(MATERIAL* material);
  static OBJECT* CreateSphere(uint32_t sectors, uint32_t rings, float radius, MATERIAL* material);
  static OBJECT* CreateText(const std::string& text, int32_t style);
  static OBJECT* CreateTextFromChars(const char* text, int32_t style);

  // Appends the part; a part without node gets a new one under the root.
  ENTITY* AddEntity(ENTITY* part);
  NODE* FindNode(const std::string& name);
  // Index of FindNode's node; 0 when no node carries the name.
  int32_t FindNodeIndex(const std::string& name);
  ENTITY* FindEntity(const std::string& name);
  void SetProgram(PROGRAM* program);

  // Animations, node matrices, parts, root world matrix.
  void Update();
  // Every part with its own program; the skin palette first when it has one.
  void Draw();
  // The union of the parts' mesh boxes, later parts shifted by their node.
  void UpdateBoundingBox();
  // A new unregistered copy with its own nodes and parts.
  OBJECT* Clone();

  //--- tests in the object's space (inverse root world matrix)
  static float Dot(const float* a, const float* b);
  bool IntersectsSegment(GRPVECTOR start, GRPVECTOR end);
  bool ContainsPoint(const GRPVECTOR& point);
  bool HitboxContainsPoint(const GRPVECTOR& point);
  // 2 when the oriented box of the object meets the given one, else 0.
  int32_t IntersectsBox(const float* box, const GRPMATRIX& matrix);
  static bool IntersectsOrientedBoxes(const float* boxA, const GRPMATRIX& matrixA, const float* boxB,
                                      const GRPMATRIX& matrixB);

  const std::string& GetName() const { return name; }
  void SetName(const std::string& text) { name = text; }
  // The model file the object was read from; empty for built shapes.
  const std::string& GetFileName() const { return fileName; }
  void SetFileName(const std::string& text) { fileName = text; }
  KVECTOR<NODE*>* GetNodes() { return &nodes; }
  KVECTOR<ENTITY*>* GetParts() { return &parts; }
  KVECTOR<CAMERA*>* GetCameras() { return &cameras; }
  // Lights of the model, owned until a scene the object is added to takes
  // them out of this list (SCENE::Add).
  KVECTOR<LIGHT*>* GetLights() { return &lights; }
  ANIMATION::PLAYER* GetPlayer() { return &player; }
  NODE* GetRootNode() { return &rootNode; }
  float* GetBoundingBox() { return boundingBox; }
  float* GetHitBox() { return hitBox; }
  int32_t GetPickMask() const { return pickMask; }
  void SetPickMask(int32_t mask) { pickMask = mask; }
  bool IsVisible() const { return visible; }
  void SetVisible(bool on) { visible = on; }
  // Sends event 2 when the object goes, while it is still whole: the scenes
  // that hold it watch it.
  GRPSUBJECT* GetSubject() { return &subject; }

private:
  // A registered part named after the shape, on a new node (under the root
  // when attached), drawn with the program.
  static OBJECT* CreateShape(const std::string& shape, MESH* mesh, PROGRAM* program, MATERIAL* material,
                             bool attached);
  bool BoxContainsPoint(const float* box, const GRPVECTOR& point);
  // The point in the object's space: inverse root world matrix (unchanged
  // when it has none).
  GRPVECTOR ToObjectSpace(const GRPVECTOR& point);
  // That inverse, worked out again only when the world matrix changed:
  // bullets test every soldier many times a frame.
  const GRPMATRIX& GetInverseWorld();

  int32_t pickMask = 1;
  ANIMATION::PLAYER player;
  KVECTOR<NODE*> nodes;
  KVECTOR<ENTITY*> parts;
  KVECTOR<CAMERA*> cameras;
  KVECTOR<LIGHT*> lights;
  bool visible = true;
  float boundingBox[BOX_FLOATS] = {};
  GRPMATRIX inverseOf{0};
  GRPMATRIX inverseWorld{0};
  bool inverseKnown = false;
  std::string name;
  std::string fileName;
  float hitBox[BOX_FLOATS] = {-1, 1, -1, 1, -1, 1};
  NODE rootNode;
  GRPSUBJECT subject;
};
} // namespace MOPRA

#endif
