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

using DataCards = DATAGL;

TEST_F(DataCards, EveryFrameShowsItsCard)
{
  ASSERT_NE(window, nullptr);
  MOPRA::OBJECT* card = MOPRA::MODEL::LoadModel("justcard.fbx", 0);
  ASSERT_NE(card, nullptr);
  ASSERT_GT(card->GetParts()->size, 0u);
  MOPRA::ENTITY* part = card->GetParts()->data[0];
  // Face (towards -z in the file) turned to the viewer on +z.
  MOPRA::NODE node;
  node.SetRotation(0, 180, 0);
  part->SetNode(&node);

  MOPRA::TEXTURE sheet;
  ASSERT_TRUE(sheet.LoadFromName("sprite(cards_sprites.png,13,4)", 0));
  ASSERT_EQ(sheet.image->matrices.size, 52u);
  GRPMATRIX mirror(1);
  mirror.BuildScaleMatrix(-1, 1, 1);
  for (uint32_t i = 0; i < sheet.image->matrices.size; i++)
    sheet.image->matrices.data[i] = sheet.image->matrices.data[i] * mirror;

  MOPRA::PROGRAM* program = UseTextured(-HALF, HALF, -HALF, HALF, GRPMATRIX(1));
  ASSERT_NE(program, nullptr);

  // The face's v runs down from the cell's top: the block centre (cell
  // v 0.46) lies at y = 0.5 - 0.46 on the card.
  int bx = Pixel(0.0f), by = Pixel(0.04f);
  int x0 = Pixel(-0.35f), y0 = Pixel(-0.5f);
  std::vector<uint8_t> sheetPixels((size_t)13 * TILE_W * 4 * TILE_H * 4, 0);
  for (int suit = 0; suit < 4; suit++)
    for (int rank = 1; rank <= 13; rank++)
    {
      int frame = suit * 13 + rank;
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      program->Use();
      SetTexture(program, sheet, sheet.image->matrices.data[frame % 52]);
      node.UpdateLocalMatrix();
      node.UpdateWorldMatrix();
      ASSERT_TRUE(part->DrawWithProgram(program));
      uint8_t rgba[4];
      GLTESTWINDOW::ReadPixel(bx, by, rgba);
      EXPECT_TRUE(Names(rgba, suit, rank)) << "frame " << frame << " shows " << (int)rgba[0] << ","
                                           << (int)rgba[1] << "," << (int)rgba[2];
      // The card's rectangle, every other pixel, into its tile (top row first).
      std::vector<uint8_t> shot = GLTESTWINDOW::ReadPixels(x0, y0, TILE_W * 2, TILE_H * 2);
      for (int ty = 0; ty < TILE_H; ty++)
        for (int tx = 0; tx < TILE_W; tx++)
        {
          const uint8_t* from = &shot[((size_t)(TILE_H * 2 - 1 - ty * 2) * TILE_W * 2 + tx * 2) * 4];
          size_t row = (size_t)suit * TILE_H + ty, column = (size_t)(rank - 1) * TILE_W + tx;
          std::copy(from, from + 4, &sheetPixels[(row * 13 * TILE_W + column) * 4]);
        }
    }
  part->SetNode(nullptr);
  EXPECT_TRUE(GRPIMAGESTB::WritePNGFile(TestOutPath("data_cards.png").c_str(), 13 * TILE_W, 4 * TILE_H, 4,
                                        sheetPixels.data()));
}
