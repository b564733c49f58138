#ifndef MOPRA_ENTITY_MOPRAFBXLAYER_H
#define MOPRA_ENTITY_MOPRAFBXLAYER_H

#include <cstdint>
#include <string>
#include <vector>

namespace MOPRA
{
namespace ANIMATION
{
class CLIP;
}

namespace FBX
{
struct CURVENODE;

// One AnimationLayer while a file is read: its curve nodes in connection
// order.
struct LAYER
{
  // Replaces the animation's curves and channels by one channel per bound
  // curve node and one curve per curve record; sets its range.
  void BuildAnimation(ANIMATION::CLIP* clip) const;

  std::string name;
  int64_t id = 0;
  std::vector<CURVENODE*> curveNodes;
};
} // namespace FBX
} // namespace MOPRA

#endif
