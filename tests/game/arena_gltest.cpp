// The arena as the game runs it with the game's data: the heroine, her
// bullets and the card soldiers, frame by frame in the test window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib> // abs
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <GL/glew.h>

#include "entity/mopraanimationplayer.h"
#include "entity/mopraanimationset.h"
#include "entity/mopracamera.h"
#include "entity/mopramaterial.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopraparticle.h"
#include "entity/mopraparticleinstancedgenerator.h"
#include "entity/moprascene.h"
#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "game/gameworld.h"
#include "game/nivragame.h"
#include "game/player.h"
#include "graphics/grprenderer.h"
#include "graphics/mopraprogramlibrary.h"
#include "images/mopraimage.h"
#include "platform/pathmanager.h"
#include "tests/entity/modelfiles.h"
#include "tests/game/gamerig.h"
#include "tests/support/gltestwindow.h"

namespace
{
// The particles' clock, driven by the frames the test runs (nanoseconds).
int64_t particleNow = 0;
int64_t ParticleClock()
{
  return particleNow;
}

// The same draw every time.
class FIXEDRANDOM : public GAMERANDOM
{
public:
  explicit FIXEDRANDOM(int value) : value(value) {}
  int Next() override { return value; }
  int value;
};

// The game in the test window with the test's mouse and keyboard, its data
// loaded and a round started; each frame takes the game time the test gives it.
class ARENAGAME : public NIVRAGAME
{
public:
  TESTDEVICE keys;
  TESTDEVICE pointer;
  SETCLOCK testClock;

  ARENAGAME(GRPSCREEN* window)
  {
    keyboard = &keys;
    mouse = &pointer;
    screen = window;
    SetClock(&testClock);
  }
  ~ARENAGAME() override
  {
    keyboard = nullptr;
    mouse = nullptr;
    screen = nullptr;
  }
  void SetFrameTime(int ms) { lastFrameTime = ms; }
};

class Arena : public GLTEST
{
protected:
  ARENAGAME* game = nullptr;
  MOPRA::OBJECT* soldier = nullptr;

  static void SetUpTestSuite() { MOPRA::PROGRAMLIBRARY::RegisterBuiltInPrograms(); }

  void SetUp() override
  {
    GLTEST::SetUp();
    ASSERT_NE(window, nullptr);
    // Made first: making the cache sets the graphics root.
    MOPRA::TEXTURECACHE::GetInstance();
    MOPRA::TEXTURECACHE::SetGraphicsRoot(std::string(MOPRA_RESOURCES) + "/graphics/");
    PLAYER::Get() = PLAYER();
    GAMEWORLD::Get() = GAMEWORLD();
    GAMEWORLD::Get().cardsMaterial = CardsMaterial();
    particleNow = 1000000000;
    MOPRA::PARTICLE::GENERATOR::SetClock(ParticleClock);
    game = new ARENAGAME(window->GetScreen());
    BeforeStart();
    ASSERT_TRUE(game->OnStart());
    ASSERT_TRUE(game->LoadAssets());
    game->StartRound();
    ASSERT_NE(PLAYER::Get().model, nullptr);
    ASSERT_NE(game->GetEmitter(), nullptr);
  }
  void TearDown() override
  {
    delete game;
    PLAYER::Get() = PLAYER();
    GAMEWORLD::Get() = GAMEWORLD();
    // The particles, then the models the game loaded and cached.
    MOPRA::PARTICLE::DeleteAll();
    MOPRA::PARTICLE::GENERATOR::SetClock(nullptr);
    MODELFILES::DeleteLoaded();
    MOPRA::TEXTURECACHE::DelInstance();
  }

  // What a fixture adds to the game before it starts.
  virtual void BeforeStart() {}

  // The 52 cards, as the game shows them.
  static MOPRA::MATERIAL* CardsMaterial()
  {
    return MOPRA::TEXTURECACHE::GetInstance()->CreateMaterial({"spr", {{0, "sprite(cards_sprites.png,13,4)"}}});
  }

