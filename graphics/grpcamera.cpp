/*
 * Turns the node's transform, or the direction to a target node, into a view matrix, and makes
 * textures the camera's view can be rendered into. BuildViewMatrix runs the whole path: it
 * refreshes the node's matrices, lets UpdateView find eye, look point and up, then builds three
 * perpendicular axes from them. The free moves reuse the directions left by the last build.
 * Target, up node and render textures are watched, so Notify can clear a pointer when its object
 * goes, and a watch ends only when no other role still needs it.
 */
#include "graphics/grpcamera.h"

#include <cmath>

#include "foundation/kfbxcamera.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobserving.h"
#include "graphics/grprendertarget.h"
#include "graphics/grptexture.h"

// GL enumerants of the attachment points (kept here so that this file needs
// no GL header).
static const uint32_t CAMERA_COLOR_ATTACHMENT0 = 0x8CE0;
static const uint32_t CAMERA_DEPTH_ATTACHMENT = 0x8D00;
// Material layer types of the render textures.
static const uint32_t CAMERA_LAYER_DIFFUSE = 0;
static const uint32_t CAMERA_LAYER_DEPTH = 8;

GRPCAMERA::GRPCAMERA()
{
  SetSubjectType(GRPCAMERA_SUBJECT_TYPE);
  type = GRPCAMERA_SUBJECT_TYPE;
  SetName(u"Default Camera Name");
  viewMatrix.SetIdentity();
}

GRPCAMERA::~GRPCAMERA()
{
  // Sent while this is still a whole camera; once the base destructors run, overrides made here no
  // longer apply.
  Notify(GRPSUBJECT_EVENT_DELETED);
  DeleteRenderTarget();
  GRPNODE* watched[2] = {target, upNode};
  // Cleared before the loop, because LetGo keeps watching a node that is still the target or up
  // node.
  target = upNode = nullptr;
  for (GRPNODE* node : watched)
    LetGo(node);
}

// Call it after the pointers have changed. A node that served as both target and up node and is
// replaced only as target stays watched, because upNode still names it.
void GRPCAMERA::LetGo(GRPNODE* node)
{
  // The parent link keeps its own subscription.
  if (node && node != target && node != upNode && node != parent)
    GRPOBSERVING::Unwatch(this, node);
}

bool GRPCAMERA::Notify(int event, GRPSUBJECT* subject)
{
  // Handled ahead of the base class, which clears the parent link for the same event, so one node
  // can leave several roles at once.
  if (event == GRPSUBJECT_EVENT_DELETED && subject)
  {
    if (target && static_cast<GRPSUBJECT*>(target) == subject)
    {
      target = nullptr;
      targetMode = GRPCAMERA_TARGETMODE_FREE;
    }
    if (upNode && static_cast<GRPSUBJECT*>(upNode) == subject)
      upNode = nullptr;
    if (subject->GetSubjectType() == GRPTEXTURE_SUBJECT_TYPE)
      RenderTextureGone(subject);
  }
  return GRPNODE::Notify(event, subject);
}

// After a depth and then a colour texture were made, the render target draws into the colour one,
// so losing the depth texture clears only its pointer.
void GRPCAMERA::RenderTextureGone(GRPSUBJECT* texture)
{
  // The target drawing into a texture that went goes too.
  if (renderTarget && static_cast<GRPSUBJECT*>(renderTarget->GetTexture()) == texture)
    DeleteRenderTarget();
  if (static_cast<GRPSUBJECT*>(depthTexture) == texture)
    depthTexture = nullptr;
  if (static_cast<GRPSUBJECT*>(colorTexture) == texture)
    colorTexture = nullptr;
}

// held refers to depthTexture or colorTexture itself, so the assignment already changes what the
// test below reads. Passing the texture already held therefore keeps its watch.
void GRPCAMERA::TakeRenderTexture(GRPTEXTURE*& held, GRPTEXTURE* texture)
{
  GRPTEXTURE* former = held;
  held = texture;
  if (former && former != depthTexture && former != colorTexture)
    GRPOBSERVING::Unwatch(this, former);
}

