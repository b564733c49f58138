/*
 * Owns the clips of a model and moves them on by a fixed frame step. Bind must come before
 * Advance, since a channel without a target index reaches no node. Advance takes each clip's state
 * and time from the object's player, evaluates the clip and stores the new time and state there.
 */
#include "entity/mopraanimationset.h"

#include "entity/mopraanimation.h"
#include "entity/mopraanimationchannel.h"
#include "entity/mopraanimationclip.h"
#include "entity/mopraanimationplayer.h"
#include "entity/mopraframetime.h"
#include "entity/mopranode.h"
#include "entity/mopranodenames.h"
#include "entity/mopraobject.h"

namespace MOPRA
{
namespace ANIMATION
{
SET::~SET()
{
  for (auto& entry : clips)
    delete entry.second;
}

void SET::AddAnimation(CLIP* clip)
{
  if (!clip)
    return;
  CLIP*& slot = clips[clip->GetID()];
  // Adding the same clip twice must not delete it.
  if (slot != clip)
    delete slot;
  slot = clip;
}

CLIP* SET::GetAnimation(int32_t id) const
{
  auto found = clips.find(id);
  return found == clips.end() ? nullptr : found->second;
}

// The indices are stored in the set's own channels, so binding to another object replaces those of
// the names found there.
void SET::Bind(OBJECT* object)
{
  if (!object)
    return;
  const NODENAMES named(*object->GetNodes());
  for (auto& entry : clips)
  {
    if (!entry.second)
      continue;
    KVECTOR<CHANNEL*>* channels = entry.second->GetChannels();
    for (uint32_t c = 0; c < channels->size; c++)
    {
      CHANNEL* channel = channels->data[c];
      const int32_t at = channel ? named.IndexOf(channel->GetTargetName()) : -1;
      if (at >= 0)
        channel->SetTargetIndex(at);
    }
  }
}

void SET::SelectAnimation(int32_t id)
{
  for (auto& entry : clips)
    if (entry.second)
      entry.second->SetCurrent(entry.first == id);
}

void SET::Advance(OBJECT* object)
{
  if (!object)
    return;
  const int64_t dt = FrameTicks(FRAMETIME);
  PLAYER* player = object->GetPlayer();
  for (auto& entry : clips)
  {
    CLIP* clip = entry.second;
    if (!clip)
      continue;
    PLAYER::PLAYBACK& playback = player->GetPlayback(entry.first);
    switch (playback.state)
    {
    case PLAYER::PLAYING:
      playback.time = AddTicks(playback.time, dt);
      // Evaluate may clamp or wrap the time in place. It runs before the end test, so the closing
      // frame is still applied; after that a FINISHED clip is no longer evaluated.
      clip->Evaluate(&playback.time, object);
      if (playback.time >= clip->GetEnd() && !clip->GetLoop())
        playback.state = PLAYER::FINISHED;
      break;
    case PLAYER::PAUSED:
    case PLAYER::STOPPED:
    {
      // Shown at a time that stays where it was set: the clip's rounding
      // of a looping time is not written back.
      int64_t shown = playback.state == PLAYER::PAUSED ? playback.time : 0;
      clip->Evaluate(&shown, object);
      break;
    }
    default:
      break;
    }
  }
}

// The copied channels have target index -1, so the copy needs its own Bind.
void SET::CopyFrom(const SET& other)
{
  if (&other == this)
    return;
  for (auto& entry : clips)
    delete entry.second;
  clips.clear();
  name = other.name;
  for (const auto& entry : other.clips)
  {
    CLIP* clip = nullptr;
    if (entry.second)
    {
      clip = new CLIP();
      clip->CopyFrom(*entry.second);
    }
    clips[entry.first] = clip;
  }
}
} // namespace ANIMATION
} // namespace MOPRA
