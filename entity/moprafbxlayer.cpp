/*
 * Copies a layer's curve nodes into an animation clip as channels and curves, then fits the clip's
 * time range to them. BuildAnimation empties the clip first and suits the lowest layer, as it uses
 * neither blend nor weight; AddToAnimation stacks a further layer, linking its new channels to the
 * ones below them. Layers must therefore be added from the bottom up, since the search for a lower
 * channel sees just what the clip already holds.
 */
#include "entity/moprafbxlayer.h"

#include <memory> // unique_ptr

#include "entity/mopraanimationchannel.h"
#include "entity/mopraanimationclip.h"
#include "entity/mopraanimationcurve.h"
#include "entity/moprafbxcurve.h"
#include "entity/moprafbxcurvenode.h"

namespace MOPRA
{
namespace FBX
{
void LAYER::BuildAnimation(ANIMATION::CLIP* clip) const
{
  clip->GetCurves()->DeleteContents();
  clip->GetChannels()->DeleteContents();
  AddChannels(clip);
  FitRange(clip);
}

void LAYER::AddToAnimation(ANIMATION::CLIP* clip) const
{
  KVECTOR<ANIMATION::CHANNEL*>* channels = clip->GetChannels();
  // Taken before AddChannels appends: channels under this number belong to earlier layers, the
  // rest to this one.
  const uint32_t before = channels->size;
  AddChannels(clip);
  const ANIMATION::CURVE* keyedWeight = AddWeightCurve(clip);
  for (uint32_t i = before; i < channels->size; i++)
  {
    ANIMATION::CHANNEL* mine = channels->data[i];
    // The last channel before this layer's on the same property, else the
    // property's own values.
    mine->SetBelow(nullptr, blend, keyedWeight);
    // Runs from before - 1 down to 0, so the nearest layer below wins, and not at all when before
    // is 0.
    for (uint32_t k = before; k-- > 0;)
    {
      ANIMATION::CHANNEL* earlier = channels->data[k];
      if (earlier->GetTargetName() == mine->GetTargetName() && earlier->GetType() == mine->GetType() &&
          earlier->GetPropertyName() == mine->GetPropertyName())
      {
        mine->SetBelow(earlier, blend, keyedWeight);
        break;
      }
    }
  }
  FitRange(clip);
}

void LAYER::AddChannels(ANIMATION::CLIP* clip) const
{
  for (const CURVENODE* node : curveNodes)
  {
    if (node->bindings.empty())
      continue;
    // Channels and curves are the clip's once listed there; refused memory
    // (std::bad_alloc) before that takes them.
    std::unique_ptr<ANIMATION::CHANNEL> made(new ANIMATION::CHANNEL());
    node->FillChannel(made.get());
    clip->GetChannels()->Add(made.get());
    ANIMATION::CHANNEL* channel = made.release();
    for (const auto& entry : node->curves)
    {
      std::unique_ptr<ANIMATION::CURVE> curve(new ANIMATION::CURVE());
      curve->SetName(entry.first);
      // The record's segments are prepared once, on its first use; the
      // Bezier records are worked out as they are copied.
      CURVE* record = entry.second;
      if (record->segmentTypes.empty() && record->GetKeyCount() > 0)
        record->PrepareSegments(false);
      record->CopyKeys(curve.get());
      clip->GetCurves()->Add(curve.get());
      ANIMATION::CURVE* listed = curve.release();
      // ComponentOf gives 0 for a key it does not know, so without this test such a curve would
      // replace the one of "d|X"; it stays listed in the clip alone.
      if (entry.first == "d|X" || entry.first == "d|Y" || entry.first == "d|Z" || entry.first == "d|Visibility")
        channel->GetCurves()[CURVENODE::ComponentOf(entry.first)] = listed;
    }
  }
}

ANIMATION::CURVE* LAYER::AddWeightCurve(ANIMATION::CLIP* clip) const
{
  if (!weight)
    return nullptr;
  auto keyed = weight->curves.find("d|Weight");
  CURVE* record = keyed != weight->curves.end() ? keyed->second : nullptr;
  if (!record)
    return nullptr;
  auto* curve = new ANIMATION::CURVE();
  curve->SetName(keyed->first);
  if (record->segmentTypes.empty() && record->GetKeyCount() > 0)
    record->PrepareSegments(false);
  record->CopyKeys(curve);
  clip->GetCurves()->Add(curve);
  return curve;
}

void LAYER::FitRange(ANIMATION::CLIP* clip)
{
  bool any = false;
  int64_t start = 0, end = 0;
  for (uint32_t i = 0; i < clip->GetCurves()->size; i++)
  {
    ANIMATION::CURVE* curve = clip->GetCurves()->data[i];
    if (curve->GetKeyCount() == 0)
      continue;
    // The first keyed curve sets both ends, so the initial 0 never counts. Ranges 100 to 500 and
    // 50 to 300 give 50 to 500.
    start = any && start < curve->GetFirstTime() ? start : curve->GetFirstTime();
    end = any && end > curve->GetLastTime() ? end : curve->GetLastTime();
    any = true;
  }
  if (any)
    clip->SetRange(start, end);
}
} // namespace FBX
} // namespace MOPRA