void GRPCAMERA::DeleteRenderTarget()
{
  delete renderTarget;
  renderTarget = nullptr;
}

//---------------------------------------------------------------- settings

void GRPCAMERA::ResetSettings()
{
  GRPNODE* watched[2] = {target, upNode};
  target = upNode = nullptr;
  for (GRPNODE* node : watched)
    LetGo(node);
  SetAspect(1080.0f, 960.0f);
  nearPlane = 1.0f;
  farPlane = 10000000.0f;
  fieldOfView = 45.0f;
  secondAngle = 43.456f;
  focalLength = 35.0f;
  fieldOfViewFromFocalLength = false;
  targetMode = GRPCAMERA_TARGETMODE_FREE;
  SetPosition(GetPosition()->x, GetPosition()->y, GetPosition()->z);
  SetRotation(GetRotation()->x, GetRotation()->y, GetRotation()->z);
  SetScale(GetScale()->x, GetScale()->y, GetScale()->z);
  renderTarget = nullptr;
  depthTexture = nullptr;
  colorTexture = nullptr;
}

// Position, rotation, scale, target and up node stay this camera's own. The target mode is copied
// all the same; without a target here, UpdateView turns it back to free.
void GRPCAMERA::CopyFrom(GRPCAMERA* other)
{
  if (!other)
    return;
  aspectWidth = other->aspectWidth;
  aspectHeight = other->aspectHeight;
  // Skipped only when neither camera has attributes of its own; otherwise the other's values
  // replace whatever this one had.
  if (other->HasOwnAttributes() || HasOwnAttributes())
    SetAttributes(other->ReadAttributes());
  farPlane = other->farPlane;
  secondAspectWidth = other->secondAspectWidth;
  secondAspectHeight = other->secondAspectHeight;
  focalLength = other->focalLength;
  fieldOfView = other->fieldOfView;
  lookAt = other->lookAt;
  secondAngle = other->secondAngle;
  nearPlane = other->nearPlane;
  targetMode = other->targetMode;
  attributePosition = other->attributePosition;
  upVector = other->upVector;
  SetHasPreRotation(other->HasPreRotation());
  SetHasPostRotation(other->HasPostRotation());
  // The setters mark position, rotation, scale and the node dirty.
  SetPosition(GetPosition()->x, GetPosition()->y, GetPosition()->z);
  SetRotation(GetRotation()->x, GetRotation()->y, GetRotation()->z);
  SetScale(GetScale()->x, GetScale()->y, GetScale()->z);
}

void GRPCAMERA::SetAspect(float width, float height)
{
  aspectWidth = width;
  aspectHeight = height;
}

void GRPCAMERA::SetSecondAspect(float width, float height)
{
  secondAspectWidth = width;
  secondAspectHeight = height;
}

void GRPCAMERA::SetFocalLength(float length, bool fromFocalLength)
{
  focalLength = length;
  fieldOfViewFromFocalLength = fromFocalLength;
}

// A fitted curve that falls as the length grows: 35 gives about 54.46 degrees, and very long
// lengths approach 1.595. A negative length gives NaN, since pow gets a negative base with a
// fractional exponent.
double GRPCAMERA::FocalLengthToFieldOfView(double length)
{
  return 204.838326 / (pow(length / 14.30451, 1.180062) + 1.0) + 1.595374;
}

void GRPCAMERA::SetTarget(GRPNODE* node)
{
  if (node)
  {
    // Watched before it is taken: refused memory keeps the target before.
    if (!GRPOBSERVING::Watch(this, node))
      return;
    // The new node is stored before the former is let go. Setting the same node again finds it
    // still in target, so its watch survives.
    GRPNODE* former = target;
    target = node;
    targetMode = GRPCAMERA_TARGETMODE_TARGET;
    LetGo(former);
  }
  else
    targetMode = GRPCAMERA_TARGETMODE_FREE;
}

