#ifndef MOPRA_GRAPHICS_GRPNODE_H
#define MOPRA_GRAPHICS_GRPNODE_H

#include <cstdint>
#include <memory>

#include "foundation/grpmatrix.h"
#include "foundation/grpvector.h"
#include "foundation/kvector.h"
#include "graphics/grpanimatable.h"
#include "graphics/grpattacheable.h"
#include "graphics/grpmaterialattributes.h"
#include "graphics/grpmaterialwatch.h"
#include "graphics/grpuserdatacontainer.h"

class GRPMATERIAL;

const int GRPNODE_SUBJECT_TYPE = 19;

// Transform modes: plain and FBX give the same matrices; frozen keeps them.
enum GRPNODE_TRANSFORMMODE : int32_t
{
  GRPNODE_TRANSFORMMODE_PLAIN = 0,
  GRPNODE_TRANSFORMMODE_FBX = 1,
  GRPNODE_TRANSFORMMODE_FROZEN = 2,
};

// Transform node of the classic scene graph.
//   local = T x R x S, R = [Pre x] Euler(rotation order) [x Post^-1]
//   world = parent world x local; an FBX-mode node under an FBX-mode parent
//   takes it by its inherit type (KFBXINHERIT)
// The geometric transform G = Tg x Rg x Sg is kept apart: an element's model
// matrix is world x G, so children do not inherit it.
// A node never owns its material, parent, children or forwarded animatables;
// it watches its parent and its material.
class GRPNODE : public GRPANIMATABLE, public GRPATTACHEABLE
{
public:
  GRPNODE();
  ~GRPNODE() override;

  virtual bool AcceptsChildren() const { return true; }
  virtual bool CanAttach(const GRPATTACHEABLE* child) const { return child != this; }

  // ---- transform setters (mark the part and the node dirty)
  void SetPosition(float x, float y, float z);
  void SetRotation(float x, float y, float z);
  void SetScale(float x, float y, float z);
  void SetUniformScale(float s) { SetScale(s, s, s); }
  void SetGeometricTranslation(float x, float y, float z);
  void SetGeometricRotation(float x, float y, float z) { SetPartVector(&PARTS::geometricRotation, x, y, z); }
  void SetGeometricScaling(float x, float y, float z) { SetPartVector(&PARTS::geometricScaling, x, y, z); }
  void SetUniformGeometricScaling(float s) { SetGeometricScaling(s, s, s); }
  void SetPreRotation(float x, float y, float z) { SetPartVector(&PARTS::preRotation, x, y, z); }
  // FBX Euler order of the rotation (KFBXROTATIONORDER; 0 XYZ).
  void SetRotationOrder(int32_t value);
  int32_t GetRotationOrder() const { return rotationOrder; }
  void SetPostRotation(float x, float y, float z) { SetPartVector(&PARTS::postRotation, x, y, z); }
  // A translation between the rotation and the scale (FBX transform mode),
  // taking part once marked.
  void SetScalingOffset(float x, float y, float z) { SetPartVector(&PARTS::scalingOffset, x, y, z); }
  void SetHasScalingOffset(bool value) { hasScalingOffset = value; }
  GRPVECTOR* GetScalingOffset() { return &Parts().scalingOffset; }
  // The rotation offset and pivot and the scaling pivot (FBX transform mode),
  // taking part once marked.
  void SetRotationOffset(float x, float y, float z) { SetPartVector(&PARTS::rotationOffset, x, y, z); }
  void SetRotationPivot(float x, float y, float z) { SetPartVector(&PARTS::rotationPivot, x, y, z); }
  void SetScalingPivot(float x, float y, float z) { SetPartVector(&PARTS::scalingPivot, x, y, z); }
  void SetHasPivots(bool value) { hasPivots = value; }
  // FBX inherit type: 0 RrSs, 1 RSrs (the plain product, the default), 2
  // Rrs.
  void SetInheritType(uint32_t value) { inheritType = value; }
  uint32_t GetInheritType() const { return inheritType; }
  void SetTextureTranslation(float x, float y, float z) { textureTranslation = GRPVECTOR(x, y, z); }
  void SetTextureRotation(float x, float y, float z) { textureRotation = GRPVECTOR(x, y, z); }
  void SetTextureScale(float x, float y, float z) { textureScale = GRPVECTOR(x, y, z); }
  void SetUniformTextureScale(float s) { SetTextureScale(s, s, s); }
  void MarkDirty() { dirty = true; }
  bool IsDirty() const { return dirty; }

