#ifndef MOPRA_TESTS_DATA_DATAGLTEST_H
#define MOPRA_TESTS_DATA_DATAGLTEST_H

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "entity/mopramaterial.h"
#include "entity/mopratexture.h"
#include "images/mopraimage.h"
#include "entity/mopratexturecache.h"
#include "foundation/grpmatrix.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"
#include "tests/entity/modelfiles.h"
#include "images/grpimagestb.h"
#include "tests/entity/entityscene.h"

// Tiles cut from the back buffer into one picture for a person.
class CONTACTSHEET
{
public:
  CONTACTSHEET(int columns, int rows, int tileWidth, int tileHeight)
    : columns(columns), tileWidth(tileWidth), tileHeight(tileHeight),
      pixels((size_t)columns * tileWidth * rows * tileHeight * 4, 0)
  {
  }
  // The back buffer's rectangle at (x, y) of step x the tile size, every
  // step-th pixel, into tile (row, column), top row first.
  void Copy(int row, int column, int x, int y, int step)
  {
    std::vector<uint8_t> shot = GLTESTWINDOW::ReadPixels(x, y, tileWidth * step, tileHeight * step);
    for (int ty = 0; ty < tileHeight; ty++)
      for (int tx = 0; tx < tileWidth; tx++)
      {
        const uint8_t* from = &shot[((size_t)(tileHeight * step - 1 - ty * step) * tileWidth * step + tx * step) * 4];
        size_t py = (size_t)row * tileHeight + ty, px = (size_t)column * tileWidth + tx;
        std::copy(from, from + 4, &pixels[(py * columns * tileWidth + px) * 4]);
      }
  }
  bool Save(const std::string& name) const
  {
    int width = columns * tileWidth;
    return GRPIMAGESTB::WritePNGFile(TestOutPath(name).c_str(), width, (int)(pixels.size() / 4 / width), 4,
                                     pixels.data());
  }

private:
  int columns;
  int tileWidth;
  int tileHeight;
  std::vector<uint8_t> pixels;
};

// Drawing tests of the game's data: the built-in programs, the resources'
// graphics folder as root, and empty registries after each test.
struct DATAGL : ENTITYSCENE
{
  void SetUp() override
  {
    ENTITYSCENE::SetUp();
    MOPRA::TEXTURECACHE::GetInstance();
    MOPRA::TEXTURECACHE::SetGraphicsRoot(std::string(MOPRA_RESOURCES) + "/graphics");
  }
  void TearDown() override
  {
    MODELFILES::DeleteLoaded();
    MOPRA::TEXTURECACHE::DelInstance();
  }

  // The program ("texture" unless named), current, with an orthographic
  // projection of the rectangle and the given view; depth test on.
  static MOPRA::PROGRAM* UseTextured(float left, float right, float bottom, float top, const GRPMATRIX& view,
                                     const char* name = "texture")
  {
    MOPRA::PROGRAM* program = MOPRA::PROGRAMLIBRARY::GetProgram(name);
    if (!program)
      return nullptr;
    program->Use();
    GRPMATRIX projection;
    projection.BuildOrthoMatrix(left, right, bottom, top, -10, 10);
    MOPRA::PROGRAM::SetMatrixAt(program->GetUniformLocation("projection"), projection.m);
    MOPRA::PROGRAM::SetMatrixAt(program->GetUniformLocation("view"), view.m);
    GRPGL::SetDepthTest(true);
    GRPGL::SetDepthMask(true);
    return program;
  }
  // The colour block of a card cell: red carries the rank, green the suit.
  static bool NamesCard(const uint8_t* rgba, int suit, int rank)
  {
    return std::abs(rgba[0] - rank * 18) <= 8 && std::abs(rgba[1] - (40 + suit * 60)) <= 8 &&
           std::abs(rgba[2] - 200) <= 8;
  }
  // A cached sprite-sheet material as the game makes it.
  static MOPRA::MATERIAL* SpriteMaterial(const char* name, const char* sprite)
  {
    MOPRA::MATERIAL* material = MOPRA::TEXTURECACHE::GetInstance()->CreateMaterial({name, {{0, sprite}}});
    MOPRA::TEXTURE* texture = material ? material->textures[0] : nullptr;
    if (!texture || !texture->image)
      return nullptr;
    return material;
  }
};

#endif
