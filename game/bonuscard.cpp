#include "game/bonuscard.h"

#include "game/reward.h"

int BONUSCARD::RollKind(int index, int r)
{
  // Card 0 banes a suit, card 1 the shot and walk, card 2 damage, life and
  // ammunition. The larger card pool is never rolled.
  static const int kinds[3][4] = {
      {REWARD_BANE_HEART, REWARD_BANE_DIAMOND, REWARD_BANE_SPADE, REWARD_BANE_CLUB},
      {REWARD_SHOT_SPEED, REWARD_LIFE_REGEN, REWARD_SPEED_UP, REWARD_DAMAGE_UP},
      {REWARD_DAMAGE_UP, REWARD_LIFE_UP, REWARD_LIFE_UP, REWARD_AMMO_UP}};
  if (index < 0 || index > 2 || r < 0 || r > 3)
    return REWARD_DAMAGE_UP;
  return kinds[index][r];
}
