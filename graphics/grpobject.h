#ifndef MOPRA_GRAPHICS_GRPOBJECT_H
#define MOPRA_GRAPHICS_GRPOBJECT_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory> // unique_ptr
#include <string>
#include <vector>

#include "foundation/grpbb.h"
#include "foundation/grpobserver.h"
#include "foundation/grpsubject.h"
#include "foundation/kvector.h"
#include "graphics/grpanimatable.h"
#include "graphics/grpmaterialwatch.h"

class GRPANIMATIONPLAYER;
class GRPCAMERA;
class GRPELEMENT;
class GRPLIGHT;
class GRPMATERIAL;
class GRPMESH;
class GRPMATRIX;
class GRPNODE;
class GRPOBJECTLOGIC;
class GRPOWNEDITEM;
class GRPPASS;
class GRPSHADERPROGRAM;

const int GRPOBJECT_SUBJECT_TYPE = 11;
// Sent to an object when a scene takes it in.
const int GRPSUBJECT_EVENT_ADDEDTOSCENE = 7;

// One loaded model or piece of scene content: the owner of the nodes,
// elements, lights and cameras a file, a scene description or the game's
// code made, with their bind poses, the passes the file asked for, a root
// node, an animation player and an optional behaviour logic.
//
// Ownership: every node, element, camera and light in the lists is owned
// and deleted once when the object goes, whatever lists it is in. The object
// observes what it holds, so that one deleted elsewhere leaves its lists
// (and the animation player lets it go) instead of dangling. The passes are
// not owned: the scene takes them.
class GRPOBJECT : public GRPOBSERVER, public GRPSUBJECT
{
public:
  // One entry of a material scheme: node name, program name, material name
  // (8-bit texts; the last two may be empty).
  struct SCHEMEENTRY
  {
    std::string node;
    std::string program;
    std::string material;
  };
  typedef KVECTOR<SCHEMEENTRY> SCHEME;

  // Makes the 3D text element a node's user data describes (the text
  // layer registers it); null when it cannot be made.
  typedef GRPELEMENT* (*TEXTELEMENTMAKER)(GRPNODE* node);
  static void SetTextElementMaker(TEXTELEMENTMAKER maker) { textElementMaker = maker; }

  GRPOBJECT();
  ~GRPOBJECT() override;

  // ---- making and adding
  GRPNODE* CreateNode();
  GRPELEMENT* CreateElement();
  GRPCAMERA* CreateCamera();
  GRPLIGHT* CreateLight();
  bool AddNode(GRPNODE* node);
  // Lists and watches the element (on a node of the object's when it has
  // none); std::bad_alloc, the element not listed, when memory is refused.
  bool AddElement(GRPELEMENT* element);
  bool AddCamera(GRPCAMERA* camera);
  bool AddLight(GRPLIGHT* light);
  bool AddPass(GRPPASS* pass);
  // A bind pose (GRPSKIN::POSE), owned from now on.
  bool AddPose(GRPOWNEDITEM* pose);
  // A 2D shape (GRPSHAPE), owned from now on.
  bool AddShape(GRPOWNEDITEM* shape);
  // The text element of the node's user data (a new node when none is
  // given), kept in the text-element and element lists; null without a
  // registered maker or when it cannot be made.
  GRPELEMENT* CreateTextElement(GRPNODE* node);
  // One text element for every node with user data that has none yet;
  // false as soon as one cannot be made.
  bool CreateTextElements();
  KVECTOR<GRPELEMENT*>* GetTextElements() { return &textElements; }
  // The name GetElement and the text lookups know an element by: its
  // node's (null without node).
  static const GRPSTRING* ElementNodeName(GRPELEMENT* element);

  // ---- lookups (newest match first)
  GRPNODE* GetNode(const char16_t* name);
  GRPNODE* GetNode(const char* name);
  GRPCAMERA* GetCamera(const char16_t* name);
  GRPLIGHT* GetLight(const char16_t* name);
  // The newest element whose node has the name (elements without node are
  // skipped).
  GRPELEMENT* GetElement(const char16_t* name);
  // By the element's own name: newest, or oldest with fromStart.
  GRPELEMENT* GetElementByName(const char16_t* name, bool fromStart = false);

