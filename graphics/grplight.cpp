/*
 * Holds a light as a camera-like node and packs its values into two matrices, lightData and
 * lightColor. PackLightData writes them from the fields; UpdateViewSpaceData then overwrites the
 * position, and with a target slots 8 to 11, with view-space values, so it has to follow a pack.
 * The intensity setters refresh their slot at once, while attenuation waits for the next pack. A
 * spot's shadow texture takes two steps: packing only marks it pending, and the view-space update
 * creates it.
 */
#include "graphics/grplight.h"

#include "foundation/klogsink.h"
#include "graphics/grprendertarget.h"

// Components of the light colour channel.
static const unsigned LIGHT_COMPONENT_RED = 2, LIGHT_COMPONENT_RED_ALT = 15;
static const unsigned LIGHT_COMPONENT_GREEN = 3, LIGHT_COMPONENT_GREEN_ALT = 16;
static const unsigned LIGHT_COMPONENT_BLUE = 4, LIGHT_COMPONENT_BLUE_ALT = 17;
static const unsigned LIGHT_COMPONENT_ALPHA = 18;

GRPLIGHT::GRPLIGHT()
{
  SetSubjectType(GRPLIGHT_SUBJECT_TYPE);
  type = GRPLIGHT_SUBJECT_TYPE;
  SetName(u"Default Light Name");
  targetMode = GRPCAMERA_TARGETMODE_FREE;
  target = nullptr;
  // Both packed matrices stay zero until the first pack or intensity change.
}

GRPLIGHT::~GRPLIGHT()
{
  // Sent first, while the render target still exists for observers that look at the light.
  Notify(GRPSUBJECT_EVENT_DELETED);
  DeleteRenderTarget();
}

//---------------------------------------------------------------- intensity

void GRPLIGHT::StoreEffectiveIntensity()
{
  // Intensity is a percentage: 50 with scale 1 and multiplier 2 gives 50 / 100 * 1 * 2 = 1.0.
  lightData.m[7] = intensity / 100.0f * unitScaleFactor * multiplier;
}

void GRPLIGHT::SetIntensity(float percent)
{
  intensity = percent;
  StoreEffectiveIntensity();
}

void GRPLIGHT::SetMultiplier(float value)
{
  multiplier = value;
  StoreEffectiveIntensity();
}

void GRPLIGHT::SetUnitScaleFactor(float value)
{
  unitScaleFactor = value;
  StoreEffectiveIntensity();
}

void GRPLIGHT::SetAttenuation(float constant, float linear, float quadratic, float cubic)
{
  constantAttenuation = constant;
  linearAttenuation = linear;
  quadraticAttenuation = quadratic;
  cubicAttenuation = cubic;
}

//---------------------------------------------------------------- packing

void GRPLIGHT::PackLightData()
{
  float* d = lightData.m;
  const GRPVECTOR* p = GetPosition();
  d[0] = p->x;
  d[1] = p->y;
  d[2] = p->z;
  d[3] = 1.0f;
  // One is added to the constant term: 0 is packed as 1, 0.5 as 1.5.
  d[4] = constantAttenuation + 1.0f;
  d[5] = linearAttenuation;
  d[6] = quadraticAttenuation;
  StoreEffectiveIntensity();
  d[8] = innerAngle;
  d[9] = outerAngle;
  d[10] = 1.0f;
  d[11] = 1.0f;

  float* c = lightColor.m;
  const GRPCOLOR* colors[3] = {&ambientColor, &diffuseColor, &specularColor};
  for (int i = 0; i < 3; i++)
  {
    // Row i starts at i * 4, so specular green lands in c[9]. Alpha is sent as 1 whatever the
    // colours hold.
    c[i * 4 + 0] = colors[i]->GetRed();
    c[i * 4 + 1] = colors[i]->GetGreen();
    c[i * 4 + 2] = colors[i]->GetBlue();
    c[i * 4 + 3] = 1.0f;
  }
  c[12] = c[13] = c[14] = 0.0f;
  c[15] = 1.0f;

  if (lightType == GRPLIGHT_TYPE_SPOT && !renderTarget && viewport.GetProjectionMatrix())
    shadowTexturePending = true;
}

