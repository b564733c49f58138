#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/enemy.h"
#include "game/enemybody.h"
#include "tests/game/gamerig.h"

namespace
{
// A body whose distance, animation progress and elevation the test sets, and
// which records what the rules ask of it.
class TESTBODY : public ENEMYBODY
{
public:
  GRPVECTOR toHeroine = GRPVECTOR(10.0f, 0.0f, 0.0f);
  float progress = 0.0f;
  bool finished = false;
  float elevation = 0.0f;

  std::vector<int> played;
  int noLoop = -1;
  GRPVECTOR walked;
  int walks = 0;
  float hurt = 0.0f;
  bool hidden = false;
  int drops = 0;

  GRPVECTOR GetToHeroine() override { return toHeroine; }
  void PlayAnimation(int id) override { played.push_back(id); }
  void SetAnimationLoop(int id, bool loop) override
  {
    if (!loop)
      noLoop = id;
  }
  float GetAnimationProgress(int) override { return progress; }
  bool IsAnimationFinished(int) override { return finished; }
  void Walk(const GRPVECTOR& step) override
  {
    walked = step;
    walks++;
  }
  float GetElevationToHeroine() override { return elevation; }
  void HurtHeroine(float life) override { hurt += life; }
  void Hide() override { hidden = true; }
  void DropCard() override { drops++; }
};

ENEMY Built(int state)
{
  ENEMY e;
  e.SetStrength(1);
  e.state = state;
  return e;
}
} // namespace

TEST(Enemy, StrengthScalesLifeSpeedAndAttack)
{
  ENEMY e;
  e.SetStrength(3);
  EXPECT_FLOAT_EQ(e.life, 300.0f);
  EXPECT_FLOAT_EQ(e.speed, 6.0f);
  EXPECT_FLOAT_EQ(e.attack, 30.0f);
}

// The state table by distance; the reach test is strictly less than 2.5.
TEST(Enemy, StateTableByDistance)
{
  struct ROW
  {
    int from;
    float dist;
    int to;
  };
  const ROW rows[] = {
      {ENEMY_STATE_NEW, 1.0f, ENEMY_STATE_APPROACH},    {ENEMY_STATE_APPROACH, 2.5f, ENEMY_STATE_APPROACH},
      {ENEMY_STATE_APPROACH, 2.49f, ENEMY_STATE_CLOSE}, {ENEMY_STATE_CLOSE, 2.49f, ENEMY_STATE_ATTACK},
      {ENEMY_STATE_CLOSE, 2.5f, ENEMY_STATE_APPROACH},  {ENEMY_STATE_GONE, 0.0f, ENEMY_STATE_GONE},
      {1, 0.0f, 1},                                     {9, 0.0f, 9},
  };
  for (const ROW& row : rows)
  {
    TESTBODY body;
    body.toHeroine = GRPVECTOR(0.0f, 0.0f, row.dist);
    SCRIPTEDRANDOM random({1});
    ENEMY e = Built(row.from);
    e.swingArmed = true;
    e.Step(body, 16.0f, random);
    EXPECT_EQ(e.state, row.to) << "from " << row.from << " at " << row.dist;
    if (row.from == ENEMY_STATE_NEW || row.from == ENEMY_STATE_CLOSE)
    {
      EXPECT_FALSE(e.swingArmed);
    }
  }
}

// Exactly 2.5 units away the soldier still walks; the pace is the draw
// modulo (int) speed units a second.
TEST(Enemy, ApproachWalksAtARandomPaceTowardsTheHeroine)
{
  TESTBODY body;
  body.toHeroine = GRPVECTOR(0.0f, 0.0f, 2.5f);
  SCRIPTEDRANDOM random({7});
  ENEMY e = Built(ENEMY_STATE_APPROACH);
  e.speed = 4.0f; // 7 % 4 = 3 units a second
  e.Step(body, 500.0f, random);
  ASSERT_EQ(body.walks, 1);
  EXPECT_FLOAT_EQ(body.walked.x, 0.0f);
  EXPECT_FLOAT_EQ(body.walked.z, 1.5f);
  EXPECT_EQ(body.played, std::vector<int>({ENEMY::ANIMATION_WALK}));

  TESTBODY close;
  close.toHeroine = GRPVECTOR(2.0f, 0.0f, 0.0f);
  e.Step(close, 500.0f, random);
  EXPECT_EQ(close.walks, 0);
  EXPECT_EQ(e.state, ENEMY_STATE_CLOSE);
}

