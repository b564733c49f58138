#ifndef MOPRA_ENTITY_MOPRAENTITY_H
#define MOPRA_ENTITY_MOPRAENTITY_H

#include <cstdint>
#include <string>

#include "entity/mopracolor.h"
#include "entity/mopradrawable.h"
#include "foundation/grpmatrix.h"
#include "foundation/kvector.h"

namespace MOPRA
{
class MATERIAL;
class MESH;
class NODE;
class PROGRAM;
class SKIN;

// A drawable part: one mesh placed by one node, drawn with one program and
// its materials. It frees nothing it points to, except a skin it made by
// cloning or adopted. Entities made by Create belong to the entity registry, which
// frees them only in DeleteAll.
class alignas(64) ENTITY : public DRAWABLE
{
public:
  ENTITY();
  ENTITY(const ENTITY&) = delete;
  ENTITY& operator=(const ENTITY&) = delete;
  ~ENTITY() override;

  // DrawWithProgram with the entity's own program.
  bool Draw() override;
  // The node's local and world matrices, then the frame time.
  virtual bool Update();
  // Update within an object's frame, whose round of world matrices
  // (NODE::BeginWorldPass) the part's node joins; a part whose node moved
  // since, with nodes below it made in the round, opens a new round, which
  // the frame goes on with.
  bool UpdateInFrame(uint32_t& worldPass);
  // Each entity of the list from the index on in turn within the frame's
  // round; null entries are passed over.
  static void UpdateAllInFrame(KVECTOR<ENTITY*>& entities, uint32_t& worldPass, uint32_t from = 0);
  // Asks ahead for the lines of the list's entities a few places on that a
  // frame reads: the entities further on, then the nodes of those nearer
  // (their entities arrived meanwhile).
  static void PrefetchFrame(const KVECTOR<ENTITY*>& entities, uint32_t at);
  // Right after the node's local and world matrices were made in the
  // frame's round: UpdateInFrame of the list's entities from next on, in
  // turn, while they are placed by that node and their Update is this
  // class's own (which touches only their node, unchanged since, and their
  // frame time); next moves past them. The rest wait for UpdateAllInFrame,
  // once every node is made.
  static void UpdatePlacedBy(const NODE* made, KVECTOR<ENTITY*>& entities, uint32_t& next, uint32_t& worldPass);
  // Draws the mesh with the program; false when nothing was drawn.
  virtual bool DrawWithProgram(PROGRAM* program);
  // "model" (world x geometric matrix, identity without node) and
  // "transposeinversemodel" of the current program.
  void SetModelUniforms();
  // A new registered entity sharing mesh, materials and program, on a new
  // node that copies this one's transform (no node when this has none).
  ENTITY* Clone();

  // A new registered entity.
  static ENTITY* Create();
  static ENTITY* Register(ENTITY* entity);
  // Deletes every registered entity and empties the registry.
  static void DeleteAll();
  // Deletes the entities registered after the first count (those a load
  // refused its memory made).
  static void DeleteFrom(uint32_t count);
  static uint32_t GetRegisteredCount() { return registry.size; }
  // The program every new entity draws with (the lights give it sources),
  // and the two the lights' shadow passes use (0 and 1).
  static PROGRAM* GetDefaultProgram();
  static PROGRAM* GetShadowProgram(int which);
  // Releases the GL objects of those three programs (context current).
  static void ReleaseProgramGLObjects();

  void CreateNode();
  bool SetSelected(bool on);
  bool PassesSelection(bool onlySelected) const { return !onlySelected || selected; }
  bool IsSelected() const { return selected; }

  const std::string& GetName() const { return name; }
  void SetName(const std::string& text) { name = text; }
  void SetActive(bool on) { active = on; }
  bool IsActive() const { return active; }
  void SetFrameStep(float step) { frameStep = step; }
  float GetFrameTime() const { return frameTime; }
  void SetFrameTime(float value) { frameTime = value; }
  NODE* GetNode() const { return node; }
  void SetNode(NODE* value) { node = value; }
  MESH* GetMesh() const { return mesh; }
  void SetMesh(MESH* value) { mesh = value; }
  MATERIAL* GetMaterial() const { return material; }
  void SetMaterial(MATERIAL* value) { material = value; }
  KVECTOR<MATERIAL*>* GetMaterials() { return &materials; }
  void SetOverlayMaterial(MATERIAL* value) { overlayMaterial = value; }
  PROGRAM* GetProgram() const { return program; }
  void SetProgram(PROGRAM* value) { program = value; }
  SKIN* GetSkin() const { return skin; }
  void SetSkin(SKIN* value) { skin = value; }
  // The part keeps the skin and deletes it with itself.
  void AdoptSkin(SKIN* value);
  const COLOR& GetColor() const { return color; }
  void SetColor(const COLOR& value) { color = value; }
  void SetSelectionColor(const COLOR& value) { selectionColor = value; }
  uint32_t GetDepthFunction() const { return depthFunction; }
  void SetDepthFunction(uint32_t function) { depthFunction = function; }
  uint32_t GetCullFace() const { return cullFace; }
  void SetCullFace(uint32_t face) { cullFace = face; }
  void SetWireframe(bool on) { wireframe = on; }
  bool IsVisible() const { return visible; }
  void SetVisible(bool on) { visible = on; }
  // Visible, on a node (if any) more than half visible: drawn.
  bool IsShown() const;
  bool CastsShadow() const { return castsShadow; }
  void SetCastsShadow(bool on) { castsShadow = on; }

protected:
  // The node's local matrix, then its world matrix: from the top of its
  // chain, or within the frame's round during UpdateInFrame.
  void UpdateNodeMatrices();

private:
  static KVECTOR<ENTITY*> registry;

  // Materials of the array (or the main one), else the entity colour.
  void BindMaterials(PROGRAM* target);

  // What a frame reads of each part, together: one cache line, the class
  // starting on one.
  NODE* node = nullptr;
  // The frame's round while UpdateInFrame runs, else null.
  uint32_t* frameWorldPass = nullptr;
  float frameTime = 0.0f;
  float frameStep = 1.0f;

  std::string name;
  bool active = true;
  MESH* mesh = nullptr;
  MATERIAL* material = nullptr;
  KVECTOR<MATERIAL*> materials;
  MATERIAL* overlayMaterial = nullptr;
  PROGRAM* program = nullptr;
  SKIN* skin = nullptr;
  bool ownsSkin = false;
  COLOR color = COLOR(1.0f, 1.0f, 1.0f, 1.0f);
  COLOR selectionColor = COLOR(0.0f, 1.0f, 0.0f, 1.0f);
  float selectionValue = 100.0f;
  bool selected = false;
  uint32_t depthFunction;
  uint32_t cullFace;
  bool wireframe = false;
  bool visible = true;
  bool castsShadow = true;
};
} // namespace MOPRA

#endif
