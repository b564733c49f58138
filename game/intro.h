#ifndef MOPRA_GAME_INTRO_H
#define MOPRA_GAME_INTRO_H

#include <string>

#include "entity/mopraentity.h"
#include "foundation/grpsubject.h"
#include "game/gameclock.h"
#include "game/introtimeline.h"

class GRPWIDGETPASS;

namespace MOPRA
{
class MATERIAL;

// The splash sequence before the game: full-screen pictures faded in and
// out, sounds, pauses and a page in the intro's own pass. A screen quad drawn
// with the program "intro"; tells its observers 28 when the steps run out.
class INTRO : public ENTITY, public GRPSUBJECT
{
public:
  static constexpr int SUBJECT_TYPE = 40;
  static constexpr int EVENT_FINISHED = 28;

  INTRO();
  ~INTRO() override;

  void AddStep(int duration, int type, const std::string& resource);
  // One frame: starts the sequence at the first call, then advances it and
  // hands the fade to the program.
  bool Update() override;
  int GetSubjectType() const override { return SUBJECT_TYPE; }

  float GetFade() const { return timeline.GetFade(); }
  const INTROTIMELINE& GetTimeline() const { return timeline; }
  GRPWIDGETPASS* GetPass() const { return pass; }
  void SetClock(GAMECLOCK* value) { clock = value; }

private:
  // Does what a step asks as it begins; the end of the sequence.
  class STEPS : public INTROTIMELINE::LISTENER
  {
  public:
    explicit STEPS(INTRO* owner) : owner(owner) {}
    void OnStepBegin(const INTROTIMELINE::STEP& step) override;
    void OnFinished() override;

  private:
    INTRO* owner;
  };

  // Materials of the pictures, the page pass, the screen quad.
  void Start();
  void MakePagePass(const std::string& page);
  static bool ShowsPicture(const INTROTIMELINE::STEP& step);
  static MATERIAL* MakePictureMaterial(const std::string& picture);
  static void PlaySound(const std::string& name);

  INTROTIMELINE timeline;
  STEPS steps{this};
  GAMECLOCK* clock = &GAMECLOCK::Get();
  GRPWIDGETPASS* pass = nullptr;
};
} // namespace MOPRA

#endif
