// The game application's states and events, in the test window's context.
#include <gtest/gtest.h>

#include <chrono>

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/moprascene.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "game/gameworld.h"
#include "game/nivragame.h"
#include "game/player.h"
#include "game/reward.h"
#include "tests/game/gamerig.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/testfolder.h"
#include "tests/ui/uitestpage.h"

namespace
{
// The game with a keyboard and clock of the test's.
class TESTGAME : public NIVRAGAME
{
public:
  // Stands in for the keyboard; no button exists on it until a test sets one.
  TESTDEVICE keys;
  SETCLOCK testClock;

  TESTGAME()
  {
    keyboard = &keys;
    SetClock(&testClock);
  }
  // The device is a member of this class and is destroyed before the base class destructor runs,
  // so the base must not find the pointer to it any more.
  ~TESTGAME() override { keyboard = nullptr; }
  // Sets the frame time that the engine would have measured, for tests that call IsRunning without
  // a whole frame.
  void SetFrameTime(int ms) { lastFrameTime = ms; }
};

// A part of the arena whose first update takes the test's clock forward, as
// the arena's first draw does when it uploads the pictures and models.
class SLOWFIRSTDRAW : public MOPRA::ENTITY
{
public:
  // Takes effect once: the clock pointer is cleared at the first update, and later updates leave
  // the time alone.
  SLOWFIRSTDRAW(SETCLOCK* clock, int ms) : clock(clock), ms(ms) {}
  bool Update() override
  {
    if (clock)
      clock->now += std::chrono::milliseconds(ms);
    clock = nullptr;
    return MOPRA::ENTITY::Update();
  }

private:
  SETCLOCK* clock;
  int ms;
};

// Clicks need real widgets, so these tests start from the page fixture.
class GAMEEVENTS : public UITESTPAGE
{
};

// The game's scenes need a GL context.
class NivraGame : public GLTEST
{
};
} // namespace

TEST_F(NivraGame, StatesByFrame)
{
  struct ROW
  {
    int from;
    bool running;
    int to;
  };
  // Each row is one IsRunning call on a fresh game. Only the start state moves on by itself,
  // straight to playing; the numbers 3 and 12 show that a state without a rule here runs on
  // unchanged.
  const ROW rows[] = {
      {NIVRAGAME_STATE_INTRO, true, NIVRAGAME_STATE_INTRO},  {NIVRAGAME_STATE_START, true, NIVRAGAME_STATE_PLAYING},
      {NIVRAGAME_STATE_PLAYING, true, NIVRAGAME_STATE_PLAYING}, {NIVRAGAME_STATE_LOST, true, NIVRAGAME_STATE_LOST},
      {NIVRAGAME_STATE_WON, true, NIVRAGAME_STATE_WON},      {NIVRAGAME_STATE_QUIT, false, NIVRAGAME_STATE_QUIT},
      {3, true, 3},                                          {12, true, 12},
  };
  for (const ROW& row : rows)
  {
    TESTGAME game;
    game.SetGameState(row.from);
    EXPECT_EQ(game.IsRunning(), row.running) << row.from;
    EXPECT_EQ(game.GetGameState(), row.to) << row.from;
  }
}

TEST_F(NivraGame, EscapeEndsEveryState)
{
  for (int state : {0, 1, 2, 4, 5, 6, 7})
  {
    // Anything but UP counts as Escape, the frame of the release included.
    for (int key : {INPBUTTON_STATE_RELEASED, INPBUTTON_STATE_PRESSED, INPBUTTON_STATE_HELD})
    {
      TESTGAME game;
      game.SetGameState(state);
      game.keys.Set(INPBUTTON::ESCAPE, key);
      EXPECT_FALSE(game.IsRunning()) << state << " " << key;
      // Escape ends the run through the return value alone; the state stays as it was.
      EXPECT_EQ(game.GetGameState(), state);
    }
  }
  TESTGAME up;
  up.SetGameState(NIVRAGAME_STATE_INTRO);
  up.keys.Set(INPBUTTON::ESCAPE, INPBUTTON_STATE_UP);
  EXPECT_TRUE(up.IsRunning());
}

