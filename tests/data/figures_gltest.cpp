// The heroine with her gun and a card soldier with his head and axe, placed
// as the game places them and drawn in their rest pose with the palette
// texture; saved as "data_figures.png" for a person to judge. Both stand on
// y = 0 at their heights.
#include <gtest/gtest.h>

#include <vector>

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

void DrawParts(MOPRA::OBJECT* object, MOPRA::PROGRAM* program)
{
  UpdateNodes(object);
  for (uint32_t i = 0; i < object->GetParts()->size; i++)
    object->GetParts()->data[i]->DrawWithProgram(program);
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

  // The heroine as the game loads her, turned towards the soldier.
  nivra->FindNode("Model::NivraModel")->ResetTransform();
  nivra->FindNode("Model::NivraModel")->Rotate(90, 0, 0);
  nivra->FindNode("Model::mixamorig:Hips")->ResetTransform();
  nivra->GetRootNode()->SetScale(0.01f);
  nivra->GetRootNode()->SetPosition(-0.8f, 0, 0);
  nivra->GetRootNode()->SetRotation(0, 60, 0);
  MOPRA::NODE gunNode;
  gunNode.SetPosition(0, 20, 0);
  gunNode.SetScale(2);
  gunNode.SetRotation(90, 180, 0);
  gunNode.SetParent(nivra->FindNode("Model::mixamorig:RightHand"));
  gun->GetRootNode()->SetParent(&gunNode);

  // The soldier turned towards her, then stood up by (90, 0, 0).
  soldier->GetRootNode()->SetPosition(0.8f, 0, 0);
  soldier->GetRootNode()->SetRotation(0, -60, 0);
  soldier->GetRootNode()->Rotate(90, 0, 0);
  MOPRA::NODE carrier;
  carrier.SetRotation(90, 0, 180);
  carrier.SetParent(soldier->FindNode("Model::mixamorig:RightHand"));

  MOPRA::TEXTURE palette;
  ASSERT_TRUE(palette.LoadFromName("palette.png", 0));
  MOPRA::PROGRAM* program = UseTextured(LEFT, RIGHT, BOTTOM, TOP, GRPMATRIX(1));
  ASSERT_NE(program, nullptr);
  SetTexture(program, palette, GRPMATRIX(1));
  DrawParts(nivra, program);
  gunNode.UpdateLocalMatrix();
  DrawParts(gun, program);
  DrawParts(soldier, program);
  DrawOn(head, soldier->FindNode("Model::mixamorig:Head"), program);
  DrawOn(axe, &carrier, program);

  std::vector<uint8_t> pixels = GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  float low, high;
  DrawnRange(pixels, 0, GLTESTWINDOW::WIDTH / 2, low, high);
  EXPECT_NEAR(low, 0.0f, 0.05f);
  EXPECT_NEAR(high, 1.74f, 0.08f);
  DrawnRange(pixels, GLTESTWINDOW::WIDTH / 2, GLTESTWINDOW::WIDTH, low, high);
  EXPECT_NEAR(low, 0.0f, 0.05f);
  EXPECT_NEAR(high, 2.3f, 0.1f);
  EXPECT_TRUE(GLTESTWINDOW::WritePNG(TestOutPath("data_figures.png")));
  gun->GetRootNode()->SetParent(nullptr);
  gunNode.SetParent(nullptr);
  carrier.SetParent(nullptr);
}