  // At most so many playing frames of a fixed game time, until the
  // condition holds: the same steps on any machine.
  bool RunFrames(const std::function<bool()>& done, int frames, int ms = 20)
  {
    for (int i = 0; i < frames; i++)
    {
      if (done())
        return true;
      game->SetFrameTime(ms);
      game->testClock.now += std::chrono::milliseconds(ms);
      particleNow += (int64_t)ms * 1000000;
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      game->UpdateGameFrame();
    }
    return done();
  }

  ENEMY& Spawn(int strength)
  {
    game->SpawnEnemy(strength);
    ENEMY& enemy = GAMEWORLD::Get().enemies.back();
    soldier = enemy.object;
    return enemy;
  }

  // The cursor place whose ground point lies nearest the point: the best of
  // a coarse grid over the window, then of every place round it; false when
  // none lies within 0.3 units of it.
  bool PointAt(const GRPVECTOR& point)
  {
    MOPRA::CAMERA* camera = game->GetScene(0)->GetCameras()->data[0];
    float best = 1e30f;
    int bestX = 0, bestY = 0;
    auto look = [&](int x, int y) {
      GRPVECTOR ground = PLAYER::GetGroundPoint(camera, (float)x, (float)y, game->GetGroundPlane());
      float dx = ground.x - point.x, dz = ground.z - point.z;
      if (dx * dx + dz * dz < best)
      {
        best = dx * dx + dz * dz;
        bestX = x;
        bestY = y;
      }
    };
    for (int y = 0; y < GLTESTWINDOW::HEIGHT; y += 8)
      for (int x = 0; x < GLTESTWINDOW::WIDTH; x += 8)
        look(x, y);
    int x0 = bestX, y0 = bestY;
    for (int y = std::max(y0 - 8, 0); y <= std::min(y0 + 8, GLTESTWINDOW::HEIGHT - 1); y++)
      for (int x = std::max(x0 - 8, 0); x <= std::min(x0 + 8, GLTESTWINDOW::WIDTH - 1); x++)
        look(x, y);
    game->pointer.SetCursor((float)bestX, (float)bestY);
    return best < 0.09f;
  }

  float DistanceToHeroine(MOPRA::OBJECT* object)
  {
    GRPVECTOR d = PLAYER::Get().GetPosition() - object->GetRootNode()->GetWorldPosition();
    d.y = 0.0f;
    d.w = 0.0f;
    return d.GetLength();
  }

  // The cursor place whose ground point lies most nearly towards the point,
  // on a grid over the window.
  void AimAt(const GRPVECTOR& point)
  {
    MOPRA::CAMERA* camera = game->GetScene(0)->GetCameras()->data[0];
    GRPVECTOR from = PLAYER::Get().GetPosition();
    float wanted = std::atan2(point.x - from.x, point.z - from.z);
    float best = 10.0f;
    for (int y = 8; y < GLTESTWINDOW::HEIGHT; y += 16)
      for (int x = 8; x < GLTESTWINDOW::WIDTH; x += 16)
      {
        GRPVECTOR ground = PLAYER::GetGroundPoint(camera, (float)x, (float)y, game->GetGroundPlane());
        float dx = ground.x - from.x, dz = ground.z - from.z;
        if (dx * dx + dz * dz < 1.0f)
          continue;
        float off = std::fabs(std::remainder(std::atan2(dx, dz) - wanted, 2.0f * 3.14159265f));
        if (off < best)
        {
          best = off;
          game->pointer.SetCursor((float)x, (float)y);
        }
      }
  }
};
} // namespace

