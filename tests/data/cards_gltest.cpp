// The flat card drawn with every card frame as the game draws it (the "spr"
// sprite material in material slot 1; the frame in the part's
// frame counter; "multimaterial"): the face shows the cell that frame selects, and
// the colour block read back from the screen names that card. The 52 cards
// are saved as one picture ("data_cards.png") for a person to read.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"
#include "images/grpimagestb.h"
#include "images/mopraimage.h"
#include "tests/data/datagltest.h"

namespace
{
// The view covers -0.6..0.6 on both axes: the 0.7 x 1 card fills most of it.
const float HALF = 0.6f;
const int TILE_W = 76;
const int TILE_H = 108;

int Pixel(float world)
{
  return (int)((world + HALF) / (2 * HALF) * GLTESTWINDOW::WIDTH);
}
} // namespace

// The flat card with its face turned to the viewer, drawn with a texture
// and one frame matrix; its picture copied into tiles of a contact sheet.
class DataCards : public DATAGL
{
protected:
  MOPRA::ENTITY* part = nullptr;
  MOPRA::NODE node;
  MOPRA::PROGRAM* program = nullptr;
  std::unique_ptr<CONTACTSHEET> contact;

  void Prepare(int tileColumns, int tileRows)
  {
    MOPRA::OBJECT* card = MOPRA::MODEL::LoadModel("justcard.fbx", 0);
    ASSERT_NE(card, nullptr);
    ASSERT_GT(card->GetParts()->size, 0u);
    part = card->GetParts()->data[0];
    ASSERT_EQ(part->GetMaterials()->size, 2u);
    // Face (towards -z in the file) turned to the viewer on +z, and upright
    // (the file keeps it upside down for the game's views from above).
    node.SetRotation(0, 180, 180);
    node.UpdateLocalMatrix();
    node.UpdateWorldMatrix();
    part->SetNode(&node);
    program = UseTextured(-HALF, HALF, -HALF, HALF, GRPMATRIX(1), "multimaterial");
    ASSERT_NE(program, nullptr);
    contact.reset(new CONTACTSHEET(tileColumns, tileRows, TILE_W, TILE_H));
  }
  void TearDown() override
  {
    if (part)
      part->SetNode(nullptr);
    DATAGL::TearDown();
  }
  // The face's material (index 1) and the frame the part shows, as the game
  // sets them.
  void Draw(MOPRA::MATERIAL* face, int frame)
  {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    part->GetMaterials()->data[1] = face;
    part->SetFrameStep(0);
    part->SetFrameTime((float)frame);
    EXPECT_TRUE(part->DrawWithProgram(program));
  }
  void CopyTile(int row, int column) { contact->Copy(row, column, Pixel(-0.35f), Pixel(-0.5f), 2); }
  bool Save(const char* name) { return contact->Save(name); }
};

TEST_F(DataCards, EveryFrameShowsItsCard)
{
  ASSERT_NE(window, nullptr);
  Prepare(13, 4);
  MOPRA::MATERIAL* cards = SpriteMaterial("spr", "sprite(cards_sprites.png,13,4)");
  ASSERT_NE(cards, nullptr);

  // The face's v runs down from the cell's top: the block centre (cell
  // v 0.46) lies at y = 0.5 - 0.46 on the card.
  for (int suit = 0; suit < 4; suit++)
    for (int rank = 1; rank <= 13; rank++)
    {
      int frame = suit * 13 + rank;
      Draw(cards, frame);
      uint8_t rgba[4];
      GLTESTWINDOW::ReadPixel(Pixel(0.0f), Pixel(0.04f), rgba);
      EXPECT_TRUE(NamesCard(rgba, suit, rank)) << "frame " << frame << " shows " << (int)rgba[0] << ","
                                           << (int)rgba[1] << "," << (int)rgba[2];
      CopyTile(suit, rank - 1);
    }
  EXPECT_TRUE(Save("data_cards.png"));
}

// The bonus cards' faces: power-up frame k (no mirror) is cell k, whose fill
// has green (60 + 37 k) mod 256 / 2 + 40.
TEST_F(DataCards, PowerUpFramesShowTheirCells)
{
  ASSERT_NE(window, nullptr);
  Prepare(4, 4);
  MOPRA::MATERIAL* powerups = SpriteMaterial("powerup", "sprite(power_ups.png,4,4)");
  ASSERT_NE(powerups, nullptr);
  for (int kind = 0; kind < 16; kind++)
  {
    Draw(powerups, kind);
    uint8_t rgba[4];
    GLTESTWINDOW::ReadPixel(Pixel(-0.35f + 0.7f * 0.12f), Pixel(0.0f), rgba);
    EXPECT_NEAR(rgba[1], (60 + 37 * kind) % 256 / 2 + 40, 6) << "kind " << kind;
    CopyTile(kind / 4, kind % 4);
  }
  EXPECT_TRUE(Save("data_powerups.png"));
}
