#include "entity/mopraanimationchannel.h"

#include "entity/mopraanimationcurve.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"

namespace MOPRA
{
namespace ANIMATION
{
namespace
{
bool IsComponent(int32_t component)
{
  return component >= 0 && component < 4;
}
} // namespace

void CHANNEL::Apply(OBJECT* object)
{
  // The visibility keeps its last value unless something writes it; a
  // component without a default or curve, the property's own.
  values[0] = rest[0];
  values[1] = rest[1];
  values[2] = rest[2];
  for (const auto& entry : defaults)
    if (IsComponent(entry.first))
      values[entry.first] = (float)entry.second;
  for (const auto& entry : curves)
    if (IsComponent(entry.first) && entry.second)
      values[entry.first] = entry.second->GetValue();
  if (layered)
  {
    GRPANIMATION::LAYERBLEND::KIND kind = type == ROTATION ? GRPANIMATION::LAYERBLEND::ROTATION
                                          : type == SCALE  ? GRPANIMATION::LAYERBLEND::SCALE
                                                           : GRPANIMATION::LAYERBLEND::OTHER;
    const GRPANIMATION::LAYERBLEND how = weightCurve ? blend.AtWeight(weightCurve->GetValue()) : blend;
    // A component the layer gives no value (no default, no curve) keeps
    // the value below: the earlier layers', else the property's own.
    for (int32_t c = 0; c < 3; c++)
    {
      const float under = below ? below->values[c] : rest[c];
      bool own = defaults.count(c) || (curves.count(c) && curves[c]);
      values[c] = own ? (float)how.Blend(under, values[c], kind) : under;
    }
  }
  if (!object || targetIndex < 0 || (uint32_t)targetIndex >= object->GetNodes()->size)
    return;
  if (NODE* node = object->GetNodes()->data[targetIndex])
    node->ApplyAnimation(this);
}

void CHANNEL::CopyFrom(const CHANNEL& other)
{
  name = other.name;
  propertyName = other.propertyName;
  type = other.type;
  targetName = other.targetName;
  defaults = other.defaults;
  curves = other.curves;
  below = other.below;
  layered = other.layered;
  for (int32_t c = 0; c < 3; c++)
    rest[c] = other.rest[c];
  blend = other.blend;
  weightCurve = other.weightCurve;
  targetIndex = -1;
}
} // namespace ANIMATION
} // namespace MOPRA
