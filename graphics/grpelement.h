#ifndef MOPRA_GRAPHICS_GRPELEMENT_H
#define MOPRA_GRAPHICS_GRPELEMENT_H

#include <cstdint>

#include "foundation/grpbb.h"
#include "foundation/grpcolor.h"
#include "foundation/grpmatrix.h"
#include "foundation/kcomparator.h"
#include "foundation/kvector.h"
#include "graphics/grpattacheable.h"
#include "graphics/grpdrawentry.h"
#include "graphics/grpdrawable.h"

class GRPMESH;
class GRPMESHDEFORMER;
class GRPNODE;

const int GRPELEMENT_SUBJECT_TYPE = 8;
// Sent by an element whose observer part should be dropped by another.
const int GRPSUBJECT_EVENT_ELEMENTRELEASED = 6;

// One drawable mesh instance of the classic scene graph: a mesh placed by a
// node and drawn with a program chosen from the classic library by the
// node's material, the element's deformers and the light quality.
//
// Meshes upload to GL buffers on their first draw. The upload keeps the
// client-side arrays, so baking, merging, own copies and bounding boxes keep
// working after a draw, except for a mesh freed at its upload (a text's,
// see GRPMESH::SetFreedAtUpload), whose buffers are then its only copy.
//
// Going away. A deleted element sends event 2 (GRPSUBJECT_EVENT_DELETED) to
// its observers while it is still whole, then drops them. Whoever keeps an
// element in a list without owning it (a pass's draw list, a scene, an
// object) observes it and removes it on that event. Every live element is
// also in a process-wide registry, guarded by a mutex because the loader
// thread makes and deletes elements while the main thread draws:
// IsRegistered tells whether an element pointer is still alive.
class GRPELEMENT : public GRPATTACHEABLE, public GRPDRAWABLE
{
public:
  class COMPARATOR : public KCOMPARATOR<GRPDRAWABLE*>
  {
  public:
    // 1 when the new drawable goes before the listed one, else -1; never 0.
    int Compare(GRPDRAWABLE* const& newItem, GRPDRAWABLE* const& listed) override;
  };

  // A new element with a 2 x 2 plane mesh through the origin (see
  // GRPMESH::SetPlane), both made by the graphics factory; null when the
  // element cannot be made.
  static GRPELEMENT* CreatePlane(int32_t type, bool backSide);
  // A new element, or null when refused: the constructor registers the
  // element and may throw.
  static GRPELEMENT* Make();

  GRPELEMENT();
  ~GRPELEMENT() override;

  // ---- mesh
  virtual bool SetMesh(GRPMESH* value);
  virtual GRPMESH* GetMesh() { return mesh; }
  // The first of the draw list entries of this element (see GRPDRAWENTRY).
  GRPDRAWENTRY** GetDrawEntries() { return &drawEntries; }
  bool SetMeshBorrowed(GRPMESH* value);
  void SetMeshShared(bool value) { meshShared = value; }
  bool IsMeshShared() const { return meshShared; }
  // Shares the other's mesh (its owner's when the other shares it too):
  // false, this element as it was, for no other or when memory is refused.
  bool ShareMesh(GRPELEMENT* other);
  // The element whose mesh this one shares; itself when it owns its mesh
  // or shares one no watched element owns.
  GRPELEMENT* MeshOwner();
  bool MakeMeshOwn();
  bool BuildMesh();
  bool IsUploaded() const;
  // Uploads the mesh of a drawable element now rather than at its first
  // draw; true when it is in GL's buffers.
  bool Upload();
  // Asks ahead for the lines a pass's add reads.
  void PrefetchForPass() const;
  // The same for its mesh (which reads the element's line).
  void PrefetchMesh() const;

  // ---- node
  GRPNODE* SetNode(GRPNODE* value);
  GRPNODE* GetNode() const { return node; }
  // A draw list has sorted by this element's node: a new one is reported.
  void MarkDrawSorted() { drawSorted = true; }

  // ---- deformers
  // The skin (GRPSKIN) is observed: its going away clears it here.
  void SetSkin(GRPMESHDEFORMER* value);
  GRPMESHDEFORMER* GetSkin() const { return skin; }
  void SetMorphDeformer(GRPMESHDEFORMER* value);
  GRPMESHDEFORMER* GetMorphDeformer() const { return morphDeformer; }
  KVECTOR<GRPMESHDEFORMER*>* GetDeformers() { return &deformers; }

  // ---- program and order
  void SetPriority(int32_t value);
  GRPSHADERPROGRAM* GetProgram() override { return program; }
  void SetProgram(GRPSHADERPROGRAM* value) override;
  // The program the rules choose (null without node); not stored.
  virtual GRPSHADERPROGRAM* SelectProgram();
  virtual bool IsElement() const { return true; }

  // ---- flags
  void SetRenderMode(uint32_t value) { renderMode = value; }
  uint32_t GetRenderMode() const { return renderMode; }
  void SetVisibility(float value) { visibility = value; }
  float GetVisibility() const { return visibility; }
  void SetVisible(bool value) { visibility = value ? 1.0f : 0.0f; }
  bool IsVisible() const;
  void SetTransparent(bool value) { transparent = value; }
  void SetTransparencyMode(int32_t value);
  int32_t GetTransparencyMode() const { return transparencyMode; }
  bool IsTransparent() const;
  void SetReflective(bool value) { reflective = value; }
  bool IsReflective() const { return reflective; }
  void SetCastsShadows(bool value) { castsShadows = value; }
  bool CastsShadows() const { return castsShadows; }
  void SetShadowProgram(bool value) { shadowProgram = value; }
  bool HasShadowProgram() const { return shadowProgram; }
  // A shadow pass's receiving program; the program it replaces is kept.
  void GiveShadowProgram(GRPSHADERPROGRAM* receiving);
  // The program kept, when the element still draws with the one given.
  void GiveBackShadowProgram();
  bool IsLit() const { return lit; }
  void SetExcludedFromPasses(bool value) { excludedFromPasses = value; }
  bool IsExcludedFromPasses() const { return excludedFromPasses; }
  void SetColor(const GRPCOLOR& value) { color = value; }
  GRPCOLOR* GetColor() { return &color; }

