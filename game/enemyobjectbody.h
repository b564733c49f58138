#ifndef MOPRA_GAME_ENEMYOBJECTBODY_H
#define MOPRA_GAME_ENEMYOBJECTBODY_H

#include "game/enemybody.h"

class ENEMY;
class PLAYER;

namespace MOPRA
{
class NODE;
class OBJECT;
} // namespace MOPRA

// A soldier's rules over its model in the arena and the heroine's record.
class ENEMYOBJECTBODY : public ENEMYBODY
{
public:
  ENEMYOBJECTBODY(ENEMY& enemy, PLAYER& heroine);

  GRPVECTOR GetToHeroine() override;
  void PlayAnimation(int id) override;
  void SetAnimationLoop(int id, bool loop) override;
  float GetAnimationProgress(int id) override;
  bool IsAnimationFinished(int id) override;
  void Walk(const GRPVECTOR& step) override;
  float GetElevationToHeroine() override;
  void HurtHeroine(float life) override;
  void Hide() override;
  void DropCard() override;

  // Turns the root to the heroine (no easing), then stands it upright.
  static void FaceHeroine(MOPRA::OBJECT* object, PLAYER& heroine);

private:
  ENEMY& enemy;
  PLAYER& heroine;
  MOPRA::OBJECT* object;
};

#endif
