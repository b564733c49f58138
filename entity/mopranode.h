#ifndef MOPRA_ENTITY_MOPRANODE_H
#define MOPRA_ENTITY_MOPRANODE_H

#include <cstdint>
#include <string>

#include "entity/mopraanimable.h"
#include "foundation/grpmatrix.h"
#include "foundation/grpvector.h"
#include "foundation/kfbxinherit.h"
#include "foundation/kprefetch.h"
#include "foundation/kvector.h"

namespace MOPRA
{
// A transform node of the entity layer: position, Euler rotation (degrees)
// and scale, a parent, and the matrices built from them. Local = T x R x S
// with R = Rz x Ry x Rx, or for FBX models Pre x Euler(order) x Post^-1;
// setters only mark what changed, UpdateLocalMatrix rebuilds the partial
// products whose inputs changed. The world matrix is walked up the parent
// chain on every UpdateWorldMatrix, each node taking its parent's by its
// inherit type (the plain product unless an FBX model says otherwise); a
// round over many nodes makes each once.
//
// Nodes made by Create belong to the process-wide node registry, which
// frees them only in DeleteAll.
class alignas(64) NODE : public ANIMATION::ANIMABLE
{
public:
  NODE();
  NODE(const NODE&) = delete;
  NODE& operator=(const NODE&) = delete;
  ~NODE() override = default;

  // A new registered node named "Node " and the registry's size before it.
  static NODE* Create();
  // Deletes every registered node and empties the registry (application end).
  static void DeleteAll();
  // Removes the node from the registry and deletes it.
  static void Delete(NODE* node);
  // Delete for each node of the list, in one pass over the registry; a node
  // listed twice is deleted once. The list is left empty.
  static void DeleteEach(KVECTOR<NODE*>& nodes);
  // Deletes the nodes registered after the first count (those a load
  // refused its memory made).
  static void DeleteFrom(uint32_t count);
  static uint32_t GetRegisteredCount() { return registry.size; }

  //--- transform setters: nothing is computed here
  void Move(float dx, float dy, float dz);
  void Rotate(float dx, float dy, float dz);
  void Scale(float fx, float fy, float fz);
  void SetPosition(float x, float y, float z);
  void SetPositionVector(const GRPVECTOR& v);
  void SetPositionFloats(const float* xyz);
  void SetRotation(float x, float y, float z);
  void SetRotationVector(const GRPVECTOR& v);
  void SetRotationFloats(const float* xyz);
  void SetScale(float s);
  void SetScaleXYZ(float x, float y, float z);
  void SetScaleFloats(const float* xyz);
  void ResetTransform();
  // Position, rotation, scale, the FBX rotation order, pre- and
  // post-rotation and inherit type, and (unless it is this node) the name.
  void CopyTransform(const NODE* other);
  // FBX Euler order of the rotation (KFBXROTATIONORDER).
  void SetRotationOrder(int32_t order);
  int32_t GetRotationOrder() const { return rotationOrder; }
  // FBX pre- and post-rotation (degrees, XYZ): R = Pre x R x Post^-1.
  void SetPrePostRotation(const float* pre, const float* post);
  // FBX inherit type (KFBXINHERIT); RSrs, the plain product, by default.
  void SetInheritType(uint32_t type) { inheritType = type; }
  uint32_t GetInheritType() const { return inheritType; }
  // T x R x S of the nine values into the geometric matrix.
  void SetGeometricTransform(float tx, float ty, float tz, float rx, float ry, float rz, float sx, float sy,
                             float sz);

  // Null detaches. A parent that is this node or one of its descendants
  // would make a cycle: refused with one log line (false).
  bool SetParent(NODE* parent);
  NODE* GetParent() const { return parent; }
  int32_t GetReferenceCount() const { return referenceCount; }

  const std::string& GetName() const { return name; }
  void SetName(const std::string& text) { name = text; }
  int32_t GetKind() const { return kind; }
  void SetKind(int32_t value) { kind = value; }
  float GetVisibility() const { return visibility; }
  void SetVisibility(float value) { visibility = value; }

  const GRPVECTOR& GetPosition() const { return position; }
  const GRPVECTOR& GetRotation() const { return rotation; }
  const GRPVECTOR& GetScale() const { return scale; }
  GRPMATRIX& GetLocalMatrix() { return localMatrix; }
  GRPMATRIX& GetRotationMatrix() { return rotationMatrix; }
  GRPMATRIX& GetGeometricMatrix() { return geometricMatrix; }
  // The world matrix with a parent, else the local matrix; no update.
  GRPMATRIX& GetWorldMatrix() { return parent ? worldMatrix : localMatrix; }

