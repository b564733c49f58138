// The flat card drawn with every card frame: the face shows the cell of the
// card sheet that the frame's matrix (times the game's mirror) selects, and
// the colour block read back from the screen names that card. The 52 cards
// are saved as one picture ("data_cards.png") for a person to read.
#include <gtest/gtest.h>

#include <cmath>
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

// Block colour: red carries the rank, green the suit.
bool Names(const uint8_t* rgba, int suit, int rank)
{
  return std::abs(rgba[0] - rank * 18) <= 8 && std::abs(rgba[1] - (40 + suit * 60)) <= 8 &&
         std::abs(rgba[2] - 200) <= 8;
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
  std::vector<uint8_t> contact;
  int columns = 0;

  void Prepare(int tileColumns, int tileRows)
  {
    MOPRA::OBJECT* card = MOPRA::MODEL::LoadModel("justcard.fbx", 0);
    ASSERT_NE(card, nullptr);
    ASSERT_GT(card->GetParts()->size, 0u);
    part = card->GetParts()->data[0];
    // Face (towards -z in the file) turned to the viewer on +z.
    node.SetRotation(0, 180, 0);
    node.UpdateLocalMatrix();
    node.UpdateWorldMatrix();
    part->SetNode(&node);
    program = UseTextured(-HALF, HALF, -HALF, HALF, GRPMATRIX(1));
    ASSERT_NE(program, nullptr);
    columns = tileColumns;
    contact.assign((size_t)tileColumns * TILE_W * tileRows * TILE_H * 4, 0);
  }
  void TearDown() override
  {
    if (part)
      part->SetNode(nullptr);
    DATAGL::TearDown();
  }
  void Draw(MOPRA::TEXTURE& texture, const GRPMATRIX& matrix)
  {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    program->Use();
    SetTexture(program, texture, matrix);
    EXPECT_TRUE(part->DrawWithProgram(program));
  }
  // The card's rectangle, every other pixel, into tile (row, column), top row first.
  void CopyTile(int row, int column)
  {
    std::vector<uint8_t> shot = GLTESTWINDOW::ReadPixels(Pixel(-0.35f), Pixel(-0.5f), TILE_W * 2, TILE_H * 2);
    for (int ty = 0; ty < TILE_H; ty++)
      for (int tx = 0; tx < TILE_W; tx++)
      {
        const uint8_t* from = &shot[((size_t)(TILE_H * 2 - 1 - ty * 2) * TILE_W * 2 + tx * 2) * 4];
        size_t y = (size_t)row * TILE_H + ty, x = (size_t)column * TILE_W + tx;
        std::copy(from, from + 4, &contact[(y * columns * TILE_W + x) * 4]);
      }
  }
  bool Save(const char* name)
  {
    return GRPIMAGESTB::WritePNGFile(TestOutPath(name).c_str(), columns * TILE_W,
                                     (int)(contact.size() / 4 / (columns * TILE_W)), 4, contact.data());
  }
};

TEST_F(DataCards, EveryFrameShowsItsCard)
{
  ASSERT_NE(window, nullptr);
  Prepare(13, 4);
  MOPRA::TEXTURE sheet;
  ASSERT_TRUE(sheet.LoadFromName("sprite(cards_sprites.png,13,4)", 0));
  ASSERT_EQ(sheet.image->matrices.size, 52u);
  GRPMATRIX mirror(1);
  mirror.BuildScaleMatrix(-1, 1, 1);
  for (uint32_t i = 0; i < sheet.image->matrices.size; i++)
    sheet.image->matrices.data[i] = sheet.image->matrices.data[i] * mirror;

  // The face's v runs down from the cell's top: the block centre (cell
  // v 0.46) lies at y = 0.5 - 0.46 on the card.
  for (int suit = 0; suit < 4; suit++)
    for (int rank = 1; rank <= 13; rank++)
    {
      int frame = suit * 13 + rank;
      Draw(sheet, sheet.image->matrices.data[frame % 52]);
      uint8_t rgba[4];
      GLTESTWINDOW::ReadPixel(Pixel(0.0f), Pixel(0.04f), rgba);
      EXPECT_TRUE(Names(rgba, suit, rank)) << "frame " << frame << " shows " << (int)rgba[0] << ","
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
  MOPRA::TEXTURE sheet;
  ASSERT_TRUE(sheet.LoadFromName("sprite(power_ups.png,4,4)", 0));
  ASSERT_EQ(sheet.image->matrices.size, 16u);
  for (int kind = 0; kind < 16; kind++)
  {
    Draw(sheet, sheet.image->matrices.data[kind]);
    uint8_t rgba[4];
    GLTESTWINDOW::ReadPixel(Pixel(-0.35f + 0.7f * 0.12f), Pixel(0.0f), rgba);
    EXPECT_NEAR(rgba[1], (60 + 37 * kind) % 256 / 2 + 40, 6) << "kind " << kind;
    CopyTile(kind / 4, kind % 4);
  }
  EXPECT_TRUE(Save("data_powerups.png"));
}
