// The hand and bonus scenes as the game builds them from its data: cameras
// looking straight down, hand cards one unit apart and bonus cards two,
// faces turned up, clicks that find them. Pictures for a person:
// game_hand.png and game_bonus.png.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "entity/mopracamera.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"
#include "entity/mopratexturecache.h"
#include "foundation/grpmatrix.h"
#include "game/cardinput.h"
#include "game/cardobjects.h"
#include "game/enemy.h"
#include "game/gamemodel.h"
#include "game/gameworld.h"
#include "game/nivragame.h"
#include "game/player.h"
#include "game/reward.h"
#include "graphics/mopraprogramlibrary.h"
#include "tests/entity/modelfiles.h"
#include "tests/game/gamerig.h"
#include "tests/support/gltestwindow.h"

namespace
{
// The game on the test window's screen, with a mouse and frame time of the
// test's.
class CARDGAME : public NIVRAGAME
{
public:
  TESTDEVICE pointer;

  explicit CARDGAME(GLTESTWINDOW* window)
  {
    screen = window ? window->GetScreen() : nullptr;
    // Each scene is drawn over the last on a cleared depth buffer.
    context = window ? window->GetContext() : nullptr;
    mouse = &pointer;
  }
  ~CARDGAME() override
  {
    screen = nullptr;
    context = nullptr;
    mouse = nullptr;
  }
  void SetFrameTime(int ms) { lastFrameTime = ms; }
};

struct PIXEL
{
  float x;
  float y;
};

class CARDSCENES : public GLTEST
{
protected:
  static void SetUpTestSuite() { MOPRA::PROGRAMLIBRARY::RegisterBuiltInPrograms(); }

  void SetUp() override
  {
    GLTEST::SetUp();
    MOPRA::TEXTURECACHE::GetInstance();
    MOPRA::TEXTURECACHE::SetGraphicsRoot(std::string(MOPRA_RESOURCES) + "/graphics");
    Start(nullptr);
  }
  void TearDown() override
  {
    Stop();
    MOPRA::TEXTURECACHE::DelInstance();
  }
  // The game's own start, with the test's generator when one is given.
  void Start(GAMERANDOM* random)
  {
    PLAYER::Get() = PLAYER();
    game = new CARDGAME(window);
    if (random)
      game->SetRandom(random);
    ASSERT_TRUE(game->OnStart());
    ASSERT_TRUE(game->LoadAssets());
  }
  void Stop()
  {
    delete game;
    game = nullptr;
    GAMEWORLD::Get().bonusCards.clear();
    GAMEWORLD::Get().bonusMode = false;
    GAMEWORLD::Get().bonusPickTimer = 0;
    PLAYER::Get() = PLAYER();
    MODELFILES::DeleteLoaded();
  }
  // Every card the game deals its soldiers until the deck is empty, as
  // suit * 13 + rank.
  std::vector<int> DealWholeDeck(unsigned seed)
  {
    Stop();
    SEEDEDRANDOM random(seed);
    Start(&random);
    std::vector<int> cards;
    for (CARD card = game->DrawSpawnCard(); card.rank != 0; card = game->DrawSpawnCard())
      cards.push_back(card.GetFrame());
    game->SetRandom(&GAMERANDOM::Get());
    return cards;
  }