TEST_F(NivraGame, FrameThatEndsKeepsAnEarlierExitKind)
{
  TESTGAME game;
  game.SetGameState(NIVRAGAME_STATE_QUIT);
  // Set before the frame ends the run: Frame may fill in FINISHED only where no kind was set, as
  // the second game shows.
  game.SetExitKind(GRPAPPLICATION_EXIT_USER);
  EXPECT_FALSE(game.Frame());
  EXPECT_EQ(game.GetExitKind(), GRPAPPLICATION_EXIT_USER);
  TESTGAME quit;
  quit.SetGameState(NIVRAGAME_STATE_QUIT);
  EXPECT_FALSE(quit.Frame());
  EXPECT_EQ(quit.GetExitKind(), GRPAPPLICATION_EXIT_FINISHED);
}

// A missing model ends the run with one line naming its file, exit kind 1.
TEST_F(NivraGame, MissingDataEndsTheRunWithOneLine)
{
  TESTFOLDER folder;
  TESTGAME game;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(game.IsRunning());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "resources/graphics/nivra.mopra: not found\n");
  EXPECT_EQ(game.GetExitKind(), GRPAPPLICATION_EXIT_ERROR);
  // The failure lasts. A later call returns false again, and Frame must not replace the error kind
  // with FINISHED.
  EXPECT_FALSE(game.IsRunning());
  EXPECT_FALSE(game.Frame());
  EXPECT_EQ(game.GetExitKind(), GRPAPPLICATION_EXIT_ERROR);
}

TEST_F(NivraGame, IntroFinishedStartsTheRound)
{
  TESTGAME game;
  game.SetGameState(NIVRAGAME_STATE_INTRO);
  // The state changes even with no sender and without OnStart having built the scenes.
  EXPECT_TRUE(game.OnEvent(28, nullptr));
  EXPECT_EQ(game.GetGameState(), NIVRAGAME_STATE_START);
  TESTGAME other;
  other.SetGameState(NIVRAGAME_STATE_INTRO);
  // Event 37 without a widget and event 31 are accepted but change nothing.
  EXPECT_TRUE(other.OnEvent(37, nullptr));
  EXPECT_TRUE(other.OnEvent(31, nullptr));
  EXPECT_EQ(other.GetGameState(), NIVRAGAME_STATE_INTRO);
}

TEST_F(GAMEEVENTS, ClicksOnNewGameAndExit)
{
  ASSERT_EQ(LoadText("<html><body><div id=\"newgame\">a</div><div id=\"exit\">b</div>"
                     "<div id=\"other\">c</div></body></html>"),
            0);
  TESTGAME game;
  game.SetGameState(NIVRAGAME_STATE_INTRO);
  // Enabled first, so that the check after the click on "newgame" sees a real change.
  pass.SetEnabled(true);
  game.OnEvent(37, Find("other"));
  EXPECT_EQ(game.GetGameState(), NIVRAGAME_STATE_INTRO);
  EXPECT_TRUE(pass.IsEnabled());
  // The widget's id decides what a click does; this one also switches off the pass that shows the
  // page.
  game.OnEvent(37, Find("newgame"));
  EXPECT_EQ(game.GetGameState(), NIVRAGAME_STATE_START);
  EXPECT_FALSE(pass.IsEnabled());
  // The exit widget works outside the intro state too: the game is in its start state here.
  game.OnEvent(37, Find("exit"));
  EXPECT_EQ(game.GetGameState(), NIVRAGAME_STATE_QUIT);
}

// The round is won at the first frame whose whole seconds reach 140.
TEST_F(NivraGame, RoundClockEndsInVictory)
{
  TESTGAME game;
  game.testClock.now = AtMs(5000);
  game.SetGameState(NIVRAGAME_STATE_START);
  // This call takes the game from start to playing and sets the zero of the round's clock at 5000
  // ms.
  game.IsRunning();
  struct ROW
  {
    long long atMs;
    int elapsed;
    int state;
  };
  // Seconds are cut, not rounded: 139,999 ms still count as 139 and the round goes on; one
  // millisecond more wins it.
  const ROW rows[] = {{5000 + 139999, 139, NIVRAGAME_STATE_PLAYING}, {5000 + 140000, 140, NIVRAGAME_STATE_WON}};
  for (const ROW& row : rows)
  {
    game.testClock.now = AtMs(row.atMs);
    game.IsRunning();
    EXPECT_EQ(game.GetElapsedSeconds(), row.elapsed);
    EXPECT_EQ(game.GetGameState(), row.state);
  }
  game.IsRunning(); // won: no more playing frames
  EXPECT_EQ(game.GetGameState(), NIVRAGAME_STATE_WON);
}

