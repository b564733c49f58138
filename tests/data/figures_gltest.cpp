// The heroine with her gun and a card soldier with his head and axe, placed
// as the game places them and drawn in their rest pose with the palette
// texture of their materials; saved as "data_figures.png" for a person to judge. Both stand on
// y = 0 at their heights.
#include <gtest/gtest.h>

#include <vector>

#include "entity/mopraanimationplayer.h"
#include "entity/mopraentity.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopratexture.h"
#include "tests/data/dataload.h"
#include "tests/data/datagltest.h"

namespace
{
// The view: x -1.6..1.6, y -0.4..2.8, looking down -z.
const float LEFT = -1.6f, RIGHT = 1.6f, BOTTOM = -0.4f, TOP = 2.8f;

float WorldY(int row)
{
  return BOTTOM + (row + 0.5f) * (TOP - BOTTOM) / GLTESTWINDOW::HEIGHT;
}

// Lowest and highest world y drawn (not black) in the columns [from, to).
void DrawnRange(const std::vector<uint8_t>& pixels, int from, int to, float& low, float& high)
{
  low = 1e9f;
  high = -1e9f;
  for (int row = 0; row < GLTESTWINDOW::HEIGHT; row++)
    for (int x = from; x < to; x++)
    {
      const uint8_t* p = &pixels[((size_t)row * GLTESTWINDOW::WIDTH + x) * 4];
      if (p[0] + p[1] + p[2] > 30)
      {
        low = std::min(low, WorldY(row));
        high = std::max(high, WorldY(row));
      }
    }
}

// Every part with the program, unskinned (a skin uploads to the part's own
// program, so that becomes this one too).
void DrawParts(MOPRA::OBJECT* object, MOPRA::PROGRAM* program)
{
  UpdateNodes(object);
  for (uint32_t i = 0; i < object->GetParts()->size; i++)
  {
    object->GetParts()->data[i]->SetProgram(program);
    object->GetParts()->data[i]->DrawWithProgram(program);
  }
}

// The first part of a model, drawn on another node.
void DrawOn(MOPRA::OBJECT* model, MOPRA::NODE* node, MOPRA::PROGRAM* program)
{
  MOPRA::ENTITY* part = model->GetParts()->data[0];
  MOPRA::NODE* own = part->GetNode();
  node->UpdateLocalMatrix();
  node->UpdateWorldMatrix();
  part->SetNode(node);
  part->DrawWithProgram(program);
  part->SetNode(own);
}

// The heroine (gun in her right hand) and the soldier (axe carrier under
// his right hand) set up as the game sets them up, turned to face each
// other at the given x positions.
struct FIGURES
{
  MOPRA::NODE gunNode;
  MOPRA::NODE carrier;
  MOPRA::OBJECT* gun = nullptr;

  void Place(MOPRA::OBJECT* nivra, MOPRA::OBJECT* minigun, MOPRA::OBJECT* soldier, float nivraX, float soldierX)
  {
    nivra->FindNode("Model::NivraModel")->ResetTransform();
    nivra->FindNode("Model::NivraModel")->Rotate(90, 0, 0);
    nivra->FindNode("Model::mixamorig:Hips")->ResetTransform();
    nivra->GetRootNode()->SetScale(0.01f);
    nivra->GetRootNode()->SetPosition(nivraX, 0, 0);
    nivra->GetRootNode()->SetRotation(0, 60, 0);
    gunNode.SetPosition(0, 20, 0);
    gunNode.SetScale(2);
    gunNode.SetRotation(90, 180, 0);
    gunNode.SetParent(nivra->FindNode("Model::mixamorig:RightHand"));
    gunNode.UpdateLocalMatrix();
    gun = minigun;
    gun->GetRootNode()->SetParent(&gunNode);
    // The soldier turned towards her, then stood up by (90, 0, 0).
    soldier->GetRootNode()->SetPosition(soldierX, 0, 0);
    soldier->GetRootNode()->SetRotation(0, -60, 0);
    soldier->GetRootNode()->Rotate(90, 0, 0);
    carrier.SetRotation(90, 0, 180);
    carrier.SetParent(soldier->FindNode("Model::mixamorig:RightHand"));
  }
  ~FIGURES()
  {
    if (gun)
      gun->GetRootNode()->SetParent(nullptr);
    gunNode.SetParent(nullptr);
    carrier.SetParent(nullptr);
  }
};

struct POSE
{
  int32_t id;
  float progress;
  bool lying; // the death poses lie on the floor
};
} // namespace

using DataFigures = DATAGL;

