/*
 * Takes a layer's blend settings from named properties and mixes its values with those below by
 * weight, as override, product or sum.
 */
#include "geometry/grpanimationlayerblend.h"

#include <cmath> // pow

namespace GRPANIMATION
{
bool LAYERBLEND::Read(std::string_view name, double value)
{
  if (name == "Weight")
    weight = value / 100.0;
  else if (name == "BlendMode")
    mode = value == OVERRIDE || value == OVERRIDE_PASSTHROUGH ? (int32_t)value : ADDITIVE;
  else if (name == "RotationAccumulationMode")
    return true; // Euler angles add by component, by layer or by channel alike
  else if (name == "ScaleAccumulationMode")
    scaleMode = value == SCALE_ADDITIVE ? SCALE_ADDITIVE : SCALE_MULTIPLY;
  else
    return false;
  return true;
}

double LAYERBLEND::Blend(double below, double value, KIND kind) const
{
  if (mode != ADDITIVE)
    return below + weight * (value - below);
  // A negative value has no real fractional power, so 0 and less blend linearly: at weight 0.5
  // over 2, value 4 gives 2 * 2 = 4 and value -1 gives 2 * (1 - 1) = 0.
  if (kind == SCALE && scaleMode == SCALE_MULTIPLY)
    return value > 0.0 ? below * std::pow(value, weight) : below * (1.0 + weight * (value - 1.0));
  return below + weight * value;
}
} // namespace GRPANIMATION
