#ifndef MOPRA_ENTITY_MOPRAANIMATIONPLAYER_H
#define MOPRA_ENTITY_MOPRAANIMATIONPLAYER_H

#include <cstddef>
#include <cstdint>
#include <map>

namespace MOPRA
{
class OBJECT;

namespace ANIMATION
{
class SET;

// Plays the animations of one set on an object's nodes: a state and a time
// (ticks) per animation id. Embedded in every object; the set is shared
// and not owned.
class PLAYER
{
public:
  enum STATE
  {
    NONE = 0,
    PAUSED = 1,
    PLAYING = 2,
    STOPPED = 3,
    FINISHED = 4
  };

  struct PLAYBACK
  {
    int32_t state = NONE;
    int64_t time = 0;
  };

  // Forgets every state; each id of the set starts at state 0, time 0.
  void SetAnimations(SET* set);
  SET* GetAnimations() const { return animations; }
  // Only one animation plays: from time 0, unless it is playing, stopped
  // or finished already.
  void Play(int32_t id);
  void SetState(int32_t id, int32_t state);
  int32_t GetState(int32_t id);
  void StopAll();
  void PauseAll();
  // time / (end - start) of the id's animation; 0 when the set lacks the
  // id or the animation has no length.
  void GetProgress(int32_t id, float* progress);
  // Nothing when GetProgress would give 0 for want of an animation.
  void SetProgress(int32_t id, float fraction);
  // One frame of the set on the object's nodes.
  void Advance(OBJECT* object);

  // The id's entry, made at state 0, time 0 when missing.
  PLAYBACK& GetPlayback(int32_t id) { return playbacks[id]; }
  size_t GetPlaybackCount() const { return playbacks.size(); }
  float GetSpeed() const { return speed; }
  void SetSpeed(float value) { speed = value; }
  int32_t GetStartID() const { return startID; }
  void SetStartID(int32_t id) { startID = id; }

private:
  float speed = 1.0f;
  std::map<int32_t, PLAYBACK> playbacks;
  int32_t startID = 0;
  SET* animations = nullptr;
};
} // namespace ANIMATION
} // namespace MOPRA

#endif