  // The scene drawn alone on a cleared screen.
  static void Draw(MOPRA::SCENE* scene)
  {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene->Update();
  }
  // Where the first camera of the scene shows a ground point, in pixels
  // from the bottom left.
  static PIXEL Project(MOPRA::SCENE* scene, float x, float z)
  {
    MOPRA::CAMERA* camera = scene->GetCameras()->data[0];
    GRPMATRIX clip;
    clip.Multiply(camera->GetProjectionMatrix(), camera->GetViewMatrix());
    GRPVECTOR p = clip.Transform(x, 0.0f, z, 1.0f);
    return {(p.x / p.w + 1.0f) * 0.5f * GLTESTWINDOW::WIDTH, (p.y / p.w + 1.0f) * 0.5f * GLTESTWINDOW::HEIGHT};
  }
  // Pixels around the point that are not the black background.
  static int Lit(PIXEL at)
  {
    int lit = 0;
    for (int dy = -3; dy <= 3; dy++)
      for (int dx = -3; dx <= 3; dx++)
      {
        uint8_t rgba[4];
        GLTESTWINDOW::ReadPixel((int)at.x + dx, (int)at.y + dy, rgba);
        lit += rgba[0] + rgba[1] + rgba[2] > 60;
      }
    return lit;
  }
  // A pixel near the point carries the colour code of the card: red the
  // rank, green the suit.
  static bool ShowsCard(PIXEL at, int suit, int rank)
  {
    for (int dy = -8; dy <= 8; dy++)
      for (int dx = -8; dx <= 8; dx++)
      {
        uint8_t c[4];
        GLTESTWINDOW::ReadPixel((int)at.x + dx, (int)at.y + dy, c);
        if (std::abs(c[0] - rank * 18) <= 8 && std::abs(c[1] - (40 + suit * 60)) <= 8 && std::abs(c[2] - 200) <= 8)
          return true;
      }
    return false;
  }
  void ClickAt(PIXEL at, int buttonState)
  {
    game->pointer.SetCursor(at.x, at.y);
    game->pointer.Set(INPBUTTON::MOUSE_LEFT_BUTTON, buttonState);
  }

  CARDGAME* game = nullptr;
};
} // namespace

TEST_F(CARDSCENES, HandCardsLieOneUnitApartAndTurnFaceUp)
{
  ASSERT_NE(window, nullptr);
  HAND& hand = *game->GetHand();
  ASSERT_EQ(hand.objects.size(), 5u);
  const int cards[5][2] = {{0, 1}, {1, 5}, {2, 9}, {3, 13}, {0, 12}};
  for (const auto& card : cards)
    ASSERT_TRUE(hand.Take(card[0], card[1]));
  MOPRA::SCENE* scene = game->GetScene(1);
  for (int frame = 0; frame < 18; frame++)
    CARDOBJECTS::Turn(hand, GAMEWORLD::Get().bonusCards);
  Draw(scene);
  EXPECT_TRUE(GLTESTWINDOW::WritePNG(TestOutPath("game_hand.png")));

  PIXEL first = Project(scene, 0.0f, 0.0f);
  PIXEL step = {Project(scene, 1.0f, 0.0f).x - first.x, Project(scene, 1.0f, 0.0f).y - first.y};
  EXPECT_GT(std::hypot(step.x, step.y), 20.0f);
  for (int j = 0; j < 5; j++)
  {
    MOPRA::OBJECT* object = hand.objects[j];
    EXPECT_EQ(object->GetName(), "hand_card" + std::to_string(j));
    EXPECT_FLOAT_EQ(object->GetRootNode()->GetRotation().z, -180.0f) << j;
    EXPECT_FLOAT_EQ(GAMEMODEL::GetFirstPart(object)->GetFrameTime(), (float)(cards[j][0] * 13 + cards[j][1]));
    GRPVECTOR at = object->GetRootNode()->GetWorldPosition();
    EXPECT_NEAR(at.x, (float)j, 1e-4f) << j;
    PIXEL centre = {first.x + step.x * j, first.y + step.y * j};
    EXPECT_GT(Lit(centre), 40) << "card " << j << " is not drawn at " << centre.x << "," << centre.y;
    EXPECT_TRUE(ShowsCard(centre, cards[j][0], cards[j][1])) << "card " << j;
  }
  PIXEL between = {first.x + step.x * 0.5f, first.y + step.y * 0.5f};
  EXPECT_LT(Lit(between), 49) << "cards one unit apart leave a gap";

  // A click is the frame the button comes up: it selects and deselects.
  ClickAt(Project(scene, 2.0f, 0.0f), INPBUTTON_STATE_HELD);
  EXPECT_TRUE(PLAYER::Get().ClickHandCard(&game->pointer));
  EXPECT_TRUE(hand.slots[2].selected);
  // The heroine's steps reach the cards through the game's mouse.
  ClickAt(Project(scene, 2.0f, 0.0f), INPBUTTON_STATE_RELEASED);
  ASSERT_EQ(PLAYER::Get().cards, &CARDINPUT::Get());
  EXPECT_TRUE(PLAYER::Get().cards->ClickHandCard());
  EXPECT_FALSE(hand.slots[2].selected);
  EXPECT_TRUE(hand.slots[0].selected);
  ClickAt({2.0f, 2.0f}, INPBUTTON_STATE_RELEASED);
  EXPECT_FALSE(PLAYER::Get().ClickHandCard(&game->pointer));
  // The deselected card turns back, 10 degrees a frame.
  CARDOBJECTS::Turn(hand, GAMEWORLD::Get().bonusCards);
  EXPECT_FLOAT_EQ(hand.objects[2]->GetRootNode()->GetRotation().z, -170.0f);
  EXPECT_FLOAT_EQ(hand.objects[1]->GetRootNode()->GetRotation().z, -180.0f);

  // Played cards leave the hand; their objects are hidden.
  hand.slots[3].flag = 0;
  PLAYER::Get().ClickHandCard(&game->pointer);
  EXPECT_FALSE(hand.objects[3]->IsVisible());
  EXPECT_TRUE(hand.objects[4]->IsVisible());
}

