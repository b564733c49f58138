/*
 * Feeds one animated property of a target from curves and defaults, mixing layers on the way.
 * Apply passes the defaults and then the curve values to Send, which blends them, remembers the
 * result in sent and hands it to the target. Where several layers drive the same property,
 * LinkLayers chains their nodes: a node reads the one below through SentValue, and Apply goes on
 * to those above. Curves have to be evaluated before Apply, which reads the values they hold.
 */
#include "geometry/grpanimationnode.h"

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationstack.h"
#include "graphics/grpanimatable.h"
#include "graphics/grpnode.h"

namespace GRPANIMATION
{
NODE::NODE()
{
  targetName.Set(u"NoTargetName");
}

bool NODE::AddCurve(uint32_t component, CURVE* curve)
{
  if (!curve)
    return false;
  if (layer)
    layer->AddCurve(curve);
  // A curve still holding its initial INT64_MAX and INT64_MIN leaves this range as it is.
  if (curve->GetFirstKeyTime() < firstKeyTime)
    firstKeyTime = curve->GetFirstKeyTime();
  if (curve->GetLastKeyTime() > lastKeyTime)
    lastKeyTime = curve->GetLastKeyTime();
  return curves.Add(component, curve);
}

void NODE::SetTarget(GRPANIMATABLE* value)
{
  target = value;
  // The control hears of the target if the node already sits in a layer whose stack has one;
  // otherwise just the pointer is set.
  CONTROL* control = layer && layer->GetStack() ? layer->GetStack()->GetControl() : nullptr;
  if (control && value)
    control->AddTarget(value, this);
}

void NODE::SetBelow(NODE* node)
{
  if (!node || node == this || below)
    return;
  // below is set once the upward link succeeded, so both directions agree.
  if (node->above.Add(this))
    below = node;
}

void NODE::LinkLayers(NODE* const* nodes, uint32_t count)
{
  for (uint32_t i = 0; i < count; i++)
  {
    NODE* node = nodes[i];
    if (!node || node->layerRank <= 0 || !node->target)
      continue;
    NODE* best = nullptr;
    for (uint32_t k = 0; k < count; k++)
    {
      NODE* other = nodes[k];
      // The highest rank under this node wins, and among equals the later in the array: of ranks
      // 0, 1 and 2, node 2 goes on 1 and 1 on 0.
      if (other && other->layerRank < node->layerRank && other->target == node->target &&
          other->propertyType == node->propertyType && (!best || other->layerRank >= best->layerRank))
        best = other;
    }
    node->SetBelow(best);
    if (!node->below)
      node->KeepStatics();
  }
}

void NODE::KeepStatics()
{
  // Once: a later link finds the values animated.
  if (statics.GetSize())
    return;
  auto* node = dynamic_cast<GRPNODE*>(target);
  GRPVECTOR* held = !node                                              ? nullptr
                    : propertyType == GRPANIMATABLE_CHANNEL_POSITION ? node->GetPosition()
                    : propertyType == GRPANIMATABLE_CHANNEL_ROTATION ? node->GetRotation()
                    : propertyType == GRPANIMATABLE_CHANNEL_SCALE    ? node->GetScale()
                                                                     : nullptr;
  // statics then stays empty, and without a node below Blended passes values through unmixed.
  if (!held)
    return;
  statics.Set(GRPANIMATABLE_COMPONENT_X, held->x);
  statics.Set(GRPANIMATABLE_COMPONENT_Y, held->y);
  statics.Set(GRPANIMATABLE_COMPONENT_Z, held->z);
}

double NODE::SentValue(uint32_t component) const
{
  return sent.Find(component) >= 0 ? sent.Get(component) : (double)defaults.Get(component, 0.0f);
}

double NODE::Blended(uint32_t component, double value) const
{
  // Below the lowest layer's node lies the target's own value.
  if (!below && statics.Find(component) < 0)
    return value;
  LAYERBLEND::KIND kind = propertyType == GRPANIMATABLE_CHANNEL_ROTATION ? LAYERBLEND::ROTATION
                          : propertyType == GRPANIMATABLE_CHANNEL_SCALE  ? LAYERBLEND::SCALE
                                                                         : LAYERBLEND::OTHER;
  const double under = below ? below->SentValue(component) : statics.Get(component);
  // The fixed weight goes in as a percent because AtWeight divides by 100: 0.5 becomes the
  // fallback 50 and comes back as 0.5.
  return weightNode ? blend.AtWeight(weightNode->FirstValue(100.0 * blend.GetWeight())).Blend(under, value, kind)
                    : blend.Blend(under, value, kind);
}

double NODE::FirstValue(double fallback) const
{
  if (curves.values.size && curves.values.data[0])
    return curves.values.data[0]->GetValue();
  return defaults.values.size ? (double)defaults.values.data[0] : fallback;
}

bool NODE::Send(uint32_t component, double value, double base)
{
  value = Blended(component, value);
  // Stored whatever the target answers, so nodes above find the blended value even after a
  // refusal.
  sent.Set(component, value);
  return target->SetAnimatedValue(this, (unsigned)propertyType, component, value, base);
}

void NODE::ApplyDefaults()
{
  if (!target)
    return;
  for (uint32_t i = 0; i < defaults.keys.size; i++)
    Send(defaults.keys.data[i], defaults.values.data[i], 0.0);
}

void NODE::Apply()
{
  if (!target)
    return;
  // Defaults go first so that a component without an active curve still gets its value; curves
  // then overwrite theirs.
  ApplyDefaults();
  for (uint32_t i = 0; i < curves.keys.size; i++)
  {
    CURVE* curve = curves.values.data[i];
    if (!curve || !curve->IsActive())
      continue;
    uint32_t component = curves.keys.data[i];
    // The default is not added in but travels apart as base: curve 5, offset 1 and default 2 send
    // 6 with base 2.
    double value = (double)curve->GetValue() + offsets.Get(component, 0.0f);
    double base = defaults.Get(component, 0.0f);
    for (uint32_t e = 0; e < extraTargets.size; e++)
      if (extraTargets.data[e])
        extraTargets.data[e]->SetAnimatedValue(this, (unsigned)propertyType, component, Blended(component, value),
                                               base);
    // A refusal switches the curve off, so later calls skip it and the component stays at its
    // default.
    if (!Send(component, value, base))
      curve->SetActive(false);
    // Send calls into the target; should that clear the pointer, the next Send would go through
    // null.
    if (!target)
      return;
  }
  // Later layers on the same property blend with what this one sent.
  for (uint32_t i = 0; i < above.size; i++)
    if (above.data[i])
      above.data[i]->Apply();
}
} // namespace GRPANIMATION
