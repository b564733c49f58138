/*
 * Gives a stack without a time range the span of its curves' keys, and supplies the message for a
 * range left out. The span is gathered over the curves of all layers first, then written alike to
 * the stack and its layers.
 */
#include "import/fbxtakerange.h"

#include "foundation/kfbxnumbers.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationstack.h"

void FBXTAKERANGE::SpanKeysWhenUntimed(GRPANIMATION::STACK* stack)
{
  // Either end being other than 0 counts as a written range and is kept.
  if (!stack || stack->GetLocalStart() || stack->GetLocalStop())
    return;
  bool keyed = false;
  int64_t first = 0, last = 0;
  KVECTOR<GRPANIMATION::LAYER*>* layers = stack->GetLayers();
  for (uint32_t l = 0; l < layers->size; l++)
    for (uint32_t c = 0; layers->data[l] && c < layers->data[l]->GetCurves()->size; c++)
    {
      const GRPANIMATION::CURVE* curve = layers->data[l]->GetCurves()->data[c];
      if (!curve || !curve->keyTimes.size || !curve->keyValues.size)
        continue;
      // Until keyed is set, the zeros in first and last are no real times; without that test, keys
      // from 100 to 200 would give a span starting at 0.
      first = keyed && first < curve->GetFirstKeyTime() ? first : curve->GetFirstKeyTime();
      last = keyed && last > curve->GetLastKeyTime() ? last : curve->GetLastKeyTime();
      keyed = true;
    }
  // A single key time gives no span, so the range stays 0 to 0.
  if (!keyed || last <= first)
    return;
  stack->SetLocalStart(first);
  stack->SetStart(first);
  stack->SetLocalStop(last);
  stack->SetStop(last);
  for (uint32_t l = 0; l < layers->size; l++)
    if (layers->data[l])
    {
      layers->data[l]->SetStart(first);
      layers->data[l]->SetStop(last);
    }
}

std::string FBXTAKERANGE::LeftOut(std::string_view file, std::string_view take, std::string_view property)
{
  return KFBXNUMBERS::RangeLeftOut(file, take, property);
}