// A soldier of strength 10 (pace up to 19 units a second) appears 20 to 29
// units away, walks in and swings its axe: the heroine loses life.
TEST_F(Arena, SoldierWalksToTheHeroineAndAttacks)
{
  FIXEDRANDOM draws(19);
  game->SetRandom(&draws);
  ENEMY& enemy = Spawn(10);
  ASSERT_NE(soldier, nullptr);
  EXPECT_EQ(enemy.id, 1);
  EXPECT_EQ(enemy.card.flag, 1);
  EXPECT_GE(enemy.card.rank, 1);
  EXPECT_FLOAT_EQ(enemy.life, 1000.0f);
  EXPECT_EQ(soldier->GetPickMask(), 1);
  float start = DistanceToHeroine(soldier);
  EXPECT_NEAR(start, 29.0f, 0.01f);
  // The soldier's card body, its box, the suit's head and the axe.
  EXPECT_EQ(soldier->GetParts()->size, 4u);

  PLAYER& heroine = PLAYER::Get();
  float lowest = heroine.life;
  bool walked = RunFrames([&] { return GAMEWORLD::Get().enemies[0].state == ENEMY_STATE_ATTACK; }, 3000);
  EXPECT_TRUE(walked) << DistanceToHeroine(soldier);
  EXPECT_LT(DistanceToHeroine(soldier), 2.5f);
  EXPECT_TRUE(GLTESTWINDOW::WritePNG(TestOutPath("game_arena_attack.png")));
  bool hurt = RunFrames(
      [&] {
        lowest = std::min(lowest, heroine.life);
        return lowest <= 91.0f;
      },
      3000);
  EXPECT_TRUE(hurt) << heroine.life;
  EXPECT_FALSE(heroine.dead);
}

// The heroine aims at a soldier standing 20 units ahead and fires: a
// bullet hits it, it dies and leaves its card on the ground.
TEST_F(Arena, BulletsKillASoldierThatDropsItsCard)
{
  FIXEDRANDOM draws(0);
  game->SetRandom(&draws);
  ENEMY& enemy = Spawn(1);
  ASSERT_NE(soldier, nullptr);
  CARD card = enemy.card;
  RunFrames([] { return false; }, 10);
  AimAt(soldier->GetRootNode()->GetWorldPosition());
  game->pointer.Set(INPBUTTON::MOUSE_LEFT_BUTTON, INPBUTTON_STATE_HELD);
  bool hit = RunFrames([&] { return GAMEWORLD::Get().enemies[0].state >= ENEMY_STATE_DYING; }, 3000);
  ASSERT_TRUE(hit);
  EXPECT_TRUE(GLTESTWINDOW::WritePNG(TestOutPath("game_arena_hit.png")));
  EXPECT_EQ(soldier->GetPickMask(), 0);
  EXPECT_LT(PLAYER::Get().ammo, 100.0f);
  game->pointer.Set(INPBUTTON::MOUSE_LEFT_BUTTON, INPBUTTON_STATE_UP);
  ASSERT_TRUE(RunFrames([&] { return GAMEWORLD::Get().enemies[0].state == ENEMY_STATE_GONE; }, 3000));
  EXPECT_FALSE(soldier->IsVisible());
  ASSERT_EQ(GAMEWORLD::Get().droppedCards.size(), 1u);
  const DROPPEDCARD& dropped = GAMEWORLD::Get().droppedCards[0];
  EXPECT_EQ(dropped.card.flag, 1);
  EXPECT_EQ(dropped.card.rank, card.rank);
  EXPECT_EQ(dropped.card.suit, card.suit);
  ASSERT_NE(dropped.object, nullptr);
  EXPECT_EQ(dropped.object->GetPickMask(), 2);
  GRPVECTOR at = dropped.object->GetRootNode()->GetPosition();
  EXPECT_FLOAT_EQ(at.y, 0.04f);
  EXPECT_NEAR(DistanceToHeroine(dropped.object), 20.0f, 2.0f);
}