  // ---- getters (addresses of the fields)
  GRPVECTOR* GetPosition() { return &position; }
  GRPVECTOR* GetRotation() { return &rotation; }
  GRPVECTOR* GetScale() { return &scale; }
  GRPVECTOR* GetPreRotation() { return &Parts().preRotation; }
  GRPVECTOR* GetPostRotation() { return &Parts().postRotation; }
  GRPVECTOR* GetGeometricTranslation() { return &Parts().geometricTranslation; }
  GRPVECTOR* GetGeometricRotation() { return &Parts().geometricRotation; }
  GRPVECTOR* GetGeometricScaling() { return &Parts().geometricScaling; }
  GRPVECTOR* GetTextureTranslation() { return &textureTranslation; }
  GRPVECTOR* GetTextureRotation() { return &textureRotation; }
  GRPVECTOR* GetTextureScale() { return &textureScale; }
  GRPVECTOR GetEmitterOffset() const { return emitterOffset; }
  GRPMATRIX* GetGeometricMatrix() { return &geometricMatrix; }
  GRPMATRIX* GetLocalMatrix() { return &localMatrix; }
  GRPMATRIX GetLocalMatrixCopy() const { return localMatrix; }
  GRPMATRIX* GetRotationMatrix() { return &rotationMatrix; }
  // The world matrix with a parent, else the local matrix; never rebuilds.
  GRPMATRIX* GetWorldMatrix() { return parent ? &worldMatrix : &localMatrix; }
  GRPVECTOR GetWorldPosition();
  GRPVECTOR TransformPoint(const GRPVECTOR& point);
  // The node's user data, made when it keeps none.
  GRPUSERDATACONTAINER* GetUserData();
  uint32_t GetUserDataCount() const { return userData ? userData->GetCount() : 0; }
  // The value of the key in the node's user data, or null.
  GRPSTRING* FindUserValue(const char16_t* key) const { return userData ? userData->Get(key) : nullptr; }
  GRPMATERIAL* GetMaterial() const { return material.Get(); }
  // Asks ahead for the lines a pass's add reads.
  void PrefetchForPass() const;
  // The node's own record, made (with the defaults) when it keeps none.
  GRPMATERIALATTRIBUTES* GetAttributes();
  // The node's own record, or the defaults when it keeps none.
  const GRPMATERIALATTRIBUTES& ReadAttributes() const;
  bool HasOwnAttributes() const { return attributes != nullptr; }

  // ---- hierarchy, material, visibility
  // False, the node where it hung, for null, a refused child or refused
  // memory.
  bool SetParent(GRPNODE* node);
  // The same, but refused memory is std::bad_alloc: for work that fails as
  // a whole.
  bool SetParentOrThrow(GRPNODE* node);
  // Watched while shown: a material that goes leaves the node with none.
  // Refused memory for the node's attributes is std::bad_alloc with the
  // node as it was.
  void SetMaterial(GRPMATERIAL* value);
  // A draw list has sorted by this node's material: a new one is reported.
  void MarkDrawSorted() { material.MarkDrawSorted(); }
  void SetAttributes(const GRPMATERIALATTRIBUTES& value);
  void SetVisible(bool value) { visibility = value ? 1.0 : 0.0; }
  void SetVisibility(double value) { visibility = value; }
  double GetVisibility() const { return visibility; }
  bool IsVisible() const;
  void SetInheritsVisibility(bool value) { inheritsVisibility = value; }

  // ---- matrices
  // Rebuilds the dirty parts of the local matrix; advances the texture
  // animation time, once a frame while a frame is open on this thread.
  void Update();
  // Opens a frame on this thread unless one is open (a scene's frame): until
  // it is closed each node advances at its first update only, whatever
  // lists it is on and however many passes update it. Returns what to close
  // with.
  static uint32_t OpenFrame();
  static void CloseFrame(uint32_t outer);
  // A frame open for its scope.
  class FRAME
  {
  public:
    FRAME() : outer(OpenFrame()) {}
    ~FRAME() { CloseFrame(outer); }
    FRAME(const FRAME&) = delete;
    FRAME& operator=(const FRAME&) = delete;

  private:
    uint32_t outer;
  };
  // Rebuilds G and the pre/post rotation matrices (FBX mode only).
  void UpdateGeometricTransform();
  // Rebuilds the world matrices from the root down to this node.
  void UpdateWorldMatrix();
  // A number for one round of world matrices over many nodes (a frame).
  static uint32_t BeginWorldPass();
  // As UpdateWorldMatrix, but a node whose world matrix was made in this
  // round already is not made again (nor are its parents): over the round
  // each node's is made once, after its parent's.
  void UpdateWorldMatrix(uint32_t pass);
  // Step 4 of Update without the dirty flag, mode or counters.
  void RebuildLocalMatrix();
  // Steps 3-4 of UpdateGeometricTransform without its resets and mode test.
  void BuildGeometricTransform();
  void CopyFrom(GRPNODE* other);

