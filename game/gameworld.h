#ifndef MOPRA_GAME_GAMEWORLD_H
#define MOPRA_GAME_GAMEWORLD_H

#include <vector>

#include "game/bonuscard.h"
#include "game/droppedcard.h"
#include "game/enemy.h"
#include "game/spawnpace.h"

namespace MOPRA
{
class MATERIAL;
}

// The game's process-wide state besides the heroine: every soldier and
// dropped card of the run (the arrays only grow), the level-up cards and
// the spawn pace.
struct GAMEWORLD
{
  std::vector<ENEMY> enemies;
  std::vector<DROPPEDCARD> droppedCards;
  std::vector<BONUSCARD> bonusCards;
  bool bonusMode = false;
  SPAWNPACE spawnPace;
  // Milliseconds a chosen bonus card has been held.
  int bonusPickTimer = 0;
  MOPRA::MATERIAL* cardsMaterial = nullptr;

  static GAMEWORLD& Get();
};

#endif