void GRPCAMERA::SetUpNode(GRPNODE* node)
{
  // Unlike SetTarget, null really clears the pointer here, and the view takes its up direction
  // from the camera again.
  if (node && !GRPOBSERVING::Watch(this, node))
    return;
  GRPNODE* former = upNode;
  upNode = node;
  LetGo(former);
}

bool GRPCAMERA::SetViewport(GRPVIEWPORT* source)
{
  if (!source)
    return false;
  viewport.CopyFrom(*source);
  return true;
}

bool GRPCAMERA::SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component,
                                 double value, double base)
{
  switch (channel)
  {
  case GRPANIMATABLE_CHANNEL_FIELDOFVIEW:
    fieldOfView = (float)value;
    return true;
  case GRPANIMATABLE_CHANNEL_FIELDOFVIEWX:
  // The camera has a single angle, so curves for the separate X and Y angles are refused.
  case GRPANIMATABLE_CHANNEL_FIELDOFVIEWY:
    return false;
  default:
    return GRPNODE::SetAnimatedValue(node, channel, component, value, base);
  }
}

//---------------------------------------------------------------- view

namespace
{
// The up vector, or (0, 0, -1), or (1, 0, 0): the first that is not parallel
// to the view axis.
GRPVECTOR UpAcross(const GRPVECTOR& up, const GRPVECTOR& axis)
{
  // Sines below this leave no side axis to speak of.
  const float parallel = 1e-4f;
  // Looking straight down makes the axis (0, 1, 0). An up vector of (0, 1, 0) then has a zero
  // cross product with it, and (0, 0, -1) is chosen.
  const GRPVECTOR candidates[3] = {up, GRPVECTOR(0.0f, 0.0f, -1.0f), GRPVECTOR(1.0f, 0.0f, 0.0f)};
  for (const GRPVECTOR& candidate : candidates)
  {
    GRPVECTOR unit = candidate;
    unit.Normalize();
    // Both vectors have unit length, so the length of the product is the sine of the angle between
    // them. The axis must come in normalized.
    if (GRPVECTOR::CrossProduct(unit, axis).GetLength() > parallel)
      return candidate;
  }
  // No axis is parallel to both fixed candidates, so this is reached only when the axis has no
  // usable length, as when eye and look point coincide.
  return candidates[2];
}
} // namespace

void GRPCAMERA::UpdateView()
{
  static const GRPVECTOR origin(0.0f, 0.0f, 0.0f);
  if (!target)
    targetMode = GRPCAMERA_TARGETMODE_FREE;

  if (targetMode == GRPCAMERA_TARGETMODE_TARGET)
  {
    // The target may have moved since its last update, so its matrices are brought up to date
    // before its world position is read.
    target->MarkDirty();
    target->Update();
    target->UpdateWorldMatrix();
    if (upNode)
    {
      upNode->MarkDirty();
      upNode->Update();
      upNode->UpdateWorldMatrix();
    }
    // Transforming the origin yields the node's world position, with its parents' transforms
    // included.
    eye = GetWorldMatrix()->TransformPoint(origin);
    lookPoint = target->GetWorldMatrix()->TransformPoint(origin);
    if (upNode)
      worldUp = upNode->GetWorldPosition();
    else if (GetTransformMode() == GRPNODE_TRANSFORMMODE_FBX)
    {
      // The node's own +Y in the world, its parents' turns included.
      GRPVECTOR ahead;
      // The direction ahead is thrown away, because the look point is already the target.
      KFBXCAMERA::View(*GetWorldMatrix(), eye, ahead, worldUp);
    }
    else
      worldUp = GetRotationMatrix()->TransformPoint(GRPVECTOR(0.0f, 1.0f, 0.0f));
  }
  else if (targetMode == GRPCAMERA_TARGETMODE_FREE && GetTransformMode() == GRPNODE_TRANSFORMMODE_FBX)
  {
    // Down the node's +X, its +Y up.
    KFBXCAMERA::View(*GetWorldMatrix(), eye, lookPoint, worldUp);
    sideVector = GRPVECTOR::CrossProduct(lookPoint, worldUp);
  }
  else if (targetMode == GRPCAMERA_TARGETMODE_FREE)
  {
    eye = GetWorldMatrix()->TransformPoint(origin);
    // A point one unit down the node's own -Z: an unrotated camera at (0, 0, 5) looks at (0, 0,
    // 4).
    lookPoint = GetWorldMatrix()->TransformPoint(GRPVECTOR(0.0f, 0.0f, -1.0f));
    // Up is a direction, so it goes through the rotation matrix rather than the world matrix,
    // which would add the position.
    worldUp = GetRotationMatrix()->TransformPoint(upVector);
    sideVector = GRPVECTOR::CrossProduct(lookPoint, worldUp);
  }
}