// A card clicked as a player does, in the game's frames (the scenes drawn,
// the cards turning between the clicks): face up it is unselected, face
// down selected, and again.
TEST_F(CARDSCENES, OneCardClickedThreeTimesTurnsEachTime)
{
  ASSERT_NE(window, nullptr);
  HAND& hand = *game->GetHand();
  for (int rank : {6, 7, 8, 9, 10})
    ASSERT_TRUE(hand.Take(CARD_SUIT_DIAMOND, rank));
  game->StartRound();
  game->SetFrameTime(20);
  MOPRA::SCENE* scene = game->GetScene(1);
  // Frames of the game, the button as the test gives it.
  auto frames = [&](PIXEL at, int count, int buttonState) {
    for (int i = 0; i < count; i++)
    {
      ClickAt(at, buttonState);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      game->UpdateGameFrame();
    }
  };
  for (int slot : {0, 3})
  {
    PIXEL card = Project(scene, (float)slot, 0.0f);
    frames(card, 18, INPBUTTON_STATE_UP);
    for (bool selected : {false, true, false, true})
    {
      frames(card, 1, INPBUTTON_STATE_PRESSED);
      frames(card, 3, INPBUTTON_STATE_HELD);
      frames(card, 1, INPBUTTON_STATE_RELEASED);
      EXPECT_EQ(hand.slots[slot].selected, selected) << "card " << slot;
      // A card turns over in 18 frames.
      frames(card, 18, INPBUTTON_STATE_UP);
      EXPECT_FLOAT_EQ(hand.objects[slot]->GetRootNode()->GetRotation().z, selected ? -180.0f : 0.0f);
    }
  }
  EXPECT_TRUE(GLTESTWINDOW::WritePNG(TestOutPath("game_hand_clicked.png")));
}

