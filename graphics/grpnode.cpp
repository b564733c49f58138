/*
 * Keeps a scene node's transform and turns it into matrices. The position, rotation and scale
 * setters raise dirty flags, Update remakes the flagged parts and the local matrix, and
 * UpdateWorldMatrix then composes world matrices down the parent chain from the local matrices as
 * they stand, so each node on the chain needs its Update first. FBX-only values sit in a block
 * made on demand, with shared defaults read in its absence. The pre- and post-rotation matrices
 * are made with the geometric transform, which therefore has to be built before an Update that
 * uses them.
 */
#include "graphics/grpnode.h"

#include <atomic>
#include <cmath> // signbit
#include <vector>

#include "foundation/kfbxinherit.h"
#include "foundation/kfbxrotationorder.h"
#include "foundation/knomemory.h"
#include "foundation/kprefetch.h"
#include "foundation/kworldround.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpprofiler.h"

GRPNODE::GRPNODE()
  : textureScale(1.0f, 1.0f, 1.0f), scale(1.0f, 1.0f, 1.0f)
{
  type = GRPNODE_SUBJECT_TYPE;
  SetSubjectType(GRPNODE_SUBJECT_TYPE);
  detached = false;
  translationMatrix.SetIdentity();
  scaleMatrix.SetIdentity();
  rotationMatrix.SetIdentity();
  localMatrix.SetIdentity();
  worldMatrix.SetIdentity();
  // Counts live nodes for the profiler; the destructor takes it back. Relaxed order will do, as no
  // other data hangs on the count.
  GRPPROFILER::frame.nodes.fetch_add(1, std::memory_order_relaxed);
}

GRPNODE::~GRPNODE()
{
  GRPPROFILER::frame.nodes.fetch_sub(1, std::memory_order_relaxed);
  // Leave the parent first, so that its observer list forgets this node,
  // then every other subject (a node a camera looks at and hangs from is
  // listed once for each).
  DropParent();
  LeaveEachSubject();
  // Children observe this node: event 2 clears their parent link.
  GRPSUBJECT::Notify(GRPSUBJECT_EVENT_DELETED);
  ReleaseChildren();
  if (userData)
    userData->Clear();
}

// ---------------------------------------------------------------- setters

void GRPNODE::SetPosition(float x, float y, float z)
{
  position = GRPVECTOR(x, y, z);
  positionDirty = true;
  dirty = true;
}

void GRPNODE::SetRotation(float x, float y, float z)
{
  rotation = GRPVECTOR(x, y, z);
  rotationDirty = true;
  dirty = true;
}

void GRPNODE::SetScale(float x, float y, float z)
{
  scale = GRPVECTOR(x, y, z);
  scaleDirty = true;
  dirty = true;
}

void GRPNODE::SetGeometricTranslation(float x, float y, float z)
{
  SetPartVector(&PARTS::geometricTranslation, x, y, z);
  positionDirty = true;
  dirty = true;
}

void GRPNODE::SetRotationOrder(int32_t value)
{
  rotationOrder = value;
  rotationDirty = true;
  dirty = true;
}

bool GRPNODE::SetParent(GRPNODE* node)
{
  // Turns a memory refusal inside the attach into false, so this version reports it like a refused
  // parent.
  return KNOMEMORY::Run([&] { return SetParentOrThrow(node); }, [] { return false; });
}

bool GRPNODE::SetParentOrThrow(GRPNODE* node)
{
  if (!node || !node->AcceptsChildren() || !node->CanAttach(this))
    return false;
  AttachTo(node);
  return true;
}

void GRPNODE::SetMaterial(GRPMATERIAL* value)
{
  // The one request (the node's attributes) first: refused, nothing changed.
  if (value)
    GetAttributes()->CopyFrom(*value->GetAttributes());
  material.Set(value);
}

void GRPNODE::SetAttributes(const GRPMATERIALATTRIBUTES& value)
{
  GetAttributes()->CopyFrom(value);
}

GRPUSERDATACONTAINER* GRPNODE::GetUserData()
{
  if (!userData)
    userData.reset(new GRPUSERDATACONTAINER());
  return userData.get();
}

GRPMATERIALATTRIBUTES* GRPNODE::GetAttributes()
{
  if (!attributes)
    attributes.reset(new GRPMATERIALATTRIBUTES());
  return attributes.get();
}