// However long the arena's first draw takes, the round's clock and its
// spawns start once it is drawn: the next frame is the round's first.
TEST_F(NivraGame, RoundStartsAtTheArenasFirstDrawnFrame)
{
  TESTFOLDER folder;
  // The world and the player are shared by the whole process, so they are reset before the test
  // and again at its end.
  GAMEWORLD::Get() = GAMEWORLD();
  PLAYER::Get() = PLAYER();
  TESTGAME game;
  ASSERT_TRUE(game.OnStart());
  // Added to the arena after OnStart, which builds the scene.
  game.GetScene(0)->AddEntity(MOPRA::ENTITY::Register(new SLOWFIRSTDRAW(&game.testClock, 3000)));
  game.testClock.now = AtMs(1000);
  game.SetGameState(NIVRAGAME_STATE_START);
  game.IsRunning();
  EXPECT_EQ(game.testClock.now, AtMs(4000)) << "the arena was not drawn";
  // The engine measured the frame that drew it.
  game.SetFrameTime(3000);
  // The 3000 ms spent on the first draw must reach neither the clock nor the spawns. If they did,
  // the elapsed time would be 3 and the accumulator would not be 0.
  game.IsRunning();
  EXPECT_EQ(game.GetElapsedSeconds(), 0);
  EXPECT_TRUE(GAMEWORLD::Get().enemies.empty());
  EXPECT_FLOAT_EQ(GAMEWORLD::Get().spawnPace.GetAccumulator(), 0.0f);
  game.SetFrameTime(1000);
  game.testClock.now += std::chrono::milliseconds(1000);
  game.IsRunning();
  // The clock shows 5000 ms now, so the round began at 4000, after the drawing, and not at 1000,
  // when the state was set.
  EXPECT_EQ(game.GetElapsedSeconds(), 1);
  // The accumulator was 0 before this frame, so 1000 ms of frame time add 2000 to it.
  EXPECT_FLOAT_EQ(GAMEWORLD::Get().spawnPace.GetAccumulator(), 2000.0f);
  GAMEWORLD::Get() = GAMEWORLD();
  PLAYER::Get() = PLAYER();
}

TEST_F(NivraGame, HitEnemyKillsEachSoldierOnce)
{
  GAMEWORLD& world = GAMEWORLD::Get();
  world.enemies.clear();
  MOPRA::OBJECT soldier;
  MOPRA::OBJECT other;
  soldier.SetPickMask(1);
  ENEMY enemy;
  enemy.SetStrength(1);
  enemy.object = &soldier;
  enemy.card.suit = 2;
  // The world keeps a copy, so the results are read from world.enemies[0] and not from the local
  // enemy. Both point to the same soldier object.
  world.enemies.push_back(enemy);
  PLAYER::Get().suitMultiplier[2] = 1.5f;
  TESTGAME game;
  // An object that belongs to no enemy still gives true and harms nobody.
  EXPECT_TRUE(game.HitEnemy(&other));
  EXPECT_EQ(world.enemies[0].state, ENEMY_STATE_NEW);
  EXPECT_TRUE(game.HitEnemy(&soldier));
  EXPECT_EQ(world.enemies[0].state, ENEMY_STATE_DYING);
  // The player's multiplier for the card's suit, 1.5 for suit 2, turns a hit of 100 into 150. Life
  // is not held at 0.
  EXPECT_FLOAT_EQ(world.enemies[0].life, 100.0f - 150.0f);
  // With the pick mask cleared, the dying soldier can no longer be picked.
  EXPECT_EQ(soldier.GetPickMask(), 0);
  float y = soldier.GetRootNode()->GetPosition().y;
  EXPECT_FLOAT_EQ(y, -0.2f);
  // A second hit on a dying enemy must neither lower the body again nor take more life.
  game.HitEnemy(&soldier);
  EXPECT_FLOAT_EQ(soldier.GetRootNode()->GetPosition().y, y);
  EXPECT_FLOAT_EQ(world.enemies[0].life, -50.0f);
  // Puts the shared player and world back; the list must not keep a pointer to the local soldier.
  PLAYER::Get().suitMultiplier[2] = 1.0f;
  world.enemies.clear();
}