TEST_F(CARDSCENES, BonusCardsLieTwoUnitsApartAndGrantTheChosenReward)
{
  ASSERT_NE(window, nullptr);
  GAMEWORLD& world = GAMEWORLD::Get();
  ASSERT_EQ(world.bonusCards.size(), 3u);
  MOPRA::SCENE* scene = game->GetScene(2);
  for (const BONUSCARD& card : world.bonusCards)
    EXPECT_FALSE(card.object->IsVisible());
  SCRIPTEDRANDOM draws({0, 2, 3});
  game->SetRandom(&draws);
  game->LevelUp(true);
  Draw(scene);
  EXPECT_TRUE(GLTESTWINDOW::WritePNG(TestOutPath("game_bonus.png")));
  for (int i = 0; i < 3; i++)
  {
    EXPECT_EQ(world.bonusCards[i].object->GetName(), "bonus_card" + std::to_string(i));
    GRPVECTOR at = world.bonusCards[i].object->GetRootNode()->GetWorldPosition();
    EXPECT_NEAR(at.x, 2.0f * i, 1e-4f);
    EXPECT_NEAR(at.z, -2.0f, 1e-4f);
    EXPECT_GT(Lit(Project(scene, 2.0f * i, -2.0f)), 40) << "bonus card " << i;
  }
  EXPECT_EQ(world.bonusCards[1].kind, REWARD_SPEED_UP);

  // While none is chosen the heroine keeps her targets; a click chooses.
  PIXEL second = Project(scene, 2.0f, -2.0f);
  ClickAt(second, INPBUTTON_STATE_HELD);
  EXPECT_TRUE(PLAYER::Get().HandleBonusPick(&game->pointer));
  EXPECT_FALSE(world.bonusCards[1].selected);
  ClickAt(second, INPBUTTON_STATE_RELEASED);
  EXPECT_TRUE(PLAYER::Get().cards->HandleBonusPick());
  EXPECT_TRUE(world.bonusCards[1].selected);
  CARDOBJECTS::Turn(*game->GetHand(), world.bonusCards);
  EXPECT_FLOAT_EQ(world.bonusCards[1].object->GetRootNode()->GetRotation().x, -10.0f);

  // The reward comes once the choice has been held for 2000 ms.
  float speed = PLAYER::Get().speed;
  game->SetFrameTime(1999);
  EXPECT_FALSE(PLAYER::Get().HandleBonusPick(&game->pointer));
  EXPECT_TRUE(world.bonusMode);
  game->SetFrameTime(1);
  EXPECT_FALSE(PLAYER::Get().HandleBonusPick(&game->pointer));
  EXPECT_FALSE(world.bonusMode);
  EXPECT_EQ(world.bonusPickTimer, 0);
  EXPECT_FLOAT_EQ(PLAYER::Get().speed, speed + 300.0f);
  for (const BONUSCARD& card : world.bonusCards)
    EXPECT_FALSE(card.object->IsVisible());
}

// The heroine walks over dropped cards: the first one under her that can
// still be picked up goes into the hand and is hidden; a full hand of
// selected cards leaves it on the ground.
TEST_F(CARDSCENES, CardsUnderTheHeroineArePickedUp)
{
  MOPRA::SCENE* arena = game->GetScene(0);
  MOPRA::OBJECT* heroine = MOPRA::OBJECT::Create();
  heroine->GetRootNode()->SetPosition(3.0f, 0.0f, 2.0f);
  PLAYER& player = PLAYER::Get();
  player.model = heroine;
  player.scene = arena;
  GAMEWORLD& world = GAMEWORLD::Get();
  world.droppedCards.clear();
  // A card already taken lies first, on top of the one still to take.
  for (int flag : {0, 1})
  {
    DROPPEDCARD dropped;
    dropped.card = {flag, 11, CARD_SUIT_SPADE, false};
    dropped.object = MOPRA::MODEL::Instantiate("justcard.fbx");
    ASSERT_NE(dropped.object, nullptr);
    dropped.object->SetPickMask(CARDOBJECTS::MASK_CARD);
    dropped.object->GetRootNode()->SetPosition(3.0f, 0.04f, 2.0f - 0.4f);
    dropped.object->GetRootNode()->SetRotation(0.0f, 0.0f, 180.0f);
    dropped.object->GetRootNode()->SetScale(2.0f);
    arena->Add(dropped.object);
    world.droppedCards.push_back(dropped);
  }
  HAND& hand = *game->GetHand();
  Draw(arena); // as every playing frame does before her step

  // The first hit is the taken card: it hides the other one.
  player.PickUpCards();
  EXPECT_EQ(hand.slots[0].flag, 0);
  world.droppedCards[0].object->SetPickMask(0);

  struct ROW
  {
    int held; // slots already held and selected
    bool taken;
  };
  for (const ROW& row : {ROW{5, false}, ROW{4, true}})
  {
    hand.slots.assign(HAND::SLOTS, CARD());
    for (int i = 0; i < row.held; i++)
      hand.Take(CARD_SUIT_HEART, i + 1);
    world.droppedCards[1].card.flag = 1;
    world.droppedCards[1].object->SetVisible(true);
    player.PickUpCards();
    EXPECT_EQ(world.droppedCards[1].card.flag == 0, row.taken) << row.held;
    EXPECT_EQ(world.droppedCards[1].object->IsVisible(), !row.taken) << row.held;
    if (row.taken)
    {
      EXPECT_EQ(hand.slots[4].suit, CARD_SUIT_SPADE);
      EXPECT_EQ(hand.slots[4].rank, 11);
      EXPECT_TRUE(hand.slots[4].selected);
    }
  }
  // Away from the cards nothing is found.
  hand.slots.assign(HAND::SLOTS, CARD());
  world.droppedCards[1].card.flag = 1;
  heroine->GetRootNode()->SetPosition(8.0f, 0.0f, 2.0f);
  player.PickUpCards();
  EXPECT_EQ(hand.slots[0].flag, 0);
  world.droppedCards.clear();
}

