#ifndef MOPRA_ENTITY_MOPRAFBXLAYER_H
#define MOPRA_ENTITY_MOPRAFBXLAYER_H

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/grpanimationlayerblend.h"

namespace MOPRA
{
namespace ANIMATION
{
class CLIP;
class CURVE;
} // namespace ANIMATION

namespace FBX
{
struct CURVENODE;

// One AnimationLayer while a file is read: its curve nodes in connection
// order and how it blends with the layers before it.
struct LAYER
{
  // Replaces the animation's curves and channels by one channel per bound
  // curve node and one curve per curve record; sets its range.
  void BuildAnimation(ANIMATION::CLIP* clip) const;
  // Adds the layer's channels and curves to the animation of the layers
  // before it: a channel on a property one of theirs drives blends with
  // it. Widens the range.
  void AddToAnimation(ANIMATION::CLIP* clip) const;

  std::string name;
  int64_t id = 0;
  std::vector<CURVENODE*> curveNodes;
  GRPANIMATION::LAYERBLEND blend;
  // The curve node keying the layer's weight (percent), or null.
  CURVENODE* weight = nullptr;

private:
  void AddChannels(ANIMATION::CLIP* clip) const;
  // The clip's curve of the keyed weight, made from the weight's curve
  // node; null without one.
  ANIMATION::CURVE* AddWeightCurve(ANIMATION::CLIP* clip) const;
  // The range of every keyed curve of the animation.
  static void FitRange(ANIMATION::CLIP* clip);
};
} // namespace FBX
} // namespace MOPRA

#endif
