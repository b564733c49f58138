#ifndef MOPRA_GAME_REWARD_H
#define MOPRA_GAME_REWARD_H

// Reward kinds; also the frame of the power-up sheet a bonus card shows.
enum REWARD
{
  REWARD_BANE_DIAMOND = 0,
  REWARD_DAMAGE_UP = 1,
  REWARD_SPEED_UP = 2,
  REWARD_LIFE_UP = 3,
  REWARD_BANE_CLUB = 4,
  REWARD_LIFE_REGEN = 5,
  REWARD_AMMO_UP = 6,
  REWARD_SHOT_SPEED = 7,
  REWARD_BANE_HEART = 8,
  REWARD_CARD_POOL = 9,
  REWARD_BANE_SPADE = 10
};

#endif