  //--- updates and queries
  // True when a change was pending and the local matrix was rebuilt.
  bool UpdateLocalMatrix();
  // Rebuilds the world matrices from the top of the chain down to this node.
  void UpdateWorldMatrix();
  // A number for one round of world matrices over many nodes (a frame).
  static uint32_t BeginWorldPass();
  // As UpdateWorldMatrix, but a node whose world matrix was made in this
  // round already is not made again (nor are its parents): over the round
  // each node's is made once, after its parent's.
  void UpdateWorldMatrix(uint32_t pass);
  bool IsWorldMadeIn(uint32_t pass) const { return worldPass == pass; }
  // False when no node below this one has its world matrix made in the
  // round: a node made in a round has its parents made in it too, up to the
  // top of its chain (which is made only when visited itself).
  bool MayHaveMadeBelow(uint32_t pass) const { return referenceCount && (worldPass == pass || !parent); }
  // A frame's local and world matrices of a list in the round, in one visit
  // of each node from the first, up to the first node whose parent is
  // neither made in the round nor the given one (made already); that node's
  // index. Null entries are passed over.
  static uint32_t UpdateParentsFirst(KVECTOR<NODE*>& nodes, uint32_t pass, const NODE* made = nullptr)
  {
    return UpdateParentsFirst(nodes, pass, made, [](const NODE*) {});
  }
  // The same, madeNow(node) called after each node is made.
  template <class MADE>
  static uint32_t UpdateParentsFirst(KVECTOR<NODE*>& nodes, uint32_t pass, const NODE* made, MADE madeNow);
  // The local matrices, then the world ones in the round, of the list's
  // nodes from the index on.
  static void UpdateLocalMatrices(KVECTOR<NODE*>& nodes, uint32_t from);
  static void UpdateWorldMatrices(KVECTOR<NODE*>& nodes, uint32_t from, uint32_t pass);
  // Asks ahead for the lines a frame reads of the node.
  void PrefetchFrame() const { KPREFETCH::Range(this, FRAME_BYTES); }
  // How far ahead in a list a frame asks for a node.
  static const uint32_t FRAME_AHEAD = 4;
  GRPVECTOR GetWorldPosition();
  // Pitch and heading (degrees) of the world matrix's z axis; no update.
  GRPVECTOR GetForwardAngles();
  // Pitch and heading (degrees) from the world position to the point.
  GRPVECTOR GetAnglesTo(GRPVECTOR point);
  void TurnTowards(GRPVECTOR point, float step, bool ease);
  void TurnTowardsNode(NODE* target, float step, bool ease);

  // Channel 1 position, 2 rotation, 3 scale, 4 visibility; others nothing.
  void ApplyAnimation(ANIMATION::CHANNEL* channel) override;

private:
  // True when the node is this one or hangs below it.
  bool IsSelfOrAbove(const NODE* node) const;

  static KVECTOR<NODE*> registry;

  // What a frame reads of each node, together: three cache lines, the
  // class starting on one.
  static const size_t FRAME_BYTES = 3 * 64;
  NODE* parent = nullptr;
  // The round of world matrices this node's was last made in.
  uint32_t worldPass = 0;
  uint32_t inheritType = KFBXINHERIT::RSRS;
  bool scaleChanged = true;
  bool positionChanged = true;
  bool rotationChanged = true;
  bool prePost = false;
  GRPVECTOR scale;
  GRPMATRIX localMatrix;
  GRPMATRIX worldMatrix;

  int32_t referenceCount = 0;
  float visibility = 1.0f;
  std::string name;
  int32_t kind = 0;
  int32_t rotationOrder = 0;
  GRPVECTOR position;
  GRPVECTOR rotation;
  GRPMATRIX rotationX;
  GRPMATRIX rotationY;
  GRPMATRIX rotationZ;
  GRPMATRIX rotationZY;
  GRPMATRIX translationRotation;
  GRPMATRIX scaleMatrix;
  GRPMATRIX rotationMatrix;
  GRPMATRIX translationMatrix;
  GRPMATRIX geometricMatrix;
  GRPMATRIX preRotation;
  GRPMATRIX postRotationInverse;
};

template <class MADE>
uint32_t NODE::UpdateParentsFirst(KVECTOR<NODE*>& nodes, uint32_t pass, const NODE* made, MADE madeNow)
{
  uint32_t i = 0;
  for (; i < nodes.size; i++)
  {
    NODE* node = nodes.data[i];
    if (i + FRAME_AHEAD < nodes.size && nodes.data[i + FRAME_AHEAD])
      nodes.data[i + FRAME_AHEAD]->PrefetchFrame();
    if (!node)
      continue;
    // A parent listed further on would be made before its local matrix.
    if (node->parent && node->parent != made && node->parent->worldPass != pass)
      break;
    node->UpdateLocalMatrix();
    node->UpdateWorldMatrix(pass);
    madeNow(node);
  }
  return i;
}
} // namespace MOPRA

#endif
