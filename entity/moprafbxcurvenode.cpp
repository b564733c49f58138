/*
 * Translates the FBX property names and channel keys of a curve node into the channel types and
 * component numbers of the animation, and fills a channel's name, target and defaults with them;
 * the curves themselves are left to the caller.
 */
#include "entity/moprafbxcurvenode.h"

#include "entity/mopraanimationchannel.h"

namespace MOPRA
{
namespace FBX
{
int32_t CURVENODE::TypeOf(const std::string& property)
{
  if (property == "Lcl Translation")
    return ANIMATION::CHANNEL::TRANSLATION;
  if (property == "Lcl Rotation")
    return ANIMATION::CHANNEL::ROTATION;
  if (property == "Lcl Scaling")
    return ANIMATION::CHANNEL::SCALE;
  if (property == "Visibility")
    return ANIMATION::CHANNEL::VISIBILITY;
  return ANIMATION::CHANNEL::OTHER;
}

int32_t CURVENODE::ComponentOf(const std::string& key)
{
  return key == "d|Y" ? 1 : key == "d|Z" ? 2 : key == "d|Visibility" ? 3 : 0;
}

void CURVENODE::FillChannel(ANIMATION::CHANNEL* channel) const
{
  channel->SetName(name);
  if (!bindings.empty())
  {
    // The map is ordered by property name: "Lcl Rotation" comes before "Lcl Translation".
    const auto& first = *bindings.begin();
    channel->SetPropertyName(first.first);
    channel->SetTargetName(first.second);
    channel->SetType(TypeOf(first.first));
  }
  for (const auto& entry : defaults)
    channel->GetDefaults()[ComponentOf(entry.first)] = entry.second;
}
} // namespace FBX
} // namespace MOPRA