// The right button held on a card on the floor walks her to it, and she
// takes it, whichever way it lies from her and however it is turned.
TEST_F(Arena, WalkingToTheCardPointedAtTakesIt)
{
  const struct
  {
    float x, z, turn;
  } rows[] = {{4.0f, 0.0f, 0.0f}, {0.0f, 4.0f, 0.0f}, {-3.0f, -3.0f, 90.0f}, {3.0f, -2.0f, 45.0f}};
  PLAYER& heroine = PLAYER::Get();
  RunFrames([] { return false; }, 5);
  for (const auto& row : rows)
  {
    SCOPED_TRACE(std::to_string(row.x) + ", " + std::to_string(row.z) + ", " + std::to_string(row.turn));
    ENEMY& enemy = Spawn(1);
    enemy.DropCard();
    soldier->SetVisible(false);
    soldier->SetPickMask(0);
    GAMEWORLD::Get().enemies.clear();
    DROPPEDCARD& dropped = GAMEWORLD::Get().droppedCards.back();
    ASSERT_NE(dropped.object, nullptr);
    GRPVECTOR from = heroine.GetPosition();
    GRPVECTOR at(from.x + row.x, 0.0f, from.z + row.z);
    dropped.object->GetRootNode()->SetPosition(at.x, 0.04f, at.z);
    dropped.object->GetRootNode()->SetRotation(0.0f, row.turn, 180.0f);
    RunFrames([] { return false; }, 1);
    ASSERT_TRUE(PointAt(at));
    game->pointer.Set(INPBUTTON::MOUSE_RIGHT_BUTTON, INPBUTTON_STATE_HELD);
    // The camera follows her: the pointer is kept on the card, as a hand
    // keeps it.
    bool taken = RunFrames([&] { return dropped.card.flag == 0 || !PointAt(at); }, 200) && dropped.card.flag == 0;
    bool stopped = !heroine.moving;
    game->pointer.Set(INPBUTTON::MOUSE_RIGHT_BUTTON, INPBUTTON_STATE_UP);
    RunFrames([] { return false; }, 2);
    EXPECT_TRUE(taken) << "stopped " << stopped << " at " << heroine.GetPosition().x << ", " << heroine.GetPosition().z;
    EXPECT_FALSE(dropped.object->IsVisible());
  }
}