namespace
{
// The game started (so that it is the game instance) with three bonus
// cards and a fresh heroine.
class LEVELUP : public GLTEST
{
protected:
  TESTGAME game;
  MOPRA::OBJECT objects[3];
  // One value for each of the three cards; the count of draws shows whether a call rolled again.
  SCRIPTEDRANDOM draws{{1, 2, 7}};

  void SetUp() override
  {
    // The base set-up comes first, as the game's scenes need its GL context.
    GLTEST::SetUp();
    game.OnStart();
    game.SetRandom(&draws);
    PLAYER::Get() = PLAYER();
    GAMEWORLD& world = GAMEWORLD::Get();
    world.bonusCards.clear();
    world.bonusMode = false;
    for (int i = 0; i < 3; i++)
    {
      BONUSCARD card;
      card.object = &objects[i];
      card.index = i;
      // Hidden at first, so that LevelUp has to make the cards visible.
      objects[i].SetVisible(false);
      world.bonusCards.push_back(card);
    }
  }
  void TearDown() override
  {
    // The cards point to this fixture's objects, so the shared list is emptied before those are
    // destroyed.
    GAMEWORLD::Get().bonusCards.clear();
    GAMEWORLD::Get().bonusMode = false;
    PLAYER::Get() = PLAYER();
  }
  // Starts from fresh slots each time and fills them through Take, so each card held is also
  // selected. Take's result is not checked: a sixth card would be dropped silently.
  void Hold(std::vector<std::pair<int, int>> cards)
  {
    HAND* hand = game.GetHand();
    hand->slots.assign(HAND::SLOTS, CARD());
    for (const auto& c : cards)
      hand->Take(c.first, c.second);
  }
};
} // namespace

TEST_F(LEVELUP, BonusCardsAreRolledAndShownThenTakenAway)
{
  // Turned away beforehand, to show that LevelUp sets the rotation back to 0.
  objects[1].GetRootNode()->SetRotation(-90.0f, 0.0f, 0.0f);
  game.LevelUp(true);
  GAMEWORLD& world = GAMEWORLD::Get();
  EXPECT_TRUE(world.bonusMode);
  // The kinds that the draws 1, 2 and 7 lead to.
  const int kinds[3] = {REWARD_BANE_DIAMOND, REWARD_SPEED_UP, REWARD_AMMO_UP};
  for (int i = 0; i < 3; i++)
  {
    EXPECT_EQ(world.bonusCards[i].kind, kinds[i]) << i;
    EXPECT_TRUE(world.bonusCards[i].shown);
    EXPECT_FALSE(world.bonusCards[i].selected);
    EXPECT_TRUE(objects[i].IsVisible());
  }
  EXPECT_FLOAT_EQ(objects[1].GetRootNode()->GetRotation().x, 0.0f);
  EXPECT_EQ(draws.draws, 3u);
  // A card chosen by the player; taking the cards away must clear the choice as well.
  world.bonusCards[2].selected = true;
  game.LevelUp(false);
  EXPECT_FALSE(world.bonusMode);
  for (int i = 0; i < 3; i++)
  {
    EXPECT_FALSE(world.bonusCards[i].shown);
    EXPECT_FALSE(world.bonusCards[i].selected);
    EXPECT_FALSE(objects[i].IsVisible());
  }
  // Hiding the cards draws no random values.
  EXPECT_EQ(draws.draws, 3u);
}

