#ifndef MOPRA_GAME_ENEMYBODY_H
#define MOPRA_GAME_ENEMYBODY_H

#include "foundation/grpvector.h"

// What a soldier's rules see of and do to its model and the heroine. The game
// gives the soldier's object; tests give a small table-driven body.
class ENEMYBODY
{
public:
  virtual ~ENEMYBODY() = default;
  // The heroine's root world position minus the soldier's.
  virtual GRPVECTOR GetToHeroine() = 0;
  virtual void PlayAnimation(int id) = 0;
  virtual void SetAnimationLoop(int id, bool loop) = 0;
  // 0 to 1.
  virtual float GetAnimationProgress(int id) = 0;
  virtual bool IsAnimationFinished(int id) = 0;
  // Turns the root towards the heroine, moves it by (step.x, 0, step.z) and
  // stands it upright again.
  virtual void Walk(const GRPVECTOR& step) = 0;
  // The elevation from the soldier's root to the heroine, in degrees.
  virtual float GetElevationToHeroine() = 0;
  virtual void HurtHeroine(float life) = 0;
  virtual void Hide() = 0;
  virtual void DropCard() = 0;
};

#endif