// A swing arms below 20 % of the attack and hits once between 40 % and 60 %
// when the heroine is in reach and within 30 degrees of elevation.
TEST(Enemy, SwingHitsOncePerArming)
{
  struct ROW
  {
    bool armed;
    float progress;
    float dist;
    float elevation;
    float hurt;
  };
  const ROW rows[] = {
      {true, 0.5f, 1.0f, 0.0f, 10.0f},  {false, 0.5f, 1.0f, 0.0f, 0.0f},  {true, 0.4f, 1.0f, 0.0f, 0.0f},
      {true, 0.6f, 1.0f, 0.0f, 0.0f},   {true, 0.5f, 2.5f, 0.0f, 0.0f},   {true, 0.5f, 1.0f, 30.0f, 0.0f},
      {true, 0.5f, 1.0f, -29.9f, 10.0f}, {false, 0.1f, 1.0f, 0.0f, 0.0f},
  };
  for (const ROW& row : rows)
  {
    TESTBODY body;
    body.toHeroine = GRPVECTOR(row.dist, 0.0f, 0.0f);
    body.progress = row.progress;
    body.elevation = row.elevation;
    SCRIPTEDRANDOM random({0});
    ENEMY e = Built(ENEMY_STATE_ATTACK);
    e.swingArmed = row.armed;
    e.Step(body, 16.0f, random);
    EXPECT_FLOAT_EQ(body.hurt, row.hurt) << row.progress << " " << row.dist << " " << row.elevation;
    EXPECT_EQ(body.played, std::vector<int>({ENEMY::ANIMATION_ATTACK}));
    EXPECT_EQ(e.state, ENEMY_STATE_ATTACK);
  }
  // Armed at 10 %, one hit at 50 %, none at 55 % of the same swing.
  TESTBODY body;
  body.toHeroine = GRPVECTOR(1.0f, 0.0f, 0.0f);
  SCRIPTEDRANDOM random({0});
  ENEMY e = Built(ENEMY_STATE_ATTACK);
  for (float p : {0.1f, 0.5f, 0.55f})
  {
    body.progress = p;
    e.Step(body, 16.0f, random);
  }
  EXPECT_FLOAT_EQ(body.hurt, 10.0f);
  body.finished = true;
  e.Step(body, 16.0f, random);
  EXPECT_EQ(e.state, ENEMY_STATE_NEW);
}

// However long the frames, a swing hurts once when its progress passes the
// 40 % to 60 % window; a frame inside the window is judged as it stands.
TEST(Enemy, SwingHitsWhenAFrameStepsOverItsWindow)
{
  struct ROW
  {
    std::vector<float> progress;
    std::vector<float> elevation;
    float hurt;
  };
  const ROW rows[] = {
      // Frames of a third of the swing (a slow machine): none lands inside.
      {{0.0f, 0.35f, 0.7f, 1.05f}, {0.0f, 0.0f, 0.0f, 0.0f}, 10.0f},
      {{0.0f, 0.3f, 0.65f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, 10.0f},
      // One frame over the whole swing: armed at its start, then past the end.
      {{0.0f, 1.2f}, {0.0f, 0.0f}, 10.0f},
      // Exactly on the window's edges: 0.4 to 0.6 is stepped over.
      {{0.0f, 0.4f, 0.6f}, {0.0f, 0.0f, 0.0f}, 10.0f},
      // Out of the elevation when the window is stepped over: no blow.
      {{0.0f, 0.35f, 0.7f}, {0.0f, 0.0f, 45.0f}, 0.0f},
      // Inside the window out of the elevation, the next frame past it: no
      // blow, as at a fast frame rate.
      {{0.0f, 0.5f, 0.7f}, {0.0f, 45.0f, 0.0f}, 0.0f},
      // Short frames: the one blow inside the window.
      {{0.0f, 0.1f, 0.2f, 0.3f, 0.45f, 0.55f, 0.65f, 0.8f}, {0, 0, 0, 0, 0, 0, 0, 0}, 10.0f},
  };
  for (const ROW& row : rows)
  {
    TESTBODY body;
    body.toHeroine = GRPVECTOR(1.0f, 0.0f, 0.0f);
    SCRIPTEDRANDOM random({0});
    ENEMY e = Built(ENEMY_STATE_CLOSE);
    e.Step(body, 16.0f, random);
    ASSERT_EQ(e.state, ENEMY_STATE_ATTACK);
    std::string seen;
    for (size_t i = 0; i < row.progress.size(); i++)
    {
      body.progress = row.progress[i];
      body.elevation = row.elevation[i];
      seen += " " + std::to_string(row.progress[i]);
      e.Step(body, 500.0f, random);
    }
    EXPECT_FLOAT_EQ(body.hurt, row.hurt) << "progress" << seen;
  }
}

TEST(Enemy, DiesOnceAndDropsItsCardOnce)
{
  TESTBODY body;
  SCRIPTEDRANDOM random({0});
  ENEMY e = Built(ENEMY_STATE_APPROACH);
  EXPECT_TRUE(e.TakeHit(50.0f));
  EXPECT_FLOAT_EQ(e.life, 50.0f);
  EXPECT_EQ(e.state, ENEMY_STATE_DYING);
  e.Step(body, 16.0f, random);
  EXPECT_EQ(body.noLoop, ENEMY::ANIMATION_DEATH);
  EXPECT_EQ(e.state, ENEMY_STATE_DYING);
  body.finished = true;
  e.Step(body, 16.0f, random);
  EXPECT_EQ(e.state, ENEMY_STATE_DEAD);
  e.Step(body, 16.0f, random);
  EXPECT_EQ(e.state, ENEMY_STATE_GONE);
  EXPECT_TRUE(body.hidden);
  for (int i = 0; i < 3; i++)
    e.Step(body, 16.0f, random);
  EXPECT_EQ(body.drops, 1);
}

TEST(Enemy, HitsAfterTheFirstDoNothing)
{
  for (int state : {ENEMY_STATE_DYING, ENEMY_STATE_DEAD, ENEMY_STATE_GONE})
  {
    ENEMY e = Built(state);
    EXPECT_FALSE(e.TakeHit(100.0f));
    EXPECT_FLOAT_EQ(e.life, 100.0f);
    EXPECT_EQ(e.state, state);
  }
  for (int state : {ENEMY_STATE_NEW, ENEMY_STATE_APPROACH, ENEMY_STATE_CLOSE, ENEMY_STATE_ATTACK})
  {
    ENEMY e = Built(state);
    EXPECT_TRUE(e.TakeHit(1.0f));
    EXPECT_EQ(e.state, ENEMY_STATE_DYING);
  }
}