TEST_F(LEVELUP, PlayedHandsGiveExperienceAndLevels)
{
  PLAYER& player = PLAYER::Get();
  Hold({{0, 7}, {1, 7}});
  player.PlayHand();
  // Experience is twice the hand's score: a pair of 10 gives 20.
  EXPECT_EQ(player.exp, 20);
  EXPECT_EQ(game.GetHand()->slots[0].flag, 0);
  EXPECT_FALSE(GAMEWORLD::Get().bonusMode);

  Hold({});
  player.PlayHand(); // nothing selected
  EXPECT_EQ(player.exp, 20);

  Hold({{0, 7}, {1, 7}, {2, 7}, {0, 13}, {1, 13}});
  player.PlayHand(); // "Full", 160 x 2
  // 20 from the pair and 320 from this hand. That is enough for level 2, and the new level turns
  // the bonus mode on.
  EXPECT_EQ(player.exp, 340);
  EXPECT_EQ(player.level, 2);
  EXPECT_TRUE(GAMEWORLD::Get().bonusMode);

  Hold({{0, 7}, {1, 7}});
  player.PlayHand(); // bonus cards offered: nothing
  EXPECT_EQ(player.exp, 340);
  // While bonus cards are offered the hand is not played at all: its cards stay in their slots.
  EXPECT_EQ(game.GetHand()->slots[0].flag, 1);
}

// The start: the arena, the intro scene with the intro, and, when the data
// is checked, the hand and bonus scenes whose cameras look straight down.
TEST_F(NivraGame, ScenesOfTheStart)
{
  TESTFOLDER folder;
  TESTGAME game;
  ASSERT_TRUE(game.OnStart());
  EXPECT_EQ(NIVRAGAME::Get(), &game);
  ASSERT_TRUE(game.GetScene(0));
  EXPECT_EQ(PLAYER::Get().scene, game.GetScene(0));
  EXPECT_EQ(game.GetIntroScene()->GetEntities()->size, 1u);
  EXPECT_EQ(game.GetIntro()->GetTimeline().GetSteps().size(), 8u);
  MOPRA::CAMERA* current = MOPRA::CAMERA::GetCurrent();
  ASSERT_TRUE(current);
  // After OnStart the intro's camera is the current one, although the arena exists already.
  EXPECT_EQ(current, game.GetIntroScene()->GetCameras()->data[0]);
  EXPECT_FLOAT_EQ(current->GetAngles().x, -60.0f);
  EXPECT_FLOAT_EQ(current->GetAngles().y, -30.0f);
  EXPECT_FLOAT_EQ(current->GetDistance(), 10.0f);

  testing::internal::CaptureStderr();
  // The call fails for want of data, but it has made scenes 1 and 2 by then, which the loop below
  // looks at. The error line is captured to keep it out of the test's output.
  EXPECT_FALSE(game.IsRunning()); // no data in the test folder
  testing::internal::GetCapturedStderr();
  for (size_t i : {1u, 2u})
  {
    MOPRA::SCENE* scene = game.GetScene(i);
    ASSERT_TRUE(scene) << i;
    MOPRA::CAMERA* camera = scene->GetCameras()->data[0];
    EXPECT_FLOAT_EQ(camera->GetPosition().x, 1.6f);
    EXPECT_FLOAT_EQ(camera->GetPosition().y, 9.0f);
    EXPECT_FLOAT_EQ(camera->GetPosition().z, -3.0f);
    // 270 degrees about x is the same direction as -90, straight down.
    EXPECT_FLOAT_EQ(camera->GetAngles().x, 270.0f);
    EXPECT_FLOAT_EQ(camera->GetAngles().y, -90.0f);
    EXPECT_FALSE(scene->GetGrid()->IsVisible());
  }
}

TEST_F(NivraGame, IntroFinishedHidesTheIntroScene)
{
  TESTGAME game;
  game.OnStart();
  // Sent with the intro as its subject, after OnStart, so that there is an intro scene to hide.
  game.OnEvent(28, game.GetIntro());
  EXPECT_FALSE(game.GetIntroScene()->IsVisible());
  EXPECT_EQ(game.GetGameState(), NIVRAGAME_STATE_START);
  game.IsRunning();
  EXPECT_EQ(game.GetGameState(), NIVRAGAME_STATE_PLAYING);
  MOPRA::SCENE* arena = game.GetScene(0);
  // Once the frame has moved the game to playing, the arena's camera has taken over from the
  // intro's.
  EXPECT_EQ(MOPRA::CAMERA::GetCurrent(), arena->GetCameras()->data[0]);
  EXPECT_TRUE(arena->GetGrid()->IsVisible());
}