  // ---- FBX and texture animation fields
  void SetTransformMode(int32_t mode) { transformMode = mode; }
  int32_t GetTransformMode() const { return transformMode; }
  void SetHasPreRotation(bool value) { hasPreRotation = value; }
  void SetHasPostRotation(bool value) { hasPostRotation = value; }
  bool HasPreRotation() const { return hasPreRotation; }
  bool HasPostRotation() const { return hasPostRotation; }
  void SetHasGeometricTranslation(bool value) { hasGeometricTranslation = value; }
  void SetHasGeometricRotation(bool value) { hasGeometricRotation = value; }
  void SetHasGeometricScaling(bool value) { hasGeometricScaling = value; }
  bool IsGeometricInUse() const { return geometricInUse; }
  void SetHasTextureTransform(bool value) { hasTextureTransform = value; }
  bool HasTextureTransform() const { return hasTextureTransform; }
  float GetTextureAnimationTime() const { return textureAnimationTime; }
  void SetTextureAnimationTime(float value) { textureAnimationTime = value; }
  void SetTextureAnimationStep(float value) { textureAnimationStep = value; }
  int32_t GetTextureAnimationLoops() const { return textureAnimationLoops; }
  void SetTextureAnimationLoops(int32_t value) { textureAnimationLoops = value; }
  double GetUserValue() const { return userValue; }
  void SetUserValue(double value) { userValue = value; }
  KVECTOR<GRPANIMATABLE*>* GetForwardedAnimatables() { return &forwarded; }

  bool SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component, double value,
                        double base) override;
  using GRPSUBJECT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

private:
  friend class GRPATTACHEABLE;

  // What only FBX-mode transforms use: the pre/post rotations, pivots,
  // offsets and the geometric transform's parts. A node keeps none until
  // one of them is set to other than its default.
  struct PARTS
  {
    PARTS();
    GRPMATRIX preRotationMatrix;
    GRPMATRIX postRotationMatrix;
    GRPVECTOR preRotation;
    GRPVECTOR postRotation;
    GRPVECTOR scalingOffset;
    GRPVECTOR rotationOffset;
    GRPVECTOR rotationPivot;
    GRPVECTOR scalingPivot;
    GRPVECTOR geometricTranslation;
    GRPVECTOR geometricRotation;
    GRPVECTOR geometricScaling;
  };
  // The node's parts, or the defaults when it keeps none.
  const PARTS& ReadParts() const;
  // The node's parts, made when it keeps none.
  PARTS& Parts();
  // A default value (+0, +0, +0) is not worth making the parts for.
  void SetPartVector(GRPVECTOR PARTS::*field, float x, float y, float z);
  void CopyPartsFrom(const GRPNODE& other);

  bool SetComponent(GRPVECTOR& target, unsigned component, float value);
  void RebuildParts(bool alwaysTR);
  // The local matrix with the pivots and offsets around the rotation and
  // the scale.
  void BuildPivotedMatrix();
  // The world matrix from the parent's, which is up to date.
  void ComposeWorldMatrix();

  float textureAnimationTime = 0.0f;
  float textureAnimationStep = 1.0f;
  int32_t textureAnimationLoops = 1;
  int32_t transformMode = GRPNODE_TRANSFORMMODE_PLAIN;
  double userValue = 0.0;
  bool geometricInUse = false;
  bool hasGeometricTranslation = false;
  bool hasGeometricScaling = false;
  bool hasGeometricRotation = false;
  bool hasPreRotation = false;
  bool hasPostRotation = false;
  bool hasScalingOffset = false;
  bool hasPivots = false;
  uint32_t inheritType = 1;
  int32_t rotationOrder = 0;
  bool hasTextureTransform = false;
  // The round its world matrix was last made in.
  uint32_t worldPass = 0;
  // The frame its texture animation time last advanced in.
  uint32_t steppedFrame = 0;
  double visibility = 1.0;
  bool inheritsVisibility = true;
  GRPMATERIALWATCH material;
  // Beside the material, which a scene's add reads when it marks the node.
  bool dirty = true;
  std::unique_ptr<GRPMATERIALATTRIBUTES> attributes;
  GRPMATRIX translationMatrix;
  GRPMATRIX scaleMatrix;
  GRPMATRIX rotationMatrix;
  GRPMATRIX geometricMatrix;
  GRPMATRIX localMatrix;
  GRPMATRIX worldMatrix;
  std::unique_ptr<PARTS> parts;
  bool positionDirty = true;
  bool rotationDirty = true;
  bool scaleDirty = true;
  KVECTOR<GRPANIMATABLE*> forwarded;
  GRPVECTOR textureTranslation;
  GRPVECTOR textureRotation;
  GRPVECTOR textureScale;
  std::unique_ptr<GRPUSERDATACONTAINER> userData;
  GRPVECTOR position;
  GRPVECTOR rotation;
  GRPVECTOR scale;
  GRPMATRIX trMatrix;
  GRPVECTOR emitterOffset;
};

#endif