bool GRPLIGHT::MakeShadowTexture()
{
  // Cleared before the attempt, so a failed creation is not repeated on each update, only after
  // another pack asks for it.
  shadowTexturePending = false;
  viewport.SetWindowSize((float)GRPLIGHT_SHADOW_TEXTURE_SIZE, (float)GRPLIGHT_SHADOW_TEXTURE_SIZE);
  viewport.Update();
  return CreateDepthRenderTexture(GRPLIGHT_SHADOW_TEXTURE_SIZE, GRPLIGHT_SHADOW_TEXTURE_SIZE);
}

bool GRPLIGHT::CreatePendingShadowTexture()
{
  if (!shadowTexturePending)
    return false;
  if (renderTarget || !viewport.GetProjectionMatrix())
  {
    shadowTexturePending = false;
    return false;
  }
  return MakeShadowTexture();
}

bool GRPLIGHT::CreateShadowTexture()
{
  DeleteRenderTarget();
  MakeShadowTexture();
  return true;
}

void GRPLIGHT::UpdateViewSpaceData(const GRPMATRIX& view)
{
  CreatePendingShadowTexture();
  // The node's local-changed flag is never cleared once set, so the update
  // always runs. Light and target are sent at their world places.
  Update();
  UpdateWorldMatrix();
  GRPVECTOR p = view.TransformPoint(GetWorldPosition());
  lightData.m[0] = p.x;
  lightData.m[1] = p.y;
  lightData.m[2] = p.z;
  // Until the next pack, the target's view-space place replaces the cone angles in slots 8 and 9
  // and the ones in 10 and 11.
  if (target)
  {
    BuildViewMatrix();
    GRPVECTOR t = view.TransformPoint(target->GetWorldPosition());
    lightData.m[8] = t.x;
    lightData.m[9] = t.y;
    lightData.m[10] = t.z;
    lightData.m[11] = 1.0f;
    direction = target->GetWorldPosition() - GetWorldPosition();
    direction.Normalize();
  }
  const GRPMATRIX* projection = viewport.GetProjectionMatrix();
  if (shadowCube)
  {
    // The cube case only moves the light to the origin: with the light at x 3, a point at x 5
    // comes out at x 2.
    GRPVECTOR at = GetWorldPosition();
    lightSpace.BuildTranslationMatrix(-at.x, -at.y, -at.z);
  }
  else if (projection)
    lightSpace.GetMultiplicationMatrix(*projection, viewMatrix);
}

//---------------------------------------------------------------- viewport, copy, channels

bool GRPLIGHT::SetViewport(GRPVIEWPORT* source)
{
  if (!GRPCAMERA::SetViewport(source))
    return false;
  float width = 0.0f, height = 0.0f;
  viewport.GetWindowSize(&width, &height);
  // A scale of 2 turns an 800 by 600 window into 1600 by 1200 for the shadow.
  viewport.SetWindowSize(width * shadowViewportScale, height * shadowViewportScale);
  // Parallel rays: a scene's perspective would shadow it as a point.
  if (lightType == GRPLIGHT_TYPE_DIRECTIONAL)
    viewport.SetProjectionType(GRPVIEWPORT::PROJECTION_ORTHOGRAPHIC);
  viewport.Update();
  // Reset on each successful call, so a different field of view must be set afterwards.
  fieldOfView = 45.0f;
  return true;
}

namespace
{
// The subscriptions a copy makes before it changes anything, taken back
// unless it keeps them.
class AHEAD
{
public:
  AHEAD() = default;
  AHEAD(const AHEAD&) = delete;
  AHEAD& operator=(const AHEAD&) = delete;
  // Undoes the recorded subscriptions, newest first; after Keep the count is 0 and nothing is
  // undone.
  ~AHEAD()
  {
    while (count)
    {
      count--;
      observers[count]->Unsubscribe(subjects[count]);
    }
  }
  // The observer watches the subject: a subscription of its own (again),
  // or the one it has; false when memory is refused.
  bool Watch(GRPOBSERVER* observer, GRPSUBJECT* subject, bool again)
  {
    // A subscription that was there before is accepted without being recorded, so a rollback does
    // not take it away.
    if (!subject || (!again && observer->FindSubject(subject) >= 0))
      return true;
    if (!observer->SubscribeInFreeSlot(subject))
      return false;
    observers[count] = observer;
    subjects[count++] = subject;
    return true;
  }
  void Keep() { count = 0; }

private:
  // Four is the most CopyFrom can ask for: the light on its target and up node, and each of them
  // on the light. Watch does not check the bound, so a fifth needs larger arrays.
  GRPOBSERVER* observers[4] = {};
  GRPSUBJECT* subjects[4] = {};
  int count = 0;
};
} // namespace