// Seen by the game's 640 x 480 window, a card is found over the same
// footprint face down as face up (0.7 x 1 unit around its slot), and by its
// middle at every step of the turn.
TEST_F(CARDSCENES, FaceDownCardsArePickedWhereFaceUpOnesAre)
{
  HAND& hand = *game->GetHand();
  for (int rank : {6, 7, 8, 9, 10})
    ASSERT_TRUE(hand.Take(CARD_SUIT_DIAMOND, rank));
  MOPRA::SCENE* scene = game->GetScene(1);
  MOPRA::CAMERA* camera = scene->GetCameras()->data[0];
  camera->SetViewport(640, 480);
  camera->SetAspect(640.0f / 480.0f);
  Draw(scene);
  GRPMATRIX clip;
  clip.Multiply(camera->GetProjectionMatrix(), camera->GetViewMatrix());
  auto pickAt = [&](float x, float z) {
    GRPVECTOR p = clip.Transform(x, 0.0f, z, 1.0f);
    game->pointer.SetCursor((p.x / p.w + 1.0f) * 320.0f, (p.y / p.w + 1.0f) * 240.0f);
    return CARDOBJECTS::PickUnderCursor(scene, &game->pointer, CARDOBJECTS::MASK_CARD);
  };
  for (int step = 0; step <= 18; step++)
  {
    hand.objects[2]->GetRootNode()->SetRotation(0.0f, 180.0f, -10.0f * step);
    EXPECT_EQ(pickAt(2.0f, 0.0f), hand.objects[2]) << step;
    if (step % 18)
      continue;
    for (float dx : {-0.3f, 0.3f})
      for (float dz : {-0.45f, 0.45f})
        EXPECT_EQ(pickAt(2.0f + dx, dz), hand.objects[2]) << step << " " << dx << "," << dz;
    for (float dx : {-0.45f, 0.45f})
      EXPECT_EQ(pickAt(2.0f + dx, 0.0f), nullptr) << step << " " << dx;
    EXPECT_EQ(pickAt(2.0f, 0.6f), nullptr) << step;
  }
}

