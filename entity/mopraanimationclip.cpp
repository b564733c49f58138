#include "entity/mopraanimationclip.h"

#include "entity/mopraanimation.h"
#include "entity/mopraanimationchannel.h"
#include "entity/mopraanimationcurve.h"

namespace MOPRA
{
namespace ANIMATION
{
CLIP::~CLIP()
{
  curves.DeleteContents();
  channels.DeleteContents();
}

int64_t CLIP::GetLength() const
{
  return SubtractTicks(end, start);
}

void CLIP::Evaluate(int64_t* time, OBJECT* object)
{
  if (!time || (start == 0 && end == 0))
    return;
  if (*time < start)
    *time = start;
  if (loop)
  {
    // Back by the clip's length, so that a clip starting after 0 comes
    // round to its own start.
    int64_t length = GetLength();
    if (*time > end && length > 0)
      *time -= length;
    *time = WholeTicks((double)(float)*time);
  }
  for (uint32_t i = 0; i < curves.size; i++)
    if (curves[i])
      curves[i]->Evaluate(*time);
  for (uint32_t i = 0; i < channels.size; i++)
    if (channels[i])
      channels[i]->Apply(object);
}

void CLIP::CopyFrom(const CLIP& other)
{
  if (&other == this)
    return;
  curves.DeleteContents();
  channels.DeleteContents();
  id = other.id;
  firstName = other.firstName;
  secondName = other.secondName;
  start = other.start;
  end = other.end;
  mode = other.mode;
  current = other.current;
  speed = other.speed;
  loop = other.loop;
  for (uint32_t i = 0; i < other.curves.size; i++)
  {
    CURVE* curve = new CURVE();
    if (other.curves[i])
      curve->CopyFrom(*other.curves[i]);
    curves.Add(curve);
  }
  // Our curve in the other animation's curve's place.
  auto ours = [&](const CURVE* theirs) -> CURVE* {
    for (uint32_t k = 0; theirs && k < other.curves.size; k++)
      if (other.curves[k] == theirs)
        return curves[k];
    return nullptr;
  };
  for (uint32_t i = 0; i < other.channels.size; i++)
  {
    CHANNEL* channel = new CHANNEL();
    if (other.channels[i])
      channel->CopyFrom(*other.channels[i]);
    // The copied map names the other animation's curves: point it at ours.
    for (auto& entry : channel->GetCurves())
      entry.second = ours(entry.second);
    // The channel below and the keyed weight too.
    int below = channel->GetBelow() ? other.channels.Find(channel->GetBelow()) : -1;
    if (channel->IsLayered())
      channel->SetBelow(below >= 0 && (uint32_t)below < channels.size ? channels[(uint32_t)below] : nullptr,
                        channel->GetBlend(), ours(channel->GetWeightCurve()));
    channels.Add(channel);
  }
}
} // namespace ANIMATION
} // namespace MOPRA
