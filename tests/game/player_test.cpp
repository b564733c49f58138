/*
 * Checks the player's rules for experience, rewards, ammunition, mouse fire, regeneration and
 * bullet look, calling PLAYER directly without a running game. Players are built fresh, so the
 * expected numbers start from the defaults: level 1, 100 experience needed, card pool 2, 100
 * ammunition. In the ammunition test the order of calls matters: SetFireTarget decides whether she
 * fires, then StepFiring spends or refills and reports the sound and emitter changes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/player.h"
#include "game/reward.h"
#include "tests/game/gamerig.h"

// Experience is added one point at a time; a level comes when exp passes
// the threshold (strictly greater).
TEST(Player, LevelThresholds)
{
  PLAYER player;
  // With a pool of 1 each call adds exactly one point; the default of 2 would step from 100 to 102
  // and miss 101.
  player.cardPool = 1.0f;
  std::vector<int> thresholds;
  while (thresholds.size() < 6)
  {
    // Read before the call, because a level-up replaces it with the next threshold.
    int needed = player.expNeeded;
    if (player.AddExperience(1))
    {
      // Experience is not reset by a level, so the thresholds are running totals: level 2 comes at
      // 101, level 3 at 151.
      EXPECT_EQ(player.exp, needed + 1);
      thresholds.push_back(needed);
    }
  }
  EXPECT_EQ(thresholds, std::vector<int>({100, 150, 250, 400, 600, 850}));
  EXPECT_EQ(player.level, 7);
}

TEST(Player, ExperienceIsScoreTimesCardPoolAndOneLevelAHand)
{
  PLAYER pair;
  EXPECT_FALSE(pair.AddExperience(10));
  EXPECT_EQ(pair.exp, 20);
  PLAYER equal;
  EXPECT_FALSE(equal.AddExperience(50)); // 100, not above 100
  EXPECT_EQ(equal.level, 1);
  PLAYER big;
  // 500 x 2 = 1000 lies above all six thresholds up to 850, yet one call gives one level.
  EXPECT_TRUE(big.AddExperience(500));
  EXPECT_EQ(big.exp, 1000);
  EXPECT_EQ(big.level, 2);
  EXPECT_EQ(big.expNeeded, 150);
  PLAYER pooled;
  pooled.cardPool = 2.5f;
  pooled.AddExperience(3); // 7.5 truncated
  EXPECT_EQ(pooled.exp, 7);
}

TEST(Player, RewardsByKind)
{
  // The member pointer lets one loop check different float fields of PLAYER.
  struct ROW
  {
    int kind;
    float PLAYER::*field;
    float change;
  };
  // A life reward raises both the maximum and the current life, hence two rows. An ammunition
  // reward leaves maxAmmo alone, so ammo may stand above it. Kinds 11 and -1 must leave the field
  // they name unchanged.
  const ROW rows[] = {
      {REWARD_SPEED_UP, &PLAYER::speed, 300.0f},   {REWARD_LIFE_UP, &PLAYER::maxLife, 100.0f},
      {REWARD_LIFE_UP, &PLAYER::life, 100.0f},     {REWARD_LIFE_REGEN, &PLAYER::lifeRegen, 1.0f},
      {REWARD_AMMO_UP, &PLAYER::ammo, 100.0f},     {REWARD_AMMO_UP, &PLAYER::maxAmmo, 0.0f},
      {REWARD_SHOT_SPEED, &PLAYER::shotSpeed, 100.0f}, {REWARD_CARD_POOL, &PLAYER::cardPool, 0.5f},
      {REWARD_DAMAGE_UP, &PLAYER::damage, 100.0f}, {11, &PLAYER::damage, 0.0f},
      {-1, &PLAYER::speed, 0.0f},
  };
  for (const ROW& row : rows)
  {
    PLAYER player;
    float before = player.*row.field;
    player.ApplyReward(row.kind);
    EXPECT_FLOAT_EQ(player.*row.field - before, row.change) << "kind " << row.kind;
  }
  // The order must match the indices of suitMultiplier: heart 0, diamond 1, spade 2, club 3.
  const int banes[4] = {REWARD_BANE_HEART, REWARD_BANE_DIAMOND, REWARD_BANE_SPADE, REWARD_BANE_CLUB};
  for (int suit = 0; suit < 4; suit++)
  {
    PLAYER player;
    player.ApplyReward(banes[suit]);
    for (int s = 0; s < 4; s++)
      EXPECT_FLOAT_EQ(player.suitMultiplier[s], s == suit ? 1.5f : 1.0f);
  }
  PLAYER player;
  player.ApplyReward(REWARD_DAMAGE_UP);
  EXPECT_EQ(player.damageUps, 1);
}

// 1 a firing frame, 0.25 an idle one; with exactly 1 left nothing leaves
// and nothing refills while the button is held.
TEST(Player, AmmunitionPerFrame)
{
  PLAYER player;
  player.SetFireTarget(GRPVECTOR(1.0f, 0.0f, 0.0f));
  EXPECT_TRUE(player.firing);
  // The start sound is reported only on the frame that goes from idle to firing; the next step
  // returns false for it.
  PLAYERFIRING first = player.StepFiring();
  EXPECT_TRUE(first.startSound);
  EXPECT_TRUE(first.emitterEnabled);
  EXPECT_FLOAT_EQ(first.emissionRate, 10.0f);
  EXPECT_FLOAT_EQ(player.ammo, 99.0f);
  EXPECT_FALSE(player.StepFiring().startSound);

  // The emitter was running until now, so the first of these frames reports the stop sound and the
  // later two do not.
  player.ammo = 1.0f;
  for (int frame = 0; frame < 3; frame++)
  {
    player.SetFireTarget(GRPVECTOR());
    PLAYERFIRING held = player.StepFiring();
    EXPECT_FALSE(held.emitterEnabled);
    EXPECT_FLOAT_EQ(player.ammo, 1.0f);
    EXPECT_EQ(held.stopSound, frame == 0);
  }
  // Letting go brings the refill back: 1 + 0.25 = 1.25.
  player.firing = false;
  PLAYERFIRING idle = player.StepFiring();
  EXPECT_FLOAT_EQ(idle.emissionRate, 0.0f);
  EXPECT_FLOAT_EQ(player.ammo, 1.25f);

  player.ammo = 0.5f;
  player.SetFireTarget(GRPVECTOR());
  EXPECT_FALSE(player.firing);

  // An idle frame neither adds to ammunition above the maximum nor cuts it back to 100.
  player.ammo = 150.0f; // after an ammunition reward
  player.StepFiring();
  EXPECT_FLOAT_EQ(player.ammo, 150.0f);
}

// A left button already down when the round starts (the press on "new
// game") fires only once it has been released; one pressed later fires.
TEST(Player, AButtonHeldOverTheRoundStartFiresOnlyAfterARelease)
{
  const GRPVECTOR floor(0.0f, -1.0f, 0.0f, 0.0f);
  // In the first case the release only lifts the block, and the press itself does not fire yet;
  // the held frame after it does. The second case shows that a button seen up lifts the block as
  // well. Both lists of a case need the same length, since one index reads them.
  const struct
  {
    bool heldOver;
    std::vector<int> states;
    std::vector<bool> firing;
  } cases[] = {
    {true,
     {INPBUTTON_STATE_HELD, INPBUTTON_STATE_HELD, INPBUTTON_STATE_RELEASED, INPBUTTON_STATE_PRESSED,
      INPBUTTON_STATE_HELD},
     {false, false, false, false, true}},
    {true, {INPBUTTON_STATE_UP, INPBUTTON_STATE_HELD}, {false, true}},
    {false, {INPBUTTON_STATE_HELD, INPBUTTON_STATE_HELD}, {true, true}},
  };
  for (const auto& c : cases)
  {
    PLAYER player;
    TESTDEVICE mouse;
    mouse.SetCursor(10.0f, 10.0f);
    if (c.heldOver)
      player.HoldFireUntilRelease();
    for (size_t frame = 0; frame < c.states.size(); frame++)
    {
      mouse.Set(INPBUTTON::MOUSE_LEFT_BUTTON, c.states[frame]);
      // No camera is needed, as firing depends here on the button and not on the ground point.
      player.UpdateTargets(nullptr, &mouse, floor);
      EXPECT_EQ(c.firing[frame], player.firing) << "held over " << c.heldOver << ", frame " << frame;
    }
  }
}

TEST(Player, RegenerationIsCappedAtMaxLife)
{
  PLAYER player;
  player.life = 50.0f;
  // 2000 ms at the default of 1 life a second: 50 + 2 = 52.
  player.Regenerate(2000.0f);
  EXPECT_FLOAT_EQ(player.life, 52.0f);
  // 99.9 + 1 would be 100.9, so the cap at 100 takes effect.
  player.life = 99.9f;
  player.Regenerate(1000.0f);
  EXPECT_FLOAT_EQ(player.life, 100.0f);
}

TEST(Player, BulletLookByLevel)
{
  // Each row holds the size, then the three colour parts; level 1 is row 0.
  const float rows[][4] = {{1.0f, 1, 1, 1},         {1.2f, 1, 0.33f, 0.33f}, {1.5f, 1, 1, 0.33f},
                           {2.0f, 0.33f, 1, 0.33f}, {2.5f, 0.33f, 1, 1},     {3.0f, 1, 0, 0}};
  for (int level = 1; level <= 6; level++)
  {
    float size = 0.0f;
    float colour[3] = {0, 0, 0};
    ASSERT_TRUE(PLAYER::GetBulletLook(level, size, colour));
    EXPECT_FLOAT_EQ(size, rows[level - 1][0]);
    for (int c = 0; c < 3; c++)
      EXPECT_FLOAT_EQ(colour[c], rows[level - 1][c + 1]);
  }
  // The 9 is a marker: a level without a look must return false and leave the size untouched.
  float size = 9.0f;
  float colour[3] = {0, 0, 0};
  EXPECT_FALSE(PLAYER::GetBulletLook(7, size, colour));
  EXPECT_FLOAT_EQ(size, 9.0f);
}
