#ifndef MOPRA_GAME_INTROTIMELINE_H
#define MOPRA_GAME_INTROTIMELINE_H

#include <string>
#include <vector>

#include "game/gameclock.h"

namespace MOPRA
{
// The timing of the intro: its queued steps, the current one, the fade of
// the picture and the end of the sequence. The intro entity does what each
// step asks through a LISTENER.
class INTROTIMELINE
{
public:
  // Step types.
  static constexpr int STEP_PAUSE = 0;
  static constexpr int STEP_FADE_IN = 1;
  static constexpr int STEP_FADE_OUT = 2;
  static constexpr int STEP_SOUND = 6;
  static constexpr int STEP_MUSIC = 7;
  static constexpr int STEP_PAGE = 8;

  struct STEP
  {
    // Milliseconds; -1 never ends.
    int duration = 0;
    int type = 0;
    std::string resource;
  };

  class LISTENER
  {
  public:
    virtual ~LISTENER() = default;
    virtual void OnStepBegin(const STEP& step) = 0;
    // Once, when the steps have run out.
    virtual void OnFinished() = 0;
  };

  void AddStep(int duration, int type, const std::string& resource);
  // Enters the first step (or finishes at once when there is none).
  void Begin(GAMECLOCK::TIME now, LISTENER& listener);
  // One frame: true when the current step goes on (the entity draws with the
  // fade), false when a step ended this frame or the sequence is over.
  bool Update(GAMECLOCK::TIME now, LISTENER& listener);

  const std::vector<STEP>& GetSteps() const { return steps; }
  int GetIndex() const { return index; }
  float GetFade() const { return fade; }
  void SetFade(float value) { fade = value; }
  bool IsStarted() const { return started; }
  bool IsFinished() const { return finished; }

private:
  void NextStep(GAMECLOCK::TIME now, LISTENER& listener);
  static bool HasEnded(long long elapsed, int duration);

  std::vector<STEP> steps;
  int index = 0;
  float fade = 0.0f;
  GAMECLOCK::TIME stepStart;
  bool finished = false;
  bool started = false;
};
} // namespace MOPRA

#endif