void GRPCAMERA::BuildViewMatrix()
{
  MarkDirty();
  // A free camera of another kind looks down -Z without its
  // post-rotation (which turns Maya's cameras' -Z to their +X).
  if (GetTransformMode() != GRPNODE_TRANSFORMMODE_FBX)
    SetHasPostRotation(false);
  // The order matters: UpdateView reads the world matrix, which must already reflect the current
  // position and rotation.
  Update();
  UpdateWorldMatrix();
  UpdateView();

  // Points from the look point to the eye, because view space looks down -Z. With the eye at (0,
  // 0, 5) and the look point at (0, 0, 4) it is (0, 0, 1).
  backward = eye - lookPoint;
  backward.Normalize();
  // The replacement is stored in worldUp, so MoveUp and MoveDown follow it too.
  worldUp = UpAcross(worldUp, backward);
  GRPVECTOR up = worldUp;
  up.Normalize();
  side = GRPVECTOR::CrossProduct(up, backward);
  side.Normalize();
  // The given up need not be at a right angle to the view axis. Taking it anew from the two
  // perpendicular axes keeps the matrix free of shear.
  trueUp = GRPVECTOR::CrossProduct(backward, side);
  trueUp.Normalize();

  // Column-major storage: side, trueUp and backward form the rows of the rotation. m[15] is not
  // written here and relies on the 1 from SetIdentity in the constructor.
  float* m = viewMatrix.m;
  m[0] = side.x;
  m[4] = side.y;
  m[8] = side.z;
  m[1] = trueUp.x;
  m[5] = trueUp.y;
  m[9] = trueUp.z;
  m[2] = backward.x;
  m[6] = backward.y;
  m[10] = backward.z;
  m[3] = m[7] = m[11] = 0.0f;
  // Moves the eye to the origin of view space. For an eye at (0, 0, 5) looking down -Z, m[14] is
  // -5, so the world origin lies five units ahead.
  m[12] = -GRPVECTOR::Dot(side, eye);
  m[13] = -GRPVECTOR::Dot(trueUp, eye);
  m[14] = -GRPVECTOR::Dot(backward, eye);
  // Update above cleared the dirty flag and set local changed.
}

void GRPCAMERA::BuildViewMatrixFromFocalLength()
{
  // Replaces a field of view set earlier. The view matrix does not depend on it.
  fieldOfView = (float)FocalLengthToFieldOfView(focalLength);
  BuildViewMatrix();
}

//---------------------------------------------------------------- render textures

GRPTEXTURE* GRPCAMERA::MakeRenderTexture(uint32_t width, uint32_t height, uint8_t bytesPerPixel,
                                         uint8_t bitsPerPixel, uint32_t layerType,
                                         const char16_t* suffix)
{
  GRPTEXTURE* texture = new GRPTEXTURE();
  // The target mode decides the kind of texture, so it must be set before a render texture is
  // made. The cube takes bits per channel: 32 / 4 and 16 / 2 both give 8.
  if (targetMode == GRPCAMERA_TARGETMODE_TARGET)
    texture->Create(nullptr, 0, width, height, bytesPerPixel, bitsPerPixel, layerType);
  else
    texture->CreateCube(width, height, bytesPerPixel, bitsPerPixel / bytesPerPixel, layerType);
  GRPSTRING name;
  name.Format(u"%ls%ls", GetName()->Get(), suffix);
  texture->SetName(name.Get());
  // The library deletes the texture itself when it cannot make the material.
  if (!GRPMATERIALLIBRARY::GetInstance()->CreateMaterialFromTexture(texture))
    return nullptr;
  // Watched, or not used (it stays the library's).
  return GRPOBSERVING::Watch(this, texture) ? texture : nullptr;
}