TEST_F(DataFigures, HeroineAndSoldierStandUprightWithGunHeadAndAxe)
{
  ASSERT_NE(window, nullptr);
  MOPRA::OBJECT* nivra = Load("nivra_model.fbx");
  MOPRA::OBJECT* gun = Load("minigun.FBX");
  MOPRA::OBJECT* soldier = Load("card_model.fbx");
  MOPRA::OBJECT* head = Load("heart_head.fbx");
  MOPRA::OBJECT* axe = Load("axe.fbx");
  ASSERT_TRUE(nivra && gun && soldier && head && axe);
  FIGURES figures;
  figures.Place(nivra, gun, soldier, -0.8f, 0.8f);

  MOPRA::PROGRAM* program = UseTextured(LEFT, RIGHT, BOTTOM, TOP, GRPMATRIX(1));
  ASSERT_NE(program, nullptr);
  DrawParts(nivra, program);
  DrawParts(gun, program);
  DrawParts(soldier, program);
  DrawOn(head, soldier->FindNode("Model::mixamorig:Head"), program);
  DrawOn(axe, &figures.carrier, program);

  std::vector<uint8_t> pixels = GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  float low, high;
  DrawnRange(pixels, 0, GLTESTWINDOW::WIDTH / 2, low, high);
  EXPECT_NEAR(low, 0.0f, 0.05f);
  EXPECT_NEAR(high, 1.74f, 0.08f);
  DrawnRange(pixels, GLTESTWINDOW::WIDTH / 2, GLTESTWINDOW::WIDTH, low, high);
  EXPECT_NEAR(low, 0.0f, 0.05f);
  EXPECT_NEAR(high, 2.3f, 0.1f);
  EXPECT_TRUE(GLTESTWINDOW::WritePNG(TestOutPath("data_figures.png")));
}

// The skinned figures in the poses the game uses: the heroine idle, running
// at 0.2 (her firing pose) and dead; the soldier walking, swinging (0.4 and
// 0.55 of the attack) and dead. Saved as "data_poses.png", one pose per tile.
TEST_F(DataFigures, SkinnedPosesStandOrLie)
{
  ASSERT_NE(window, nullptr);
  MOPRA::OBJECT* nivra = Load("nivra.mopra");
  MOPRA::OBJECT* soldier = Load("card.mopra");
  MOPRA::OBJECT* head = Load("spade_head.fbx");
  MOPRA::OBJECT* axe = Load("axe.fbx");
  MOPRA::OBJECT* gun = Load("minigun.FBX");
  ASSERT_TRUE(nivra && soldier && head && axe && gun);
  FIGURES figures;
  figures.Place(nivra, gun, soldier, 0, 0);

  GRPMATRIX projection, view(1);
  projection.BuildOrthoMatrix(LEFT, RIGHT, BOTTOM, TOP, -10, 10);
  SetCamera(projection, view, 0, 0, 5);
  // As the game draws them: the heroine with "skintexture", the soldier with
  // "skin_mm" and the cards material in slot 1 showing the queen of spades.
  nivra->GetParts()->data[0]->SetProgram(MOPRA::PROGRAMLIBRARY::GetProgram("skintexture"));
  MOPRA::ENTITY* body = soldier->GetParts()->data[0];
  body->SetProgram(MOPRA::PROGRAMLIBRARY::GetProgram("skin_mm"));
  ASSERT_EQ(body->GetMaterials()->size, 2u);
  body->GetMaterials()->data[1] = SpriteMaterial("spr", "sprite(cards_sprites.png,13,4)");
  body->SetFrameStep(0);
  body->SetFrameTime(2 * 13 + 12);

  const POSE heroine[] = {{1, 0.5f, false}, {4, 0.2f, false}, {3, 1.0f, true}};
  const POSE card[] = {{2, 0.25f, false}, {3, 0.4f, false}, {3, 0.55f, false}, {4, 1.0f, true}};
  CONTACTSHEET sheet(7, 1, GLTESTWINDOW::WIDTH / 2, GLTESTWINDOW::HEIGHT / 2);
  int tile = 0;
  for (MOPRA::OBJECT* figure : {nivra, soldier})
  {
    const POSE* poses = figure == nivra ? heroine : card;
    int count = figure == nivra ? 3 : 4;
    for (int i = 0; i < count; i++, tile++)
    {
      SCOPED_TRACE(tile);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      // Play forgets the other animations' states, as in the game.
      figure->GetPlayer()->Play(poses[i].id);
      figure->GetPlayer()->SetState(poses[i].id, MOPRA::ANIMATION::PLAYER::PAUSED);
      figure->GetPlayer()->SetProgress(poses[i].id, poses[i].progress);
      figure->Update();
      ASSERT_TRUE(figure->GetParts()->data[0]->Draw());
      MOPRA::PROGRAM* program = UseTextured(LEFT, RIGHT, BOTTOM, TOP, view);
      if (figure == nivra)
        DrawParts(gun, program);
      else
      {
        DrawOn(head, soldier->FindNode("Model::mixamorig:Head"), program);
        DrawOn(axe, &figures.carrier, program);
      }
      std::vector<uint8_t> pixels = GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
      float low, high;
      DrawnRange(pixels, 0, GLTESTWINDOW::WIDTH, low, high);
      if (poses[i].lying)
        EXPECT_LT(high, 1.2f); // the axe may stand up from the hand
      else
        EXPECT_GT(high, 1.6f);
      EXPECT_GT(low, -0.3f);
      sheet.Copy(0, tile, 0, 0, 2);
    }
  }
  EXPECT_TRUE(sheet.Save("data_poses.png"));
}
