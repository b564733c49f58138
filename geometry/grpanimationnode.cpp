#include "geometry/grpanimationnode.h"

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationstack.h"
#include "graphics/grpanimatable.h"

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
  if (curve->GetFirstKeyTime() < firstKeyTime)
    firstKeyTime = curve->GetFirstKeyTime();
  if (curve->GetLastKeyTime() > lastKeyTime)
    lastKeyTime = curve->GetLastKeyTime();
  return curves.Add(component, curve);
}

void NODE::SetTarget(GRPANIMATABLE* value)
{
  target = value;
  CONTROL* control = layer && layer->GetStack() ? layer->GetStack()->GetControl() : nullptr;
  if (control && value)
    control->AddTarget(value, this);
}

void NODE::ApplyDefaults()
{
  if (!target)
    return;
  for (uint32_t i = 0; i < defaults.keys.size; i++)
    target->SetAnimatedValue(this, (unsigned)propertyType, defaults.keys.data[i], defaults.values.data[i], 0.0);
}

void NODE::Apply()
{
  if (!target)
    return;
  ApplyDefaults();
  for (uint32_t i = 0; i < curves.keys.size; i++)
  {
    CURVE* curve = curves.values.data[i];
    if (!curve || !curve->IsActive())
      continue;
    uint32_t component = curves.keys.data[i];
    double value = (double)curve->GetValue() + offsets.Get(component, 0.0f);
    double base = defaults.Get(component, 0.0f);
    for (uint32_t e = 0; e < extraTargets.size; e++)
      if (extraTargets.data[e])
        extraTargets.data[e]->SetAnimatedValue(this, (unsigned)propertyType, component, value, base);
    if (!target->SetAnimatedValue(this, (unsigned)propertyType, component, value, base))
      curve->SetActive(false);
    if (!target)
      return;
  }
}
} // namespace GRPANIMATION