  // ---- bounds and matrices
  GRPBB* GetBoundingBox() { return &boundingBox; }
  void UpdateBoundingBox();
  GRPMATRIX* GetModelMatrix() { return &modelMatrix; }
  GRPMATRIX* GetModelViewMatrix() { return &modelViewMatrix; }
  GRPMATRIX* GetModelViewProjectionMatrix() { return &modelViewProjectionMatrix; }
  GRPMATRIX* GetTextureMatrix() { return &textureMatrix; }
  void ComputeMatrices(const GRPMATRIX* view, const GRPMATRIX* viewProjection,
                       const GRPMATRIX* projection) override;
  virtual void SetMatrixUniforms(const GRPMATRIX* view, const GRPMATRIX* viewProjection,
                                 const GRPMATRIX* projection, GRPSHADERPROGRAM* target);

  // ---- drawing (the GL context must be current)
  bool Draw(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection) override;
  bool DrawPass(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection,
                GRPSHADERPROGRAM* overrideProgram) override;
  // Each deformer updates and sets its uniforms for the given program, in
  // list order; nothing without a program.
  bool SetDeformerUniforms(GRPSHADERPROGRAM* target);

  // ---- geometry edits
  bool BakeTransform();
  bool BakeTranslation(bool translationOnly);
  // True when BakeTranslation(true) would first copy a shared mesh.
  bool BakeCopiesMesh() const;
  // For a caller that copies such a mesh into arrays of its own and moves
  // it there: the node's position, the node reset as that bake resets it;
  // the mesh stays shared and as it was.
  GRPVECTOR TakeTranslation();
  bool Merge(GRPELEMENT* other);
  bool MergeMesh(GRPMESH* other);

  using GRPSUBJECT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

  // ---- registry of live elements
  static bool IsRegistered(const GRPELEMENT* element);
  static uint32_t GetRegisteredCount();

private:
  bool IsDrawable() const;
  // Drawable, with its own program unless that failed to link.
  bool IsDrawnWithOwnProgram() const;
  void LeaveObservers();
  void LeaveSubjects();
  // Links this element and the owner of the mesh it is about to share
  // both ways; false, no link made, when memory is refused.
  bool LinkToOwner(GRPELEMENT* owner);
  // A sharer no longer linked to the mesh's owner: a copy of the mesh, or
  // none.
  void DropSharedMesh();
  // An element that shares this one's mesh, or null: the observers are
  // looked at from the slot down, then from the end down to it; from
  // becomes the slot of the one found.
  GRPELEMENT* FindSharer(uint32_t& from);
  // Gives up an owned mesh before another is taken: handed to a sharer, or
  // deleted when nobody shares it.
  void LetGoOfMesh();
  // Gives the mesh to an element sharing it, the others sharing it from
  // that one; false when none shares it.
  bool HandOnMesh();
  // Before another mesh is taken: a sharer stops sharing, an owner lets go.
  void LeaveMesh();
  // Another mesh (or none): a draw list that sorted by this one is told.
  void MeshChanged();
  // Ends the sharing of a sharer: it leaves the owner, both ways.
  void StopSharing();
  // Undoes every subscription between this element and the other.
  void Part(GRPELEMENT* other);
  void BindMaterial(GRPSHADERPROGRAM* overrideProgram);
  bool DrawMesh();
  // The mesh in GL's buffers, uploaded now when it is not yet.
  bool HasUploadedMesh();
  bool UploadMesh();
  void SetAttributePointers(bool withTexture, bool withBones);
  static void Register(GRPELEMENT* element);
  static void Unregister(GRPELEMENT* element);
  uint32_t registryPlace = UINT32_MAX; // in the registry of live elements
  // The chain of this element's draw list entries, changed by the lists
  // only; next to what the element's end reads first.
  GRPDRAWENTRY* drawEntries = nullptr;

  // What a pass's add and draw read first, on one line.
  GRPMESH* mesh = nullptr;
  GRPNODE* node = nullptr;
  GRPSHADERPROGRAM* program = nullptr;
  bool drawSorted = false;
  bool excludedFromPasses = false;
  GRPBB boundingBox;
  GRPMATRIX modelMatrix;
  GRPMATRIX modelViewMatrix;
  GRPMATRIX modelViewProjectionMatrix;
  GRPMATRIX textureMatrix;
  float visibility = 1.0f;
  bool transparent = false;
  int32_t transparencyMode = 2;
  bool reflective = false;
  bool castsShadows = true;
  bool shadowProgram = true;
  // The receiving program a shadow pass gave, and the one it replaced.
  GRPSHADERPROGRAM* shadowProgramGiven = nullptr;
  GRPSHADERPROGRAM* programBeforeShadow = nullptr;
  bool lit = true;
  bool meshShared = false;
  GRPMESHDEFORMER* morphDeformer = nullptr;
  GRPMESHDEFORMER* skin = nullptr;
  // The subject the skin tells of its end through, kept while observed.
  GRPSUBJECT* skinSubject = nullptr;
  KVECTOR<GRPMESHDEFORMER*> deformers;
  uint32_t renderMode = 4; // GL_TRIANGLES
  GRPCOLOR color;
};

#endif