// Reads without making a record: nodes that keep none share one static set of defaults, which is
// why the result is const.
const GRPMATERIALATTRIBUTES& GRPNODE::ReadAttributes() const
{
  static const GRPMATERIALATTRIBUTES defaults;
  return attributes ? *attributes : defaults;
}

// Climbs while a node is above 0.5 and inherits; the node where the climb stops decides. A node at
// 1.0 under a parent at 0.2 stops at the parent and is hidden. Exactly 0.5 ends the climb and
// counts as visible, whatever the parents hold.
bool GRPNODE::IsVisible() const
{
  const GRPNODE* node = this;
  while (node->parent && node->visibility > 0.5 && node->inheritsVisibility)
    node = node->parent;
  return node->visibility >= 0.5;
}

GRPVECTOR GRPNODE::GetWorldPosition()
{
  // The fourth component of 1 lets the matrix's translation act on the origin. The matrix is read
  // as last made, not refreshed.
  return TransformPoint(GRPVECTOR(0.0f, 0.0f, 0.0f, 1.0f));
}

GRPVECTOR GRPNODE::TransformPoint(const GRPVECTOR& point)
{
  return GetWorldMatrix()->TransformPoint(point);
}

// ---------------------------------------------------------------- matrices

void GRPNODE::RebuildParts(bool alwaysTR)
{
  // trMatrix keeps T x R between calls, so in FBX mode a change of scale alone reuses it; plain
  // mode asks for the product each time.
  bool trChanged = alwaysTR || positionDirty || rotationDirty;
  if (scaleDirty)
    scaleMatrix.BuildScaleMatrix(scale.x, scale.y, scale.z);
  if (rotationDirty)
  {
    // Products of the moment: a node keeps only their result.
    GRPMATRIX rx, ry, rz, rzy, rzyx, work;
    // The common order is multiplied out here as Rz x Ry x Rx; the others go through
    // KFBXROTATIONORDER.
    if (rotationOrder == KFBXROTATIONORDER::XYZ)
    {
      rx.BuildRotationMatrixX(rotation.x);
      ry.BuildRotationMatrixY(rotation.y);
      rz.BuildRotationMatrixZ(rotation.z);
      rzy.GetMultiplicationMatrix(rz, ry);
      rzyx.GetMultiplicationMatrix(rzy, rx);
    }
    else
      KFBXROTATIONORDER::BuildMatrix(rotation.x, rotation.y, rotation.z, rotationOrder, rzyx);
    // The flag decides, not the angles. The matrix read is the one BuildGeometricTransform last
    // made, and setting a pre- or post-rotation does not mark the rotation dirty, so a later
    // change needs that build and a dirty rotation to show.
    if (hasPreRotation)
      work.GetMultiplicationMatrix(ReadParts().preRotationMatrix, rzyx);
    else
      work = rzyx;
    if (hasPostRotation)
      rotationMatrix.GetMultiplicationMatrix(work, ReadParts().postRotationMatrix);
    else
      rotationMatrix = work;
  }
  if (positionDirty)
    translationMatrix.BuildTranslationMatrix(position.x, position.y, position.z);
  if (trChanged)
    trMatrix.GetMultiplicationMatrix(translationMatrix, rotationMatrix);
  // Pivots are tested first because BuildPivotedMatrix takes in the scaling offset itself; the
  // second branch serves nodes with the offset alone.
  if (hasPivots && transformMode == GRPNODE_TRANSFORMMODE_FBX)
    BuildPivotedMatrix();
  else if (hasScalingOffset && transformMode == GRPNODE_TRANSFORMMODE_FBX)
  {
    // T x R x Soff x S
    const GRPVECTOR& scalingOffset = ReadParts().scalingOffset;
    GRPMATRIX offset, shifted;
    offset.BuildTranslationMatrix(scalingOffset.x, scalingOffset.y, scalingOffset.z);
    shifted.GetMultiplicationMatrix(trMatrix, offset);
    localMatrix.GetMultiplicationMatrix(shifted, scaleMatrix);
  }
  else
    localMatrix.GetMultiplicationMatrix(trMatrix, scaleMatrix);
  // Only the part flags are cleared. The node's own dirty flag is left to Update, so after
  // RebuildLocalMatrix the next Update still runs.
  positionDirty = rotationDirty = scaleDirty = false;
}

