// The glyph atlas against stb_truetype's own bitmaps, and the flat text
// meshes made from it.
#include <gtest/gtest.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/grpfilettf.h"
#include "geometry/grpfilettfatlas.h"
#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmaterialattributes.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grptexture.h"
#include "tests/geometry/fonthelpers.h"

namespace
{
// Checks the glyph atlas of one real font against bitmaps and metrics that stb_truetype computes
// from the same bytes, then checks the meshes and the element built from that atlas. The fixture
// loads the bytes into both readers before each test, so the expected values never come from the
// atlas's own rasterising. The grid formula is tested apart, without a font. A fatal failure
// during set-up keeps the test body from running, so the bodies use the atlas without a null
// check.
class AtlasOfLiberation : public ::testing::Test
{
protected:
  void SetUp() override
  {
    bytes = ReadBytes(std::string(LIBERATION) + "LiberationSans-Regular.ttf");
    ASSERT_TRUE(ttf.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
    ASSERT_TRUE(stbtt_InitFont(&info, bytes.data(), 0));
    atlas = ttf.GetAtlas();
    ASSERT_NE(atlas, nullptr);
  }
  // stbtt_fontinfo keeps a pointer into these bytes, so they must stay unchanged and outlive info;
  // declared first, they are destroyed last.
  std::vector<uint8_t> bytes;
  GRPFILETTF ttf;
  stbtt_fontinfo info;
  GRPFILETTF::ATLAS* atlas = nullptr;
};

// Vertex positions (x, y) of a mesh.
std::vector<std::pair<float, float>> Corners(GRPMESH* mesh)
{
  std::vector<std::pair<float, float>> out;
  // Position is the first two floats of each vertex, hence the stride of GRPMESH_VERTEX_FLOATS and
  // the offsets 0 and 1.
  for (int32_t i = 0; i < mesh->GetVertexCount(); i++)
    out.push_back({mesh->GetVertexData()[i * GRPMESH_VERTEX_FLOATS], mesh->GetVertexData()[i * GRPMESH_VERTEX_FLOATS + 1]});
  return out;
}
} // namespace

TEST(GrpFileTTFAtlas, GridOfTheGlyphCount)
{
  // 220 glyphs: 15 cells, rows of 14, 210 codes at most.
  const struct
  {
    int32_t records, cells;
  } cases[] = {{220, 15}, {0, 1}, {1, 2}, {3, 2}, {4, 3}, {2600, 51}, {65535, 256}};
  // The root is rounded down before 1 is added, so a perfect square steps up: 3 records give 1 + 1
  // = 2, 4 give 2 + 1 = 3, and 65535, just short of 256 squared, gives 255 + 1.
  for (const auto& c : cases)
  {
    EXPECT_EQ(GRPFILETTF::ATLAS::CellsFor(c.records), c.cells) << c.records;
  }
}

// Each placed cell holds stb_truetype's bitmap of its code byte for byte
// (upright in the bottom-up bitmap); the grid and the placed codes follow
// the glyph count.
TEST_F(AtlasOfLiberation, CellsEqualTheRasteriser)
{
  float scale = stbtt_ScaleForPixelHeight(&info, 64.0f);
  EXPECT_FLOAT_EQ(atlas->GetScale(), scale);
  int32_t count = info.numGlyphs;
  int maxWidth = 0, maxHeight = 0, inked = 0;
  // These are character codes, not glyph indices, though the glyph count bounds them. The largest
  // box among the mapped ones sets the size of every cell.
  for (int32_t code = 0; code < count; code++)
  {
    if (!stbtt_FindGlyphIndex(&info, code))
      continue;
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&info, code, scale, scale, &x0, &y0, &x1, &y1);
    maxWidth = std::max(maxWidth, x1 - x0);
    maxHeight = std::max(maxHeight, y1 - y0);
    inked += x1 > x0 && y1 > y0;
  }
  int32_t cells = (int32_t)std::sqrt((double)count) + 1;
  ASSERT_EQ(atlas->GetCells(), cells);
  ASSERT_EQ(atlas->GetWidth(), cells * maxWidth);
  ASSERT_EQ(atlas->GetHeight(), cells * maxHeight);
  // This is a limit on codes, not a list of the inked ones: codes 0 to placed - 1 each take a
  // cell, even unmapped ones. Rows of cells - 1 leave the last column free.
  int32_t placed = std::min(inked, cells * (cells - 1));
  EXPECT_EQ((int32_t)atlas->GetGlyphInfos().size(), placed);

