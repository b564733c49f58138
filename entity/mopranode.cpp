/*
 * Keeps a tree of transform nodes and turns their position, Euler angles and scale into matrices.
 * Setters store values and raise a changed flag; UpdateLocalMatrix turns pending flags into a
 * local matrix, and UpdateWorldMatrix combines local matrices down the parent chain, so locals are
 * rebuilt before worlds. A round number stored in the nodes lets calls of one frame share
 * ancestors already made. The aiming functions derive pitch and heading from a refreshed world
 * position, and TurnTowards feeds the difference back through Rotate.
 */
#include "entity/mopranode.h"

#include <cmath>
#include <memory> // unique_ptr
#include <vector>

#include "entity/mopraanimationchannel.h"
#include "foundation/kfbxrotationorder.h"
#include "foundation/klogsink.h"
#include "foundation/kworldround.h"

namespace MOPRA
{
KVECTOR<NODE*> NODE::registry;

namespace
{
const float RADTODEG = 57.29578f;
const float NEAR_ZERO = 0.0001f;

// Takes off whole turns until the angle lies in -180 to 180, both ends kept: 340 becomes -20.
float WrapDegrees(float angle)
{
  while (angle > 180.0f)
    angle -= 360.0f;
  while (angle < -180.0f)
    angle += 360.0f;
  return angle;
}

// Pitch and heading of a unit direction.
GRPVECTOR AnglesOf(float x, float y, float z, bool clampSine)
{
  // Positive pitch points down: the direction (0, -1, 0) gives a sine of 1 and a pitch of 90.
  // Heading runs from +z towards +x, so (1, 0, 0) gives 90.
  float sine = -y;
  if (clampSine)
    sine = sine < -1.0f ? -1.0f : (sine > 1.0f ? 1.0f : sine);
  return GRPVECTOR(asinf(sine) * RADTODEG, atan2f(x, z) * RADTODEG, 0.0f);
}
} // namespace

NODE::NODE() : scale(1.0f, 1.0f, 1.0f), localMatrix(1), geometricMatrix(1)
{
  worldMatrix.SetIdentity();
}

NODE* NODE::Create()
{
  // Refused its name or entry (std::bad_alloc), the node goes.
  std::unique_ptr<NODE> node(new NODE());
  // The size is read before Add, so the first node is "Node 0". After a deletion the same number
  // can come up again.
  node->name = "Node " + std::to_string(registry.size);
  registry.Add(node.get());
  return node.release();
}

void NODE::DeleteAll()
{
  for (uint32_t i = 0; i < registry.size; i++)
    delete registry.data[i];
  registry.Resize(0);
}

void NODE::Delete(NODE* node)
{
  registry.Delete(node);
  delete node;
}

void NODE::DeleteEach(KVECTOR<NODE*>& nodes)
{
  registry.DeleteEach(nodes);
  nodes.DeleteContents();
}

void NODE::DeleteFrom(uint32_t count)
{
  while (registry.size > count)
  {
    // Works from the back: with 13 registered and a count of 10, entries 12, 11 and 10 go.
    NODE* node = registry.data[registry.size - 1];
    registry.DeleteIndex(registry.size - 1);
    delete node;
  }
}

//--- transform setters

void NODE::Move(float dx, float dy, float dz)
{
  // The offset is in the parent's space: translation is the leftmost factor of the local matrix,
  // so this node's own rotation does not turn it.
  position.x += dx;
  position.y += dy;
  position.z += dz;
  positionChanged = true;
}

void NODE::Rotate(float dx, float dy, float dz)
{
  rotation.x += dx;
  rotation.y += dy;
  rotation.z += dz;
  rotationChanged = true;
}

void NODE::Scale(float fx, float fy, float fz)
{
  scale.x *= fx;
  scale.y *= fy;
  scale.z *= fz;
  scaleChanged = true;
}

void NODE::SetPosition(float x, float y, float z)
{
  position.x = x;
  position.y = y;
  position.z = z;
  positionChanged = true;
}

void NODE::SetPositionVector(const GRPVECTOR& v)
{
  position.Set(v);
  positionChanged = true;
}

void NODE::SetPositionFloats(const float* xyz)
{
  SetPosition(xyz[0], xyz[1], xyz[2]);
}

void NODE::SetRotation(float x, float y, float z)
{
  rotation.x = x;
  rotation.y = y;
  rotation.z = z;
  rotationChanged = true;
}

void NODE::SetRotationVector(const GRPVECTOR& v)
{
  rotation.Set(v);
  rotationChanged = true;
}

void NODE::SetRotationFloats(const float* xyz)
{
  SetRotation(xyz[0], xyz[1], xyz[2]);
}

void NODE::SetScale(float s)
{
  SetScaleXYZ(s, s, s);
}

void NODE::SetScaleXYZ(float x, float y, float z)
{
  scale.x = x;
  scale.y = y;
  scale.z = z;
  scaleChanged = true;
}

void NODE::SetScaleFloats(const float* xyz)
{
  SetScaleXYZ(xyz[0], xyz[1], xyz[2]);
}

void NODE::ResetTransform()
{
  SetPosition(0.0f, 0.0f, 0.0f);
  SetRotation(0.0f, 0.0f, 0.0f);
  SetScaleXYZ(1.0f, 1.0f, 1.0f);
  // The matrices are cleared at once for readers that come before the next update; the flags
  // raised by the setters still cause a rebuild. Rotation order, pre- and post-rotation and
  // geometric matrix keep their values.
  translationMatrix.SetIdentity();
  rotationMatrix.SetIdentity();
  scaleMatrix.SetIdentity();
  localMatrix.SetIdentity();
  worldMatrix.SetIdentity();
}

void NODE::CopyTransform(const NODE* other)
{
  if (!other)
    return;
  position.Set(other->position);
  rotation.Set(other->rotation);
  scale.Set(other->scale);
  rotationOrder = other->rotationOrder;
  preRotation = other->preRotation;
  postRotationInverse = other->postRotationInverse;
  prePost = other->prePost;
  inheritType = other->inheritType;
  if (other != this)
    name = other->name;
  // The built products are not copied, so all three flags are raised to have them rebuilt here.
  // Parent, visibility, kind and geometric matrix stay this node's own.
  positionChanged = rotationChanged = scaleChanged = true;
}

void NODE::SetRotationOrder(int32_t order)
{
  rotationOrder = order;
  rotationChanged = true;
}

void NODE::SetPrePostRotation(const float* pre, const float* post)
{
  prePost = false;
  for (int i = 0; i < 3; i++)
    prePost = prePost || pre[i] != 0.0f || post[i] != 0.0f;
  preRotation.BuildRotationMatrix(pre[0], pre[1], pre[2]);
  GRPMATRIX turn;
  turn.BuildRotationMatrix(post[0], post[1], post[2]);
  // A rotation's inverse is its transpose.
  turn.GetTransposed(postRotationInverse);
  rotationChanged = true;
}

void NODE::SetGeometricTransform(float tx, float ty, float tz, float rx, float ry, float rz, float sx, float sy,
                                 float sz)
{
  GRPMATRIX t, r, s;
  t.BuildTranslationMatrix(tx, ty, tz);
  r.BuildRotationMatrix(rx, ry, rz);
  s.BuildScaleMatrix(sx, sy, sz);
  geometricMatrix.GetMultiplicationMatrix(t, r);
  geometricMatrix.GetMultiplicationMatrix(geometricMatrix, s);
}

bool NODE::SetParent(NODE* newParent)
{
  if (newParent == parent)
    return true;
  if (newParent && IsSelfOrAbove(newParent))
  {
    KLOGSINK::Log("MOPRA::NODE::SetParent", 4, "\"%s\" under \"%s\" would make a parent cycle", name.c_str(),
                  newParent->name.c_str());
    return false;
  }
  // referenceCount is the number of direct children, so both the old and the new parent are
  // adjusted. The move shows in the world matrix at its next update.
  if (parent)
    parent->referenceCount--;
  parent = newParent;
  if (parent)
    parent->referenceCount++;
  return true;
}

bool NODE::IsSelfOrAbove(const NODE* node) const
{
  // A node without children is no other node's ancestor.
  if (!referenceCount)
    return node == this;
  for (; node; node = node->parent)
    if (node == this)
      return true;
  return false;
}

//--- updates and queries

bool NODE::UpdateLocalMatrix()
{
  // Nothing written for an unchanged node: a frame reads most of them only.
  if (!positionChanged && !rotationChanged && !scaleChanged)
    return false;
  // A new node starts with all three flags raised, so the first call fills the cached products.
  // Later a scale change alone reuses translationRotation, and a move alone reuses rotationMatrix.
  if (scaleChanged)
    scaleMatrix.BuildScaleMatrix(scale.x, scale.y, scale.z);
  if (rotationChanged)
  {
    rotationX.BuildRotationMatrixX(rotation.x);
    rotationY.BuildRotationMatrixY(rotation.y);
    rotationZ.BuildRotationMatrixZ(rotation.z);
    rotationZY.GetMultiplicationMatrix(rotationZ, rotationY);
    rotationMatrix.GetMultiplicationMatrix(rotationZY, rotationX);
    // For another order BuildMatrix overwrites the XYZ product just made. Pre- and post-rotation
    // wrap whichever result stands, so they come last.
    if (rotationOrder != KFBXROTATIONORDER::XYZ)
      KFBXROTATIONORDER::BuildMatrix(rotation.x, rotation.y, rotation.z, rotationOrder, rotationMatrix);
    if (prePost)
      rotationMatrix = preRotation * rotationMatrix * postRotationInverse;
  }
  if (positionChanged)
    translationMatrix.BuildTranslationMatrix(position.x, position.y, position.z);
  if (positionChanged || rotationChanged)
    translationRotation.GetMultiplicationMatrix(translationMatrix, rotationMatrix);
  if (positionChanged || rotationChanged || scaleChanged)
    localMatrix.GetMultiplicationMatrix(translationRotation, scaleMatrix);
  positionChanged = rotationChanged = scaleChanged = false;
  return true;
}

void NODE::UpdateWorldMatrix()
{
  UpdateWorldMatrix(BeginWorldPass());
}

uint32_t NODE::BeginWorldPass()
{
  return KWORLDROUND::Begin();
}

void NODE::UpdateWorldMatrix(uint32_t pass)
{
  if (!parent)
  {
    worldMatrix.CopyFrom(localMatrix);
    worldPass = pass;
    return;
  }
  // The nodes with a parent up to the first one made in this round, then
  // made from the top down; SetParent keeps the chain free of cycles. The
  // list is kept between calls: skeletons update every node every frame.
  thread_local std::vector<NODE*> chain;
  chain.clear();
  // Nodes are stamped while collected, child first. For root > arm > hand, called on hand, the
  // list is hand, arm; the root is left out because GetWorldMatrix hands out its local matrix.
  for (NODE* node = this; node->parent && node->worldPass != pass; node = node->parent)
  {
    node->worldPass = pass;
    chain.push_back(node);
  }
  for (size_t i = chain.size(); i-- > 0;)
  {
    NODE* node = chain[i];
    KFBXINHERIT::World(node->inheritType, node->parent->GetWorldMatrix(), node->parent->scale,
                       node->parent->inheritType, node->localMatrix, node->worldMatrix);
  }
}

void NODE::UpdateLocalMatrices(KVECTOR<NODE*>& nodes, uint32_t from)
{
  for (uint32_t i = from; i < nodes.size; i++)
    if (nodes.data[i])
      nodes.data[i]->UpdateLocalMatrix();
}

void NODE::UpdateWorldMatrices(KVECTOR<NODE*>& nodes, uint32_t from, uint32_t pass)
{
  // List order does not matter here, since the call makes missing parents first; their local
  // matrices must already be up to date.
  for (uint32_t i = from; i < nodes.size; i++)
    if (nodes.data[i])
      nodes.data[i]->UpdateWorldMatrix(pass);
}

GRPVECTOR NODE::GetWorldPosition()
{
  // Only this node's pending change is taken in; ancestors contribute their local matrices as last
  // built. The point (0, 0, 0, 1) picks out the translation.
  UpdateLocalMatrix();
  UpdateWorldMatrix();
  return worldMatrix.Transform(0.0f, 0.0f, 0.0f, 1.0f);
}

GRPVECTOR NODE::GetForwardAngles()
{
  GRPVECTOR v = GetWorldMatrix().Transform(0.0f, 0.0f, 1.0f, 0.0f);
  float d = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
  if (d == 0.0f)
    return v;
  return AnglesOf(v.x / d, v.y / d, v.z / d, false);
}

GRPVECTOR NODE::GetAnglesTo(GRPVECTOR point)
{
  GRPVECTOR w = GetWorldPosition();
  float dx = point.x - w.x, dy = point.y - w.y, dz = point.z - w.z;
  float length = sqrtf(dx * dx + dy * dy + dz * dz);
  // The negated test also catches a NaN length, which a plain "less or equal" would let through.
  if (!(length > NEAR_ZERO))
    return GRPVECTOR(0.0f, 0.0f, 0.0f);
  return AnglesOf(dx / length, dy / length, dz / length, true);
}

void NODE::TurnTowards(GRPVECTOR point, float step, bool ease)
{
  GRPVECTOR w = GetWorldPosition();
  float dx = point.x - w.x, dy = point.y - w.y, dz = point.z - w.z;
  float length = sqrtf(dx * dx + dy * dy + dz * dz);
  if (!(length > NEAR_ZERO))
    return;
  GRPVECTOR target = AnglesOf(dx / length, dy / length, dz / length, true);
  // Each difference takes the shorter way round: from -170 to a target of 170 the raw 340 becomes
  // -20. Roll is steered towards 0.
  float ax = WrapDegrees(target.x - rotation.x);
  float ay = WrapDegrees(target.y - rotation.y);
  float az = WrapDegrees(0.0f - rotation.z);
  float m = fmaxf(fabsf(ax), fmaxf(fabsf(ay), fabsf(az)));
  if (m < 1.0f)
    return;
  float k = 1.0f;
  if (ease)
  {
    // Turning slows near the target: a largest difference of 180 gives k = 0.2, and 90 gives
    // 0.1525. Without easing k stays 1, and a step of 1 closes the gap in one call.
    float rest = 1.0f - m / 180.0f;
    k = (1.0f - rest * rest) * 0.19f + 0.01f;
  }
  Rotate(ax * k * step, ay * k * step, az * k * step);
}

void NODE::TurnTowardsNode(NODE* target, float step, bool ease)
{
  if (target)
    TurnTowards(target->GetWorldPosition(), step, ease);
}

void NODE::ApplyAnimation(ANIMATION::CHANNEL* channel)
{
  if (!channel)
    return;
  const float* v = channel->GetValues();
  switch (channel->GetType())
  {
  // The setters raise the flags that UpdateLocalMatrix looks at. Visibility feeds no matrix and is
  // taken from the fourth value, not the first.
  case ANIMATION::CHANNEL::TRANSLATION:
    SetPosition(v[0], v[1], v[2]);
    break;
  case ANIMATION::CHANNEL::ROTATION:
    SetRotation(v[0], v[1], v[2]);
    break;
  case ANIMATION::CHANNEL::SCALE:
    SetScaleXYZ(v[0], v[1], v[2]);
    break;
  case ANIMATION::CHANNEL::VISIBILITY:
    visibility = v[3];
    break;
  default:
    break;
  }
}
} // namespace MOPRA
