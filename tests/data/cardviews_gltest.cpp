// The cards as the game shows them from above: the five hand cards (copies
// of "justcard.fbx" one unit apart, turned (0, 180, 0), the selected ones
// flipped to z -180) and dropped cards (rotation (0, yaw, 180), scale 2),
// drawn by a scene whose camera looks straight down from (1.6, 9, -3) at
// yaw 270. Face-up cards show their colour block, face-down ones their
// back; the hand's faces read upright. The views are saved as
// "data_card_views.png".
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopralight.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"
#include "entity/moprascreensize.h"
#include "tests/data/datagltest.h"
#include "tests/entity/scenewindow.h"

namespace
{
const int W = GLTESTWINDOW::WIDTH;
const int H = GLTESTWINDOW::HEIGHT;

struct SHOWN
{
  float x, z;      // root position (y 0)
  float rotation[3];
  float scale;
  int suit, rank;
  bool faceUp;
};

class DataCardViews : public DATAGL
{
protected:
  void SetUp() override
  {
    DATAGL::SetUp();
    SCENEWINDOW::Prepare();
  }
  void TearDown() override
  {
    MOPRA::CAMERA::SetCurrent(nullptr);
    // The scene's blocks took the binding points: the next drawing test
    // binds its own blocks again.
    MOPRA::CAMERA::ReleaseGLObjects();
    MOPRA::LIGHT::ReleaseGLObjects();
    glDeleteBuffers(1, &cameraBuffer);
    glDeleteBuffers(1, &lightBuffer);
    cameraBuffer = lightBuffer = 0;
    DATAGL::TearDown();
  }

  // The scene of the hand or the bonus cards, looking down.
  static MOPRA::CAMERA* TopCamera(MOPRA::SCENE& scene)
  {
    scene.Init();
    scene.GetGrid()->SetVisible(false);
    MOPRA::CAMERA* camera = scene.GetCameras()->data[0];
    camera->SetPosition(1.6f, 9, -3);
    camera->SetAngles(270, -90, 0);
    return camera;
  }

  // A copy of the card as the game places it, showing its card.
  static MOPRA::OBJECT* Place(const SHOWN& shown)
  {
    MOPRA::OBJECT* card = MOPRA::MODEL::Instantiate("justcard.fbx");
    if (!card)
      return nullptr;
    MOPRA::NODE* root = card->GetRootNode();
    root->SetPosition(shown.x, 0, shown.z);
    root->SetRotation(shown.rotation[0], shown.rotation[1], shown.rotation[2]);
    root->SetScale(shown.scale);
    MOPRA::ENTITY* part = card->GetParts()->data[0];
    part->SetFrameStep(0);
    part->SetFrameTime((float)(shown.suit * 13 + shown.rank));
    return card;
  }

  static bool IsPaper(const uint8_t* rgba) { return rgba[0] > 200 && rgba[1] > 200 && rgba[2] > 200; }

  // Of the points 0.3 before and behind the card's centre, the one lower
  // on the screen is ink and the other paper.
  static bool ReadsUpright(MOPRA::CAMERA* camera, float x, float z)
  {
    int ax, ay, bx, by;
    SCENEWINDOW::Project(camera, x, 0, z - 0.3f, ax, ay);
    SCENEWINDOW::Project(camera, x, 0, z + 0.3f, bx, by);
    if (ay < by)
      std::swap(ay, by), std::swap(ax, bx);
    uint8_t above[4], below[4];
    GLTESTWINDOW::ReadPixel(ax, ay, above);
    GLTESTWINDOW::ReadPixel(bx, by, below);
    return IsPaper(above) && !IsPaper(below);
  }

};
} // namespace

TEST_F(DataCardViews, TopCamerasShowFacesOfTurnedCardsAndBacksOfTheRest)
{
  ASSERT_NE(window, nullptr);
  MOPRA::OBJECT* master = MOPRA::MODEL::LoadModel("justcard.fbx", 0);
  ASSERT_NE(master, nullptr);
  MOPRA::MATERIAL* cards = SpriteMaterial("spr", "sprite(cards_sprites.png,13,4)");
  ASSERT_NE(cards, nullptr);
  // Every copy inherits the cards material in slot 1, as in the game.
  master->GetParts()->data[0]->GetMaterials()->data[1] = cards;

  // Hand: slots 0, 2 and 4 selected (turned to z -180), 1 and 3 not.
  // Drops: three yaws, one unit below the hand row.
  const SHOWN hand[] = {
    {0, 0, {0, 180, -180}, 1, 0, 1, true},  {1, 0, {0, 180, 0}, 1, 1, 12, false},
    {2, 0, {0, 180, -180}, 1, 2, 7, true},  {3, 0, {0, 180, 0}, 1, 3, 13, false},
    {4, 0, {0, 180, -180}, 1, 3, 10, true},
  };
  const SHOWN drops[] = {
    {0, -2.5f, {0, 0, 180}, 2, 0, 13, true},
    {1.6f, -2.5f, {0, 90, 180}, 2, 1, 5, true},
    {3.2f, -2.5f, {0, 250, 180}, 2, 2, 1, true},
  };
  struct
  {
    const char* what;
    const SHOWN* cards;
    int count;
  } views[] = {{"hand", hand, 5}, {"drops", drops, 3}};
  CONTACTSHEET sheet(1, 2, W, H);
  for (int v = 0; v < 2; v++)
  {
    MOPRA::SCENE scene;
    MOPRA::CAMERA* camera = TopCamera(scene);
    for (int i = 0; i < views[v].count; i++)
    {
      MOPRA::OBJECT* card = Place(views[v].cards[i]);
      ASSERT_NE(card, nullptr);
      scene.Add(card);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.Update();
    sheet.Copy(v, 0, 0, 0, 1);
    for (int i = 0; i < views[v].count; i++)
    {
      const SHOWN& shown = views[v].cards[i];
      // The block sits near the card's centre (cell v 0.46).
      int px, py;
      SCENEWINDOW::Project(camera, shown.x, 0, shown.z, px, py);
      ASSERT_TRUE(px > 0 && px < W && py > 0 && py < H) << views[v].what << " " << i;
      uint8_t rgba[4];
      GLTESTWINDOW::ReadPixel(px, py, rgba);
      bool block = NamesCard(rgba, shown.suit, shown.rank);
      EXPECT_EQ(block, shown.faceUp) << views[v].what << " card " << i << " shows " << (int)rgba[0] << ","
                                     << (int)rgba[1] << "," << (int)rgba[2];
      EXPECT_GT(rgba[0] + rgba[1] + rgba[2], 30) << views[v].what << " card " << i << " not drawn";
      // Hand faces read upright: the big suit sign (ink) below the centre
      // on the screen, paper above it. Drops lie at any yaw.
      if (v == 0 && shown.faceUp)
      {
        EXPECT_TRUE(ReadsUpright(camera, shown.x, shown.z)) << "hand card " << i;
      }
    }
    // The copies are the caller's: Clear deletes them.
    scene.Clear();
  }
  EXPECT_TRUE(sheet.Save("data_card_views.png"));
}