// The right button held walks her to the ground point under the cursor;
// released, she stops where she is.
TEST_F(Arena, RightButtonWalksTheHeroine)
{
  PLAYER& heroine = PLAYER::Get();
  RunFrames([] { return false; }, 10);
  AimAt(GRPVECTOR(10.0f, 0.0f, 0.0f));
  game->pointer.Set(INPBUTTON::MOUSE_RIGHT_BUTTON, INPBUTTON_STATE_HELD);
  ASSERT_TRUE(RunFrames([&] { return heroine.GetPosition().x > 2.0f; }, 3000));
  EXPECT_TRUE(heroine.moving);
  EXPECT_NEAR(heroine.GetPosition().z, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(heroine.GetPosition().y, 0.0f);
  game->pointer.Set(INPBUTTON::MOUSE_RIGHT_BUTTON, INPBUTTON_STATE_UP);
  RunFrames([] { return false; }, 15);
  EXPECT_FALSE(heroine.moving);
  GRPVECTOR stopped = heroine.GetPosition();
  RunFrames([] { return false; }, 15);
  EXPECT_NEAR(heroine.GetPosition().x, stopped.x, 0.001f);
}

// The heroine's fire sets the emitter a frame after the button (the targets
// are read after firing), with the bullet look of her level; levels above 6
// keep the last look.
TEST_F(Arena, FiringDrivesTheEmitterWithTheBulletLookOfTheLevel)
{
  struct ROW
  {
    int level;
    float size;
    float r, g, b;
  };
  const ROW rows[] = {{1, 1.0f, 1, 1, 1}, {3, 1.5f, 1, 1, 0.33f}, {6, 3.0f, 1, 0, 0}, {9, 3.0f, 1, 0, 0}};
  PLAYER& heroine = PLAYER::Get();
  MOPRA::PARTICLE::INSTANCEDGENERATOR* emitter = game->GetEmitter();
  RunFrames([] { return false; }, 10);
  game->SetFrameTime(16);
  AimAt(GRPVECTOR(0.0f, 0.0f, 10.0f));
  for (const ROW& row : rows)
  {
    SCOPED_TRACE(row.level);
    heroine.level = row.level;
    game->pointer.Set(INPBUTTON::MOUSE_LEFT_BUTTON, INPBUTTON_STATE_HELD);
    game->UpdateGameFrame();
    game->UpdateGameFrame();
    EXPECT_TRUE(emitter->IsEnabled());
    EXPECT_FLOAT_EQ(emitter->GetEmissionRate(), 10.0f);
    EXPECT_FLOAT_EQ(emitter->GetSize(), row.size);
    EXPECT_FLOAT_EQ(emitter->GetColor().GetRed(), row.r);
    EXPECT_FLOAT_EQ(emitter->GetColor().GetGreen(), row.g);
    EXPECT_FLOAT_EQ(emitter->GetColor().GetBlue(), row.b);
    EXPECT_TRUE(heroine.shotSoundPlaying);
    game->pointer.Set(INPBUTTON::MOUSE_LEFT_BUTTON, INPBUTTON_STATE_UP);
    game->UpdateGameFrame();
    game->UpdateGameFrame();
    EXPECT_FALSE(emitter->IsEnabled());
    EXPECT_FLOAT_EQ(emitter->GetEmissionRate(), 0.0f);
    EXPECT_FALSE(heroine.shotSoundPlaying);
  }
}

// Below 0 life she dies firing: the emitter stops at once, the death
// animation plays out and the round is lost.
TEST_F(Arena, DeadHeroineStopsFiringAndLosesTheRound)
{
  PLAYER& heroine = PLAYER::Get();
  game->SetGameState(NIVRAGAME_STATE_PLAYING);
  RunFrames([] { return false; }, 3);
  AimAt(GRPVECTOR(0.0f, 0.0f, 10.0f));
  game->pointer.Set(INPBUTTON::MOUSE_LEFT_BUTTON, INPBUTTON_STATE_HELD);
  // The held button sets her targets, the next frame fires.
  ASSERT_TRUE(RunFrames([&] { return game->GetEmitter()->IsEnabled(); }, 2));
  heroine.life = 0.0f;
  RunFrames([] { return false; }, 5);
  EXPECT_FALSE(heroine.dead);
  heroine.life = -10.0f;
  game->UpdateGameFrame();
  EXPECT_TRUE(heroine.dead);
  EXPECT_FALSE(game->GetEmitter()->IsEnabled());
  EXPECT_FALSE(heroine.shotSoundPlaying);
  EXPECT_EQ(game->GetGameState(), NIVRAGAME_STATE_PLAYING);
  // The death animation runs on the scene's clock: taken to its end here, the
  // next frames finish it and the round is lost.
  MOPRA::ANIMATION::PLAYER* animations = heroine.model->GetPlayer();
  EXPECT_EQ(animations->GetState(PLAYER::ANIMATION_DEATH), MOPRA::ANIMATION::PLAYER::PLAYING);
  animations->SetProgress(PLAYER::ANIMATION_DEATH, 1.0f);
  EXPECT_TRUE(RunFrames([&] { return game->GetGameState() == NIVRAGAME_STATE_LOST; }, 50));
  EXPECT_TRUE(heroine.dead);
  EXPECT_FALSE(game->GetEmitter()->IsEnabled());
  EXPECT_TRUE(GLTESTWINDOW::WritePNG(TestOutPath("game_arena_dead.png")));
}

// A model without a death animation (its description lacks the entry)
// cannot show her death: the round is lost on the frame she dies.
TEST_F(Arena, DeathHerModelCannotShowLosesTheRound)
{
  PLAYER& heroine = PLAYER::Get();
  game->SetGameState(NIVRAGAME_STATE_PLAYING);
  RunFrames([] { return false; }, 3);
  MOPRA::ANIMATION::PLAYER* animations = heroine.model->GetPlayer();
  MOPRA::ANIMATION::SET* own = animations->GetAnimations();
  MOPRA::ANIMATION::SET lacking;
  animations->SetAnimations(&lacking);
  heroine.life = -10.0f;
  bool lost = RunFrames([&] { return game->GetGameState() == NIVRAGAME_STATE_LOST; }, 2);
  animations->SetAnimations(own);
  EXPECT_TRUE(lost);
  EXPECT_TRUE(heroine.dead);
}

// The arena with the game's pages and fonts found as the application
// finds them, so that the head-up display is drawn over it.
class ArenaHud : public Arena
{
protected:
  void SetUp() override
  {
    PATHMANAGER* paths = PATHMANAGER::GetInstance();
    paths->SetBasePath(GRPSTRING(MOPRA_RESOURCES).Get());
    paths->AddPath(u"graphics");
    paths->AddPath(u"fonts");
    Arena::SetUp();
  }
  // The main renderer holds the scene the pages are drawn in.
  void BeforeStart() override { ASSERT_TRUE(game->CreateMainRenderer()); }
  void TearDown() override
  {
    game->DeleteMainRenderer();
    Arena::TearDown();
    PATHMANAGER::DelInstance();
  }

  // Frames of the game as it runs them, without showing the picture (read
  // back from the frame's buffer).
  void RunGameFrames(int frames, int ms = 20)
  {
    for (int i = 0; i < frames; i++)
    {
      game->SetFrameTime(ms);
      game->testClock.now += std::chrono::milliseconds(ms);
      particleNow += (int64_t)ms * 1000000;
      game->GetMainRenderer()->Clear();
      ASSERT_TRUE(game->IsRunning());
      game->RenderScenes();
    }
  }
};

// The life bar as the player sees it on the drawn frame: red (220, 40, 40)
// from x 20 over 3 px per point of life (ui.html's 300 px bar), none past
// its end; at no life there is no red at all.
TEST_F(ArenaHud, LifeBarEndsWhereHerLifeDoes)
{
  struct ROW
  {
    float life;
    int redTo; // last red x in the 256 px window, or -1
  };
  const ROW rows[] = {{100.0f, 255}, {50.0f, 169}, {10.0f, 49}, {0.0f, -1}, {-10.0f, -1}};
  PLAYER& heroine = PLAYER::Get();
  game->SetGameState(NIVRAGAME_STATE_PLAYING);
  for (const ROW& row : rows)
  {
    heroine.life = row.life;
    RunGameFrames(2);
    // The bar is 16 high from y 20; a row through its middle.
    std::vector<uint8_t> line = GLTESTWINDOW::ReadPixels(0, GLTESTWINDOW::HEIGHT - 1 - 28, GLTESTWINDOW::WIDTH, 1);
    int lastRed = -1;
    for (int x = 0; x < GLTESTWINDOW::WIDTH; x++)
    {
      const uint8_t* p = &line[4 * x];
      if (std::abs(p[0] - 220) <= 12 && std::abs(p[1] - 40) <= 12 && std::abs(p[2] - 40) <= 12)
        lastRed = x;
    }
    EXPECT_NEAR(lastRed, row.redTo, row.redTo < 0 ? 0 : 1) << "life " << row.life;
    EXPECT_TRUE(GLTESTWINDOW::WritePNG(TestOutPath("game_life_bar_" + std::to_string((int)row.life) + ".png")));
  }
}

// The spawn pace of a frame brings at most one soldier; the surplus brings
// the next on the following frame.
TEST_F(Arena, LongFrameSpawnsOneSoldierAndKeepsTheSurplus)
{
  const struct
  {
    int frameMs;
    size_t soldiers;
  } frames[] = {{6000, 1}, {0, 2}, {0, 2}, {1600, 3}};
  for (const auto& frame : frames)
  {
    game->SetFrameTime(frame.frameMs);
    game->UpdateGameFrame();
    EXPECT_EQ(GAMEWORLD::Get().enemies.size(), frame.soldiers) << frame.frameMs;
  }
  for (const ENEMY& enemy : GAMEWORLD::Get().enemies)
  {
    EXPECT_FLOAT_EQ(enemy.life, 100.0f);
    EXPECT_NE(enemy.object, nullptr);
  }
}

// Left Alt with W held over frames brings the arena's camera closer, 0.01
// units per millisecond of frame time, and the drawn frame with it: the
// heroine in the middle of the window grows.
TEST_F(Arena, CameraKeysSteerTheArenaCamera)
{
  MOPRA::CAMERA* camera = game->GetScene(0)->GetCameras()->data[0];
  // Pixels of the heroine's purple shirt and blue trousers: blue well above
  // green, which neither the floor nor the lights the arena throws on it
  // (grey, yellow, warm) have.
  auto figure = [] {
    int count = 0;
    for (int y = 0; y < GLTESTWINDOW::HEIGHT; y++)
      for (int x = 0; x < GLTESTWINDOW::WIDTH; x++)
      {
        uint8_t c[4];
        GLTESTWINDOW::ReadPixel(x, y, c);
        count += c[2] > c[1] + 50;
      }
    return count;
  };
  RunFrames([] { return false; }, 2);
  EXPECT_TRUE(GLTESTWINDOW::WritePNG(TestOutPath("game_arena_camera.png")));
  int before = figure();
  EXPECT_FLOAT_EQ(camera->GetDistance(), 10.0f);
  game->keys.Set(INPBUTTON::ALT_LEFT, INPBUTTON_STATE_HELD);
  game->keys.Set(INPBUTTON::KEY_W, INPBUTTON_STATE_HELD);
  RunFrames([] { return false; }, 20);
  game->keys.Set(INPBUTTON::ALT_LEFT, INPBUTTON_STATE_UP);
  game->keys.Set(INPBUTTON::KEY_W, INPBUTTON_STATE_UP);
  // 20 frames of 20 ms at 0.01 units a millisecond.
  EXPECT_NEAR(camera->GetDistance(), 6.0f, 1e-3f);
  RunFrames([] { return false; }, 1);
  EXPECT_TRUE(GLTESTWINDOW::WritePNG(TestOutPath("game_arena_closer.png")));
  int after = figure();
  EXPECT_GT(after, before * 3 / 2) << "the heroine does not grow: " << before << " then " << after;
}

// Left Alt goes down with the pointer away from the window's centre and the
// mouse then stays still: the arena's camera keeps its distance and angles.
TEST_F(Arena, AltWithoutMouseMotionLeavesTheCamera)
{
  MOPRA::CAMERA* camera = game->GetScene(0)->GetCameras()->data[0];
  RunFrames([] { return false; }, 2);
  float distance = camera->GetDistance();
  GRPVECTOR angles = camera->GetAngles();
  game->pointer.SetCentre(GLTESTWINDOW::WIDTH * 0.5f, GLTESTWINDOW::HEIGHT * 0.5f);
  game->pointer.SetCursor(GLTESTWINDOW::WIDTH * 0.9f, GLTESTWINDOW::HEIGHT * 0.2f);
  game->keys.Set(INPBUTTON::ALT_LEFT, INPBUTTON_STATE_PRESSED);
  RunFrames([] { return false; }, 1);
  game->keys.Set(INPBUTTON::ALT_LEFT, INPBUTTON_STATE_HELD);
  RunFrames([] { return false; }, 5);
  game->keys.Set(INPBUTTON::ALT_LEFT, INPBUTTON_STATE_UP);
  EXPECT_FLOAT_EQ(camera->GetDistance(), distance);
  EXPECT_FLOAT_EQ(camera->GetAngles().x, angles.x);
  EXPECT_FLOAT_EQ(camera->GetAngles().y, angles.y);
  EXPECT_FLOAT_EQ(camera->GetAngles().z, angles.z);
}