  KVECTOR<GRPNODE*>* GetNodes() { return &nodes; }
  KVECTOR<GRPELEMENT*>* GetElements() { return &elements; }
  KVECTOR<GRPLIGHT*>* GetLights() { return &lights; }
  KVECTOR<GRPCAMERA*>* GetCameras() { return &cameras; }
  KVECTOR<GRPOWNEDITEM*>* GetPoses() { return &poses; }
  KVECTOR<GRPOWNEDITEM*>* GetShapes() { return &shapes; }
  KVECTOR<GRPPASS*>* GetPasses() { return &passes; }

  // ---- current camera, root, player, logic
  GRPCAMERA* GetCurrentCamera();
  void SetCurrentCamera(uint32_t index) { currentCamera = index; }
  uint32_t GetCurrentCameraIndex() const { return currentCamera; }
  // Ask ahead for the lines a scene's add reads, in waves, as each reads
  // what the one before asked for: the object's lists; its first elements
  // and nodes; their meshes.
  void PrefetchLists() const;
  void PrefetchMembers() const;
  void PrefetchMeshes() const;
  // For a deletion: the object's own lines, then its members' whole
  // bodies, then what those point to.
  void PrefetchBody() const;
  void PrefetchMemberBodies() const;
  void PrefetchMemberParts() const;
  // How many of each list's first members are asked for.
  static constexpr uint32_t PREFETCHED_MEMBERS = 8;
  GRPNODE* GetRootNode() const { return rootNode; }
  virtual void SetRootNode(GRPNODE* node) { rootNode = node; }
  // The player the graphics factory made (GRPANIMATION::CONTROL); null
  // when no animation layer is registered.
  GRPANIMATIONPLAYER* GetAnimationControl() const { return animationControl; }
  // Deletes the previous control; the object becomes the new one's owner.
  void SetAnimationControl(GRPANIMATIONPLAYER* control);
  GRPOBJECTLOGIC* GetLogic() const { return logic; }
  // The object deletes the logic (AI::LOGIC); a previous one is deleted here.
  void SetLogic(GRPOBJECTLOGIC* value);

  // ---- settings applied to every element
  void SetProgram(GRPSHADERPROGRAM* value);
  // The object's program is value; each element is given pick(element) (a
  // null pick leaves it as it is). An element that has it already is not
  // told.
  void SetProgram(GRPSHADERPROGRAM* value, const std::function<GRPSHADERPROGRAM*(GRPELEMENT*)>& pick);
  GRPSHADERPROGRAM* GetProgram() const { return program; }
  // Watched while shown; refused memory for a node's attributes is
  // std::bad_alloc with the object and its nodes as they were.
  void SetMaterial(GRPMATERIAL* value);
  GRPMATERIAL* GetMaterial() const { return material.Get(); }
  void SetRenderMode(uint32_t mode);
  void SetVisible(bool value);
  // Sets the id of every element; the object's own id stays.
  int64_t SetID(int64_t value) override;

  // ---- file settings
  GRPBB* GetBoundingBox() { return &boundingBox; }
  float GetUnitScaleFactor() const { return unitScaleFactor; }
  void SetUnitScaleFactor(float value) { unitScaleFactor = value; }
  float GetOriginalUnitScaleFactor() const { return originalUnitScaleFactor; }
  void SetOriginalUnitScaleFactor(float value) { originalUnitScaleFactor = value; }
  void SetUpAxis(int32_t value) { upAxis = value; }
  int32_t GetUpAxis() const { return upAxis; }
  void SetOriginalUpAxis(int32_t value) { originalUpAxis = value; }
  int32_t GetOriginalUpAxis() const { return originalUpAxis; }