bool GRPLIGHT::CopyFrom(GRPLIGHT* other)
{
  if (!other)
    return false;
  // The nodes the copy hangs on itself are watched, and watch it as their
  // parent, before anything changes: refused memory leaves it as it was.
  GRPNODE* target = other->lightType == GRPLIGHT_TYPE_DIRECTIONAL ? other->GetTarget() : nullptr;
  // The local target hides the member of that name and is null unless the other light is
  // directional.
  GRPNODE* up = other->GetUpNode();
  AHEAD ahead;
  auto hangs = [&](GRPNODE* node) { return !node || node->GetAttachedTo() == this || ahead.Watch(node, this, true); };
  if (!ahead.Watch(this, target, false) || !ahead.Watch(this, up, false) || !hangs(target) ||
      (up != target && !hangs(up)))
  {
    KLOGSINK::Log("GRPLIGHT::CopyFrom", 4, "no memory to take the copied light's nodes; the light is left as it was");
    return false;
  }
  // Nothing below ends the copy early, so the subscriptions can stay.
  ahead.Keep();
  diffuseColor = other->diffuseColor;
  ambientColor = other->ambientColor;
  specularColor = other->specularColor;
  decayType = other->decayType;
  SetAttenuation(other->constantAttenuation, other->linearAttenuation, other->quadraticAttenuation,
                 other->cubicAttenuation);
  intensity = other->intensity;
  lightType = other->lightType;
  unitScaleFactor = other->unitScaleFactor;
  multiplier = other->multiplier;
  // Done once, after all three factors are in place; the other packed slots wait for the next
  // PackLightData.
  StoreEffectiveIntensity();
  shadowSetting = other->shadowSetting;
  // A spot read from a file keeps its cone.
  innerAngle = other->innerAngle;
  outerAngle = other->outerAngle;

  switch (lightType)
  {
  case GRPLIGHT_TYPE_POINT:
    targetMode = GRPCAMERA_TARGETMODE_FREE;
    break;
  case GRPLIGHT_TYPE_DIRECTIONAL:
    targetMode = GRPCAMERA_TARGETMODE_TARGET;
    // Watched and watching already: these ask for no memory.
    SetTarget(target);
    if (target)
      target->Rejoin(this);
    viewport.SetProjectionType(GRPVIEWPORT::PROJECTION_ORTHOGRAPHIC);
    break;
  case GRPLIGHT_TYPE_SPOT:
    targetMode = GRPCAMERA_TARGETMODE_TARGET;
    break;
  }
  fieldOfView = other->fieldOfView;
  focalLength = other->focalLength;
  if (up)
  {
    SetUpNode(up);
    up->Rejoin(this);
  }
  return true;
}

// For the light's own channels value replaces the old one and base is not used; other channels go
// to GRPNODE.
bool GRPLIGHT::SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component,
                                double value, double base)
{
  bool result = true;
  if (channel == GRPANIMATABLE_CHANNEL_DIFFUSECOLOR)
  {
    float v = (float)value;
    if (component == LIGHT_COMPONENT_RED || component == LIGHT_COMPONENT_RED_ALT)
      diffuseColor.SetRed(v);
    else if (component == LIGHT_COMPONENT_GREEN || component == LIGHT_COMPONENT_GREEN_ALT)
      diffuseColor.SetGreen(v);
    else if (component == LIGHT_COMPONENT_BLUE || component == LIGHT_COMPONENT_BLUE_ALT)
      diffuseColor.SetBlue(v);
    else if (component == LIGHT_COMPONENT_ALPHA)
      diffuseColor.SetAlpha(v);
    else
      return true;
  }
  else if (channel == GRPANIMATABLE_CHANNEL_INTENSITY)
    SetIntensity((float)value);
  else
    result = GRPNODE::SetAnimatedValue(node, channel, component, value, base);

  // Channels handled by the base class come here too, since they can move the light and its
  // position is packed.
  MarkDirty();
  if (IsDirty())
    PackLightData();
  return result;
}
