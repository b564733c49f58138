/*
 * Keeps a state and a time for each animation id and leaves the evaluation to the set. Times are
 * ticks on the file's timeline, so progress is measured from the clip's start and not from 0.
 * Looking up an id that has no entry creates one at state NONE.
 */
#include "entity/mopraanimationplayer.h"

#include "entity/mopraanimation.h"
#include "entity/mopraanimationclip.h"
#include "entity/mopraanimationset.h"

namespace MOPRA
{
namespace ANIMATION
{
namespace
{
// The animation's length in ticks, 0 when the set lacks the id.
int64_t LengthOf(SET* set, int32_t id)
{
  CLIP* clip = set ? set->GetAnimation(id) : nullptr;
  return clip ? clip->GetLength() : 0;
}

// Where the animation starts on its file's timeline (times count from
// there, not from the clip's start); 0 when the set lacks the id.
int64_t StartOf(SET* set, int32_t id)
{
  CLIP* clip = set ? set->GetAnimation(id) : nullptr;
  return clip ? clip->GetStart() : 0;
}
} // namespace

void PLAYER::SetAnimations(SET* set)
{
  playbacks.clear();
  animations = set;
  if (!set)
    return;
  for (const auto& entry : set->GetAnimations())
    playbacks[entry.first] = PLAYBACK();
}

// Clearing the map drops the other animations back to NONE. A paused animation starts over from 0,
// while a stopped or finished one needs SetState to play again.
void PLAYER::Play(int32_t id)
{
  auto found = playbacks.find(id);
  if (found != playbacks.end() && found->second.state >= PLAYING)
    return;
  playbacks.clear();
  playbacks[id].state = PLAYING;
}

// The time goes back to 0 even if the state is the same, so a progress has to be set after the
// state.
void PLAYER::SetState(int32_t id, int32_t state)
{
  PLAYBACK& playback = playbacks[id];
  playback.state = state;
  playback.time = 0;
}

int32_t PLAYER::GetState(int32_t id)
{
  return playbacks[id].state;
}

void PLAYER::StopAll()
{
  for (auto& entry : playbacks)
  {
    entry.second.state = STOPPED;
    entry.second.time = 0;
  }
}

void PLAYER::PauseAll()
{
  if (!animations)
    return;
  for (const auto& entry : animations->GetAnimations())
    if (entry.second && entry.second->GetMode() == 2)
      SetState(entry.first, PAUSED);
}

void PLAYER::GetProgress(int32_t id, float* progress)
{
  if (!progress)
    return;
  int64_t length = LengthOf(animations, id);
  // A clip from 100 to 300 at time 150 gives 50 / 200 = 0.25.
  double time = (double)playbacks[id].time - (double)StartOf(animations, id);
  *progress = length == 0 ? 0.0f : (float)(time / (double)length);
}

void PLAYER::SetProgress(int32_t id, float fraction)
{
  int64_t length = LengthOf(animations, id);
  if (length == 0)
    return;
  // The reverse of GetProgress: start 100, length 200 and fraction 0.25 give 150. The fraction is
  // not clamped.
  playbacks[id].time = AddTicks(StartOf(animations, id), WholeTicks((double)length * (double)fraction));
}

void PLAYER::Advance(OBJECT* object)
{
  if (animations)
    animations->Advance(object);
}
} // namespace ANIMATION
} // namespace MOPRA