  // ---- schemes
  void AddScheme(uint32_t id, const SCHEME& entries);
  void ApplyScheme(uint32_t id);

  // ---- drawing, animation, merging
  // Draws every element whose program is the GL program in use; false at
  // the first element that answers false.
  virtual bool DrawElements(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection);
  bool LinkAnimation();
  // The newest node, then material, light and camera of the name.
  GRPANIMATABLE* FindAnimationTarget(GRPSTRING* name);
  bool ResetAnimation();
  // Bakes every element's position into its vertices and makes one element
  // of them all, on the first element's node.
  // Whole, or false with the elements as they were (but for a first
  // element without a node: they go, and nothing takes their place).
  bool MergeAllElements();

  using GRPSUBJECT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

private:
  template <typename T>
  void Watch(T* item);
  // What the merge asks memory for, had before the old elements go: a copy
  // of their list and, with a first node, the merged element and its mesh;
  // false (refused memory may also be std::bad_alloc) when one is not had.
  bool MakeMerged(GRPNODE* firstNode, GRPMATERIAL* firstMaterial, std::unique_ptr<GRPELEMENT>& merged,
                  std::unique_ptr<GRPMESH>& mesh, KVECTOR<GRPELEMENT*>& old);
  template <typename T>
  void Unwatch(T* item);
  // Lists the item and watches it and the nodes it hangs from, or none of
  // them (std::bad_alloc).
  template <typename T>
  void ListAndWatch(KVECTOR<T*>& list, T* item, GRPNODE* up = nullptr, GRPNODE* target = nullptr);
  void Forget(GRPSUBJECT* subject);
  void ForgetAll();
  // Deletes every member once, the lists in turn, each from its end.
  void DeleteMembers();
  template <typename T>
  static void AddEntries(std::vector<const GRPSUBJECT*>& entries, const KVECTOR<T*>& list);
  // Empties the later slots of each member listed more than once.
  template <typename T>
  static void EmptyRepeats(KVECTOR<T*>& list, const std::vector<const GRPSUBJECT*>& entries, bool* kept);
  template <typename T>
  void DeleteList(KVECTOR<T*>& list, bool searched);
  // Asks ahead for what deleting the next members from the list's end reads.
  template <typename T>
  static void AskAhead(const KVECTOR<T*>& list);
  static const uint32_t AHEAD = 4;
  static const size_t AHEAD_BYTES = 256;
  void DropFromLists(GRPSUBJECT* subject);
  GRPELEMENT* AttachElement(GRPELEMENT* element);

  static TEXTELEMENTMAKER textElementMaker;

  // What a scene's add reads, side by side just after the subject's
  // observers, so that the add touches a few lines of the object.
  KVECTOR<GRPNODE*> nodes;
  KVECTOR<GRPELEMENT*> elements;
  KVECTOR<GRPLIGHT*> lights;
  KVECTOR<GRPCAMERA*> cameras;
  KVECTOR<GRPPASS*> passes;
  // The first nodes and elements are listed here, on the same lines.
  static constexpr uint32_t FIRST_MEMBERS = 2;
  GRPNODE* firstNodes[FIRST_MEMBERS];
  GRPELEMENT* firstElements[FIRST_MEMBERS];
  uint32_t currentCamera = 0;
  GRPOBJECTLOGIC* logic = nullptr;
  GRPANIMATIONPLAYER* animationControl = nullptr;
  GRPNODE* rootNode = nullptr;
  KVECTOR<GRPELEMENT*> textElements;
  KVECTOR<GRPOWNEDITEM*> poses;
  KVECTOR<GRPOWNEDITEM*> shapes;
  std::map<uint32_t, SCHEME> schemes;
  GRPSHADERPROGRAM* program = nullptr;
  GRPMATERIALWATCH material;
  GRPBB boundingBox;
  float originalUnitScaleFactor = 1.0f;
  float unitScaleFactor = 1.0f;
  int32_t upAxis = 1;
  int32_t originalUpAxis = 1;
};

#endif