void GRPNODE::BuildPivotedMatrix()
{
  // T x Roff x Rp x Rpre x R x Rpost^-1 x Rp^-1 x Soff x Sp x S x Sp^-1, the
  // translations next to each other added up.
  const PARTS& own = ReadParts();
  const GRPVECTOR &rotationOffset = own.rotationOffset, &rotationPivot = own.rotationPivot,
                  &scalingPivot = own.scalingPivot;
  // The scaling offset counts only when marked, even if a value is stored.
  GRPVECTOR offset = hasScalingOffset ? own.scalingOffset : GRPVECTOR(0.0f, 0.0f, 0.0f);
  GRPMATRIX before, after, last, shifted, turned, scaled;
  before.BuildTranslationMatrix(rotationOffset.x + rotationPivot.x, rotationOffset.y + rotationPivot.y,
                                rotationOffset.z + rotationPivot.z);
  // Between rotation and scale stand Rp^-1, Soff and Sp, hence the minus on the rotation pivot.
  // With a rotation pivot of (1, 0, 0) and all else neutral, the point (1, 0, 0) goes to the
  // origin, turns there and is moved back to (1, 0, 0).
  after.BuildTranslationMatrix(offset.x + scalingPivot.x - rotationPivot.x, offset.y + scalingPivot.y - rotationPivot.y,
                               offset.z + scalingPivot.z - rotationPivot.z);
  last.BuildTranslationMatrix(-scalingPivot.x, -scalingPivot.y, -scalingPivot.z);
  // Translations commute, so Roff and Rp can stand to the left of T, and the stored T x R is used
  // as it is.
  shifted.GetMultiplicationMatrix(before, trMatrix);
  turned.GetMultiplicationMatrix(shifted, after);
  scaled.GetMultiplicationMatrix(turned, scaleMatrix);
  localMatrix.GetMultiplicationMatrix(scaled, last);
}

namespace
{
// The frame open on this thread; 0 none.
thread_local uint32_t openFrame = 0;
// Shared by all threads, so that frames open on different threads get different numbers until the
// counter wraps.
std::atomic<uint32_t> frames{0};
} // namespace