  const std::vector<uint8_t>& bitmap = atlas->GetBitmap();
  int compared = 0;
  for (int32_t code = 0; code < placed; code++)
  {
    const GRPFILETTF::GLYPHINFO& g = atlas->GetGlyphInfo((uint32_t)code);
    // Cells in code order, cells - 1 a row.
    ASSERT_EQ(g.x, (float)((code % (cells - 1)) * maxWidth)) << code;
    // With 15 cells, code 65 would sit in column 65 % 14 = 9 of row 65 / 14 = 4.
    ASSERT_EQ(g.y, (float)((code / (cells - 1)) * maxHeight)) << code;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // A horizontal scale of 0 makes stb_truetype use the vertical one.
    unsigned char* expected = stbtt_GetCodepointBitmap(&info, 0, scale, code, &w, &h, &xoff, &yoff);
    // For an unmapped code stb_truetype draws glyph 0, the missing-glyph shape; the atlas must
    // record zeros instead, so that bitmap is only freed.
    if (!stbtt_FindGlyphIndex(&info, code))
    {
      EXPECT_EQ(g.width, 0.0f);
      EXPECT_EQ(g.advance, 0.0f);
    }
    else
    {
      ASSERT_EQ(g.width, (float)w) << code;
      ASSERT_EQ(g.height, (float)h) << code;
      EXPECT_EQ(g.x0, (float)xoff) << code;
      EXPECT_EQ(g.y0, (float)yoff) << code;
      int advance = 0, bearing = 0;
      // Advance and bearing stay in unscaled font units, unlike the box above, which is in pixels
      // at 64 px.
      stbtt_GetCodepointHMetrics(&info, code, &advance, &bearing);
      EXPECT_EQ(g.advance, (float)advance);
      EXPECT_EQ(g.bearing, (float)bearing);
      // stb_truetype's rows run top down, so row 0 is found at g.y + h - 1 and the last row at
      // g.y.
      for (int row = 0; row < h; row++)
        ASSERT_TRUE(std::equal(expected + (size_t)row * w, expected + (size_t)(row + 1) * w,
                               bitmap.begin() + (size_t)(g.y + h - 1 - row) * atlas->GetWidth() + (size_t)g.x))
            << "code " << code << " row " << row;
      compared += w > 0;
    }
    stbtt_FreeBitmap(expected, nullptr);
  }
  // Guards against a loop that passes because it met hardly any glyphs with pixels.
  EXPECT_GT(compared, 200);
  // Codes past the placed ones, and at or above the glyph count, have none.
  EXPECT_EQ(atlas->GetGlyphInfo((uint32_t)placed).width, 0.0f);
  EXPECT_EQ(atlas->GetGlyphInfo((uint32_t)count + 5).advance, 0.0f);

  GRPTEXTURE* texture = atlas->GetTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_FALSE(texture->GetLinearFilter());
  EXPECT_EQ(texture->GetWidth(), (float)atlas->GetWidth());
  EXPECT_EQ(atlas->GetMaterial()->GetLayer(0), texture);
}

TEST_F(AtlasOfLiberation, TextMeshes)
{
  // Empty text: no vertices.
  GRPMESH* empty = atlas->CreateTextMesh(u"", 32);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetVertexCount(), 0);
  delete empty;

  // Font units to pixels at size 32: half the atlas's 64 px scale.
  float m = 32 / 64.0f * atlas->GetScale();
  int32_t lineStep = (int32_t)(atlas->GetLineHeight() * m);
  const GRPFILETTF::GLYPHINFO& a = atlas->GetGlyphInfo('A');
  // The pair value of 'A' with the line feed (10) joins the advance before scaling, and the sum is
  // cut to a whole pixel once; rounding the parts separately could differ by one.
  int32_t advance = (int32_t)((ttf.GetKerningUnits('A', 10) + a.advance) * m);

  // A line feed alone keeps the pen's x; a carriage return brings it to 0.
  const struct
  {
    const char16_t* text;
    float secondX;
  } cases[] = {{u"A\nA", (float)advance}, {u"A\r\nA", 0.0f}};
  for (const auto& c : cases)
  {
    GRPMESH* mesh = atlas->CreateTextMesh(c.text, 32);
    ASSERT_NE(mesh, nullptr);
    std::vector<std::pair<float, float>> corners = Corners(mesh);
    // Six vertices for each 'A'; the control characters add none, so corner 6 starts the second
    // letter.
    ASSERT_EQ(corners.size(), 12u);
    EXPECT_EQ(corners[0].first, 0.0f);
    EXPECT_EQ(corners[6].first, c.secondX);
    // Mesh y grows downwards, so the second line lies at a larger y.
    EXPECT_EQ(corners[6].second - corners[0].second, (float)lineStep);
    delete mesh;
  }
  // Narrow text gives the same quads.
  GRPMESH* wide = atlas->CreateTextMesh(u"Ab c", 20);
  GRPMESH* narrow = atlas->CreateTextMesh("Ab c", 20);
  EXPECT_EQ(Corners(wide), Corners(narrow));
  delete wide;
  delete narrow;
}

TEST_F(AtlasOfLiberation, TextElementInBlack)
{
  GRPELEMENT* element = atlas->CreateTextElement("Ab", 24);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->GetMesh()->GetVertexCount(), 12);
  // Fetched while the element still exists, because the node is deleted separately after it.
  GRPNODE* node = element->GetNode();
  ASSERT_NE(node, nullptr);
  // The node shares the atlas's material rather than holding a copy, so a change to it would reach
  // other text using that material.
  EXPECT_EQ(node->GetMaterial(), atlas->GetMaterial());
  EXPECT_EQ(node->GetMaterial()->GetLayer(0), atlas->GetTexture());
  const GRPCOLOR* diffuse = node->GetMaterial()->GetAttributes()->GetDiffuseColor();
  EXPECT_EQ(diffuse->GetRed(), 0.0f);
  EXPECT_EQ(diffuse->GetAlpha(), 1.0f);
  delete element;
  delete node;
}
