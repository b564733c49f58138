/*
 * Checks which reward each bonus card index and draw from 0 to 3 gives, comparing
 * BONUSCARD::RollKind with a written-out table.
 */
#include <gtest/gtest.h>

#include "game/bonuscard.h"
#include "game/reward.h"

TEST(BonusCard, RollTable)
{
  const int table[3][4] = {
      {REWARD_BANE_HEART, REWARD_BANE_DIAMOND, REWARD_BANE_SPADE, REWARD_BANE_CLUB},
      {REWARD_SHOT_SPEED, REWARD_LIFE_REGEN, REWARD_SPEED_UP, REWARD_DAMAGE_UP},
      {REWARD_DAMAGE_UP, REWARD_LIFE_UP, REWARD_LIFE_UP, REWARD_AMMO_UP}};
  for (int index = 0; index < 3; index++)
    for (int r = 0; r < 4; r++)
      EXPECT_EQ(BONUSCARD::RollKind(index, r), table[index][r]) << index << "," << r;
  // Index 3 ignores the draw.
  for (int r = 0; r < 4; r++)
    EXPECT_EQ(BONUSCARD::RollKind(3, r), REWARD_DAMAGE_UP);
  // The card pool reward must not come from any of these rolls.
  for (int index = 0; index < 4; index++)
    for (int r = 0; r < 4; r++)
      EXPECT_NE(BONUSCARD::RollKind(index, r), REWARD_CARD_POOL);
}