// A nested call keeps the number already open and returns it, so closing the inner frame puts the
// same number back. The outermost call returns 0, and closing with 0 leaves no frame open.
uint32_t GRPNODE::OpenFrame()
{
  const uint32_t outer = openFrame;
  if (!outer)
  {
    openFrame = frames.fetch_add(1, std::memory_order_relaxed) + 1;
    // 0 means no frame. When the counter wraps, the first call yields 4294967295 + 1 = 0, and this
    // second one yields 1.
    if (!openFrame)
      openFrame = frames.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  return outer;
}

void GRPNODE::CloseFrame(uint32_t outer)
{
  openFrame = outer;
}

void GRPNODE::Update()
{
  // With no frame open every call advances the time. In frame 7 the first call stores 7 and later
  // ones skip. This stands before the dirty test so that nodes at rest animate too.
  if (!openFrame || steppedFrame != openFrame)
  {
    textureAnimationTime += textureAnimationStep;
    steppedFrame = openFrame;
  }
  if (!dirty)
    return;
  GRPPROFILER::frame.nodeUpdates.fetch_add(1, std::memory_order_relaxed);
  // A frozen node rebuilds nothing but still loses its dirty flag. Its part flags stay raised, so
  // the changes are taken up once the mode is switched back and the node is marked dirty again.
  if (transformMode == GRPNODE_TRANSFORMMODE_PLAIN)
    RebuildParts(true);
  else if (transformMode == GRPNODE_TRANSFORMMODE_FBX)
    RebuildParts(false);
  dirty = false;
}

void GRPNODE::RebuildLocalMatrix()
{
  RebuildParts(false);
}

void GRPNODE::UpdateGeometricTransform()
{
  geometricMatrix.SetIdentity();
  if (transformMode != GRPNODE_TRANSFORMMODE_FBX)
    return;
  BuildGeometricTransform();
}

// A geometric translation overwrites geometricMatrix, but without one the rotation and scaling
// multiply onto what it already holds. UpdateGeometricTransform sets it to identity beforehand; a
// direct caller has to allow for this.
void GRPNODE::BuildGeometricTransform()
{
  const PARTS& own = ReadParts();
  GRPMATRIX work, geometricRotationMatrix, geometricScalingMatrix;
  geometricInUse = false;
  if (hasGeometricTranslation)
  {
    geometricMatrix.BuildTranslationMatrix(own.geometricTranslation.x, own.geometricTranslation.y,
                                           own.geometricTranslation.z);
    geometricInUse = true;
  }
  if (hasGeometricRotation)
  {
    geometricRotationMatrix.BuildRotationMatrix(own.geometricRotation);
    work.GetMultiplicationMatrix(geometricMatrix, geometricRotationMatrix);
    geometricMatrix = work;
    geometricInUse = true;
  }
  if (hasGeometricScaling)
  {
    geometricScalingMatrix.BuildScaleMatrix(own.geometricScaling.x, own.geometricScaling.y, own.geometricScaling.z);
    work.GetMultiplicationMatrix(geometricMatrix, geometricScalingMatrix);
    geometricMatrix = work;
    geometricInUse = true;
  }
  // own may still be the shared defaults when Parts() makes the node's block here; a new block
  // holds the same default vectors, so the result does not differ.
  if (hasPreRotation)
    Parts().preRotationMatrix.BuildRotationMatrix(own.preRotation);
  if (hasPostRotation)
  {
    // The post-rotation applies inverted (a rotation's inverse is its
    // transpose), as the FBX format defines it.
    GRPMATRIX rotation;
    rotation.BuildRotationMatrix(own.postRotation);
    rotation.GetTransposed(Parts().postRotationMatrix);
  }
}

void GRPNODE::UpdateWorldMatrix()
{
  UpdateWorldMatrix(BeginWorldPass());
}

uint32_t GRPNODE::BeginWorldPass()
{
  return KWORLDROUND::Begin();
}

void GRPNODE::UpdateWorldMatrix(uint32_t pass)
{
  // The nodes up to the first one made in this round (or the root), each
  // marked as it is met so that a loop in the chain ends; then made from the
  // top down, without recursion however deep the chain.
  static thread_local std::vector<GRPNODE*> chain;
  // The vector is kept per thread for its capacity, so it has to be emptied of the last call's
  // nodes.
  chain.clear();
  // A node already marked with this round ends the climb, since its matrix is taken as made. For a
  // second child of the same parent in one round the chain holds only that child.
  for (GRPNODE* node = this; node && node->worldPass != pass; node = node->parent)
  {
    node->worldPass = pass;
    chain.push_back(node);
  }
  // The topmost node was pushed last, so running backwards makes each parent's matrix before its
  // child reads it.
  for (size_t i = chain.size(); i-- > 0;)
    chain[i]->ComposeWorldMatrix();
}

void GRPNODE::ComposeWorldMatrix()
{
  // A root keeps no separate world matrix: GetWorldMatrix returns its local one.
  if (!parent)
    return;
  // Both nodes have to be in FBX mode for the inherit type to count; the parent's scale and
  // inherit type go in as well as its matrix.
  if (transformMode == GRPNODE_TRANSFORMMODE_FBX && parent->transformMode == GRPNODE_TRANSFORMMODE_FBX)
    KFBXINHERIT::World(inheritType, *parent->GetWorldMatrix(), parent->scale, parent->inheritType, localMatrix,
                       worldMatrix);
  else
    worldMatrix.GetMultiplicationMatrix(*parent->GetWorldMatrix(), localMatrix);
}

// Copies the transform settings and visibility. Parent, material, attributes, user data and
// texture fields stay this node's own.
void GRPNODE::CopyFrom(GRPNODE* other)
{
  if (!other || other == this)
    return;
  position = other->position;
  rotation = other->rotation;
  scale = other->scale;
  // Matrices are not copied, so each part is marked to be remade from the new values by the next
  // Update.
  positionDirty = rotationDirty = scaleDirty = true;
  dirty = true;
  hasPreRotation = other->hasPreRotation;
  hasPostRotation = other->hasPostRotation;
  hasScalingOffset = other->hasScalingOffset;
  hasPivots = other->hasPivots;
  inheritType = other->inheritType;
  rotationOrder = other->rotationOrder;
  hasGeometricTranslation = other->hasGeometricTranslation;
  hasGeometricRotation = other->hasGeometricRotation;
  hasGeometricScaling = other->hasGeometricScaling;
  geometricInUse = other->geometricInUse;
  visibility = other->visibility;
  CopyPartsFrom(*other);
  transformMode = other->transformMode;
  // Has to follow the copies of the flags, vectors and mode, all of which it reads. In FBX mode it
  // also remakes the pre- and post-rotation matrices that the next Update multiplies in.
  UpdateGeometricTransform();
}

GRPNODE::PARTS::PARTS()
{
  preRotationMatrix.SetIdentity();
  postRotationMatrix.SetIdentity();
}

const GRPNODE::PARTS& GRPNODE::ReadParts() const
{
  static const PARTS defaults;
  return parts ? *parts : defaults;
}

GRPNODE::PARTS& GRPNODE::Parts()
{
  if (!parts)
    parts.reset(new PARTS());
  return *parts;
}

void GRPNODE::SetPartVector(GRPVECTOR PARTS::*field, float x, float y, float z)
{
  // -0.0f == 0.0f holds, so the sign bits are tested apart: a negative zero is stored rather than
  // taken for the default.
  const bool isDefault = x == 0.0f && y == 0.0f && z == 0.0f && !std::signbit(x) && !std::signbit(y) &&
                         !std::signbit(z);
  // Once the parts exist a default is written too; otherwise an earlier value could not be set
  // back to zero.
  if (parts || !isDefault)
    Parts().*field = GRPVECTOR(x, y, z);
}

void GRPNODE::CopyPartsFrom(const GRPNODE& other)
{
  // The vectors only: the matrices stay this node's until rebuilt.
  if (!parts && !other.parts)
    return;
  // If only this node has parts, the other's defaults are copied over them, which clears the old
  // values.
  PARTS& own = Parts();
  const PARTS& theirs = other.ReadParts();
  for (GRPVECTOR PARTS::*field : {&PARTS::preRotation, &PARTS::postRotation, &PARTS::scalingOffset,
                                  &PARTS::rotationOffset, &PARTS::rotationPivot, &PARTS::scalingPivot,
                                  &PARTS::geometricTranslation, &PARTS::geometricRotation,
                                  &PARTS::geometricScaling})
    own.*field = theirs.*field;
}

// ---------------------------------------------------------------- animation and events

bool GRPNODE::SetComponent(GRPVECTOR& target, unsigned component, float value)
{
  switch (component)
  {
  case GRPANIMATABLE_COMPONENT_X: target.x = value; return true;
  case GRPANIMATABLE_COMPONENT_Y: target.y = value; return true;
  case GRPANIMATABLE_COMPONENT_Z: target.z = value; return true;
  default: return false;
  }
}

bool GRPNODE::SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component,
                               double value, double base)
{
  // Transform and visibility channels end at this node and return at once. The diffuse factor and
  // user value break out of the switch and are also passed on to the forwarded animatables.
  switch (channel)
  {
  case GRPANIMATABLE_CHANNEL_POSITION:
    dirty = positionDirty = true;
    return SetComponent(position, component, (float)value);
  case GRPANIMATABLE_CHANNEL_ROTATION:
    dirty = rotationDirty = true;
    return SetComponent(rotation, component, (float)value);
  case GRPANIMATABLE_CHANNEL_SCALE:
    // Taken as keyed: a negative scale mirrors, 0 collapses.
    dirty = scaleDirty = true;
    return SetComponent(scale, component, (float)value);
  case GRPANIMATABLE_CHANNEL_VISIBILITY:
    dirty = true;
    visibility = value;
    return true;
  case GRPANIMATABLE_CHANNEL_DIFFUSEFACTOR:
    GetAttributes()->SetDiffuseFactor((float)value);
    break;
  case GRPANIMATABLE_CHANNEL_USERVALUE:
    userValue = value;
    break;
  default:
    return false;
  }
  // Empty entries are skipped, and what the forwarded animatables return does not change the
  // result.
  for (uint32_t i = 0; i < forwarded.size; i++)
    if (forwarded.data[i])
      forwarded.data[i]->SetAnimatedValue(node, channel, component, value, base);
  return true;
}

bool GRPNODE::Notify(int event, GRPSUBJECT* subject)
{
  GRPATTACHEABLE::Notify(event, subject);
  if (event == GRPSUBJECT_EVENT_DELETED)
  {
    int index = subjects.Find(subject);
    // The slot is emptied, not removed, so the other subjects keep their indexes.
    if (index >= 0)
      subjects.data[index] = nullptr;
  }
  return true;
}

void GRPNODE::PrefetchForPass() const
{
  // The cast gives the address of the GRPSUBJECT part, which need not be where the node begins.
  KPREFETCH::Line(static_cast<const GRPSUBJECT*>(this));
  PrefetchObservers();
  KPREFETCH::Line(&material);
  // dirty is declared right after material so that the two can share a cache line.
  KPREFETCH::Line(&dirty); // the next line at some addresses
}