bool GRPCAMERA::AttachRenderTexture(GRPTEXTURE* texture, uint32_t width, uint32_t height,
                                    uint32_t attachment)
{
  // Overwrites the pointer, so callers delete the former render target first.
  renderTarget = new GRPRENDERTARGET(width, height);
  renderTarget->Attach(texture, attachment);
  renderTextureID = texture->GetGLTexture();
  return true;
}

bool GRPCAMERA::CreateDepthRenderTexture(uint32_t width, uint32_t height)
{
  if (!width || !height)
    return false;
  GRPTEXTURE* texture = MakeRenderTexture(width, height, 2, 16, CAMERA_LAYER_DEPTH,
                                          u"::DepthRenderTexture");
  if (!texture)
    return false;
  // The former texture and render target are given up only once the new texture exists, so a
  // refusal leaves both in use.
  TakeRenderTexture(depthTexture, texture);
  DeleteRenderTarget();
  return AttachRenderTexture(texture, width, height, CAMERA_DEPTH_ATTACHMENT);
}

bool GRPCAMERA::CreateColorRenderTexture(uint32_t width, uint32_t height)
{
  if (!width || !height)
    return false;
  GRPTEXTURE* texture = MakeRenderTexture(width, height, 4, 32, CAMERA_LAYER_DIFFUSE,
                                          u"::DiffuseRenderTexture");
  if (!texture)
    return false;
  TakeRenderTexture(colorTexture, texture);
  // A camera keeps one render target: the previous one would otherwise leak.
  DeleteRenderTarget();
  return AttachRenderTexture(texture, width, height, CAMERA_COLOR_ATTACHMENT0);
}

//---------------------------------------------------------------- moves

void GRPCAMERA::MoveBy(const GRPVECTOR& direction, float sign)
{
  // Normalized, so the distance is moveStep whatever the vector's length. With the default 0.2, a
  // forward step along a backward of (0, 0, 1) takes z from 5 to 4.8.
  GRPVECTOR step = direction;
  step.Normalize();
  GRPVECTOR p = *GetPosition() + step * (moveStep * sign);
  SetPosition(p.x, p.y, p.z);
  // Refreshes the node only; the view matrix follows at the next BuildViewMatrix.
  Update();
}

void GRPCAMERA::MoveBackward() { MoveBy(backward, 1.0f); }
void GRPCAMERA::MoveForward() { MoveBy(backward, -1.0f); }
void GRPCAMERA::MoveUp() { MoveBy(worldUp, 1.0f); }
void GRPCAMERA::MoveDown() { MoveBy(worldUp, -1.0f); }
void GRPCAMERA::MoveSide() { MoveBy(sideVector, 1.0f); }
void GRPCAMERA::MoveOtherSide() { MoveBy(sideVector, -1.0f); }

bool GRPCAMERA::Orbit(float a, float b)
{
  // A target kept after the return to free mode still serves as the centre.
  GRPVECTOR centre = target ? *target->GetPosition() : GRPVECTOR(0.0f, 0.0f, 0.0f);
  float r = GRPVECTOR::GetDistance(centre, *GetPosition());
  // b is the angle from +Z and a the turn about Z from +X. With the centre at the origin and r =
  // 5, a = 0 and b = pi/2 give (5, 0, 0), while b = 0 gives (0, 0, 5).
  SetPosition(centre.x + r * sinf(b) * cosf(a), centre.y + r * sinf(b) * sinf(a),
              centre.z + r * cosf(b));
  return false;
}