// A soldier facing +z drops the K of spades; the arena's camera looks
// straight down on it as the hand's camera looks on the hand (where faces
// read upright). The drop lies turned half round from the hand's cards
// (rotation (0, 0, 180) against (0, 180, -180)), so its face reads the right
// way, turned: the rank's corner (cell pixels 5 to 17 across, 3 to 19 down
// of 64 x 96) lies at the bottom right of the card on the screen, and the
// bottom left, where a mirrored face would have it, is paper.
TEST_F(CARDSCENES, FloorCardsReadTheRightWayRound)
{
  MOPRA::SCENE* arena = game->GetScene(0);
  MOPRA::OBJECT* body = MOPRA::OBJECT::Create();
  body->GetRootNode()->SetPosition(3.0f, 0.0f, 3.4f);
  ENEMY enemy;
  enemy.object = body;
  enemy.card = {1, 13, CARD_SUIT_SPADE, false};
  GAMEWORLD::Get().droppedCards.clear();
  enemy.DropCard();
  ASSERT_EQ(GAMEWORLD::Get().droppedCards.size(), 1u);
  MOPRA::CAMERA* camera = arena->GetCameras()->data[0];
  camera->SetViewport(GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  camera->SetPosition(3.0f, 4.0f, 3.0f);
  camera->SetAngles(270.0f, -90.0f, 0.0f);
  Draw(arena);
  EXPECT_TRUE(GLTESTWINDOW::WritePNG(TestOutPath("game_floor_card.png")));

  // The card's paper on the screen.
  int left = GLTESTWINDOW::WIDTH, right = -1, bottom = GLTESTWINDOW::HEIGHT, top = -1;
  for (int y = 0; y < GLTESTWINDOW::HEIGHT; y++)
    for (int x = 0; x < GLTESTWINDOW::WIDTH; x++)
    {
      uint8_t c[4];
      GLTESTWINDOW::ReadPixel(x, y, c);
      if (c[0] > 200 && c[1] > 200 && c[2] > 200)
        left = std::min(left, x), right = std::max(right, x), bottom = std::min(bottom, y), top = std::max(top, y);
    }
  ASSERT_GT(right - left, 20);
  ASSERT_GT(top - bottom, right - left) << "the card lies upright on the screen";
  float width = (float)(right - left + 1), height = (float)(top - bottom + 1);
  // Ink pixels in the rank's corner, counted from the given side.
  auto inkInCorner = [&](bool fromRight) {
    int ink = 0;
    for (float v = 4.0f / 96; v < 18.0f / 96; v += 1.0f / height)
      for (float u = 6.0f / 64; u < 16.0f / 64; u += 1.0f / width)
      {
        int x = fromRight ? right - (int)(u * width) : left + (int)(u * width);
        uint8_t c[4];
        GLTESTWINDOW::ReadPixel(x, bottom + (int)(v * height), c);
        ink += c[0] + c[1] + c[2] < 300;
      }
    return ink;
  };
  EXPECT_GT(inkInCorner(true), 5) << "no rank at the bottom right";
  EXPECT_EQ(inkInCorner(false), 0) << "a rank at the bottom left: the face is mirrored";
  GAMEWORLD::Get().droppedCards.clear();
}

TEST_F(CARDSCENES, FirstDeckIsShuffledAfterTheSeed)
{
  std::vector<int> first = DealWholeDeck(11);
  std::vector<int> again = DealWholeDeck(11);
  std::vector<int> other = DealWholeDeck(12);
  // One shuffled deck of 52 different cards, the start's deck not left under it.
  ASSERT_EQ(first.size(), 52u);
  std::vector<int> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
  EXPECT_EQ(first, again);
  ASSERT_EQ(other.size(), 52u);
  EXPECT_NE(std::vector<int>(first.begin(), first.begin() + 5), std::vector<int>(other.begin(), other.begin() + 5));
}

TEST_F(CARDSCENES, ADeletedGameLeavesNoSoldierOrHeroineOfItsRun)
{
  game->StartRound();
  game->SpawnEnemy(1);
  ASSERT_FALSE(GAMEWORLD::Get().enemies.empty());
  ASSERT_NE(PLAYER::Get().model, nullptr);
  // What the engine frees at shut-down goes with the game's records.
  delete game;
  game = nullptr;
  EXPECT_TRUE(GAMEWORLD::Get().enemies.empty());
  EXPECT_TRUE(GAMEWORLD::Get().droppedCards.empty());
  EXPECT_TRUE(GAMEWORLD::Get().bonusCards.empty());
  EXPECT_EQ(PLAYER::Get().model, nullptr);
  EXPECT_EQ(PLAYER::Get().scene, nullptr);
}
