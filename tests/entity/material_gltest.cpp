/*
 * Writes small pictures with known colours, builds materials from them through the texture cache,
 * binds or draws them on a live GL context, and compares bindings, blend state, uniforms and
 * window pixels with values worked out by hand. Helpers make the quads in clip space and set
 * identity matrices, so a texture coordinate can be followed straight to a pixel. Uniforms go to
 * the program in use, so a program has to be made current before a material is bound or an entity
 * drawn. GL state and cell matrices changed in one step stay changed for the next, which fixes the
 * order of several checks.
 */
#include <gtest/gtest.h>

#include <cstdlib> // std::system
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <GL/glew.h>

#include "entity/mopraentity.h"
#include "entity/mopramaterial.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"
#include "images/base64.h"
#include "images/grpimagestb.h"
#include "images/mopraimage.h"
#include "tests/entity/entityscene.h"
#include "texturefiles.h"

// Materials on a real context: texture units per material index, blending,
// frame matrices, and what sprite cells and tiling textures put on screen.

namespace
{
// Floats in one vertex record; the helpers below use it both to size a record and to turn a float
// count into a vertex count.
const int F = MOPRA::MESH::VERTEX_FLOATS;
// The identity equals its own transpose, so row or column order makes no difference when it is
// sent.
const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The sheet: 4 x 2 cells of 64 x 64, row 0 at the top; each cell's left
// half and right half have colours of their own.
const int COLUMNS = 4;
const int ROWS = 2;

// Channels are ints, so differences from pixel bytes can go negative before the absolute value is
// taken.
struct RGB
{
  int r, g, b;
};

// Row 1, column 2 gives (160, 192, 16). The largest values are 224 and 192, so all fit a byte, and
// neighbouring cells differ by at least 64 in some channel, far more than the tolerance of
// ShowsColour.
RGB LeftOf(int row, int column)
{
  return {32 + 64 * column, 64 + 128 * row, 16};
}

// The same steps as LeftOf, moved one channel along: row 1, column 2 gives (16, 160, 192). A
// mirrored cell can thus be told from a plain one.
RGB RightOf(int row, int column)
{
  return {16, 32 + 64 * column, 64 + 128 * row};
}

// The sheet drawn by PIL, independently of the engine's own writer.
bool MakeSheetWithPIL(const std::string& path)
{
  // The stream is a temporary, closed at the end of this statement, so the script is complete on
  // disk before Python runs it. PIL rectangles include both corners: x to x + 31 is 32 pixels,
  // half a cell. The fill colours repeat the formulas of LeftOf and RightOf and must change with
  // them.
  std::ofstream("sheet.py") << "from PIL import Image, ImageDraw\n"
                               "im = Image.new('RGBA', (256, 128))\n"
                               "d = ImageDraw.Draw(im)\n"
                               "for r in range(2):\n"
                               "  for c in range(4):\n"
                               "    x, y = 64 * c, 64 * r\n"
                               "    d.rectangle([x, y, x + 31, y + 63], fill=(32 + 64 * c, 64 + 128 * r, 16, 255))\n"
                               "    d.rectangle([x + 32, y, x + 63, y + 63], fill=(16, 32 + 64 * c, 64 + 128 * r, 255))\n"
                               "im.save('"
                            << path << "')\n";
  // A Python that cannot start, or a script that fails for lack of PIL, gives a nonzero status;
  // callers assert on the result, so the test stops there instead of comparing pixels.
  return std::system("/usr/bin/python3 sheet.py") == 0;
}

// One quad record: position, normal +z, texture coordinates, material id.
void AddCorner(std::vector<float>& v, float x, float y, float u, float tv, float id)
{
  // Everything not set below stays zero. The highest index written is 28, so a record needs at
  // least 29 floats.
  std::vector<float> r(F, 0.0f);
  r[0] = x;
  r[1] = y;
  r[5] = 1;
  r[12] = u;
  r[13] = tv;
  r[28] = id;
  v.insert(v.end(), r.begin(), r.end());
}

// Filled by position in braces: both x, both y, both u, both v, then the material id. {0, 1, -1,
// 1, 0, 1, 0, 1, 1} is the right half of the window with the whole texture and material 1.
struct QUAD
{
  float x0, x1, y0, y1; // clip space
  float u0, u1, v0, v1;
  float id;
};

// Each quad gets four corners of its own, counterclockwise from the lower left, and two triangles
// sharing the diagonal from corner 0 to corner 2. Corners are not shared between quads, since
// material id and texture coordinates may differ.
MOPRA::MESH* MakeMesh(const std::vector<QUAD>& quads)
{
  std::vector<float> v;
  std::vector<uint32_t> indices;
  for (const QUAD& q : quads)
  {
    // Has to be taken before the corners are added: it is the number of vertices so far. For the
    // second quad it is 4, giving indices 4, 5, 6, 4, 6, 7.
    uint32_t base = (uint32_t)(v.size() / F);
    AddCorner(v, q.x0, q.y0, q.u0, q.v0, q.id);
    AddCorner(v, q.x1, q.y0, q.u1, q.v0, q.id);
    AddCorner(v, q.x1, q.y1, q.u1, q.v1, q.id);
    AddCorner(v, q.x0, q.y1, q.u0, q.v1, q.id);
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
      indices.push_back(base + i);
  }
  MOPRA::MESH* mesh = MOPRA::MESH::Create();
  // Sizes are in bytes, 4 for each float and each 32-bit index.
  mesh->SetData(v.data(), (int64_t)v.size() * 4, indices.data(), (int64_t)indices.size() * 4);
  return MOPRA::MESH::RegisterUnnamed(mesh);
}

// A built-in program made current with the identity for model, view and
// projection: positions are clip space.
MOPRA::PROGRAM* UseFlat(const char* name)
{
  MOPRA::PROGRAM* program = MOPRA::PROGRAMLIBRARY::GetProgram(name);
  // SetMatrixAt receives a location but no program, so the program must already be in use for the
  // matrices to reach it.
  program->Use();
  for (int which : {MOPRA::PROGRAM::LOCATION_MODEL, MOPRA::PROGRAM::LOCATION_VIEW, MOPRA::PROGRAM::LOCATION_PROJECTION})
    MOPRA::PROGRAM::SetMatrixAt(program->GetLocation(which), IDENTITY);
  return program;
}

// The binding query answers for the active unit, so the unit is selected first. It stays selected
// afterwards.
GLint BoundOn(uint32_t unit)
{
  GRPGL::SetActiveTexture(unit);
  GLint id = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &id);
  return id;
}

::testing::AssertionResult ShowsColour(int x, int y, RGB expected)
{
  uint8_t rgba[4];
  GLTESTWINDOW::ReadPixel(x, y, rgba);
  // Allows 2 steps in each channel for rounding and filtering. Alpha is not compared.
  if (std::abs(rgba[0] - expected.r) <= 2 && std::abs(rgba[1] - expected.g) <= 2 && std::abs(rgba[2] - expected.b) <= 2)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << (int)rgba[0] << ", "
                                       << (int)rgba[1] << ", " << (int)rgba[2] << "), expected (" << expected.r
                                       << ", " << expected.g << ", " << expected.b << ")";
}

// Every cell matrix of a sheet times scale (-1, 1, 1), as the game mirrors
// its cards.
void Mirror(MOPRA::IMAGE* image)
{
  // Negating u before the cell matrix turns the cell over and moves it one column left. In a sheet
  // of 4 columns, cell 1 takes u from 0.25 to 0.5; mirrored, it runs from 0.25 down to 0. Column 0
  // runs from 0 to -0.25, which wraps to column 3. The image is changed in place, so a second call
  // would undo the first.
  GRPMATRIX scale;
  scale.BuildScaleMatrix(-1, 1, 1);
  for (uint32_t i = 0; i < image->matrices.size; i++)
  {
    // A copy, because the product is written over the matrix it is computed from.
    GRPMATRIX cell(image->matrices.data[i]);
    image->matrices.data[i].Multiply(cell, scale);
  }
}
} // namespace

// Adds the picture files to the entity scene: they are made once the scene is up and deleted
// before it is taken down, the reverse order.
class MaterialGL : public ENTITYSCENE
{
protected:
  void SetUp() override
  {
    ENTITYSCENE::SetUp();
    files = new TEXTUREFILES();
  }

  void TearDown() override
  {
    delete files;
    ENTITYSCENE::TearDown();
  }

  static MOPRA::TEXTURECACHE* Cache() { return MOPRA::TEXTURECACHE::GetInstance(); }

  // An entity of the mesh drawn with the program after its frame time is
  // stepped to frame.
  static void DrawEntity(MOPRA::MESH* mesh, MOPRA::PROGRAM* program, MOPRA::MATERIAL* material,
                         const std::vector<MOPRA::MATERIAL*>& materials, float frame)
  {
    // Colour and depth are both cleared, so neither pixels nor depths of an earlier draw can
    // affect the one being checked.
    GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A new entity for each draw, so a single step brings it to the wanted frame whatever was
    // drawn before. It is hidden at the end, not deleted here.
    MOPRA::ENTITY* entity = MOPRA::ENTITY::Create();
    entity->SetMesh(mesh);
    entity->SetProgram(program);
    entity->SetMaterial(material);
    // Order matters: a vertex's material id is the position in this list, as the floor and card
    // test shows.
    for (MOPRA::MATERIAL* m : materials)
      entity->GetMaterials()->Add(m);
    entity->SetFrameStep(frame);
    entity->Update();
    entity->Draw();
    entity->SetVisible(false);
  }

  TEXTUREFILES* files = nullptr;
};

// Two slots with a gap between them, bound under three indices. Different pictures are used so
// that a mix-up of slots would show.
TEST_F(MaterialGL, BindPutsEachSlotOnTheUnitsOfItsIndex)
{
  const uint8_t red[4] = {255, 0, 0, 255};
  TEXTUREFILES::Write("a.png", 2, 2, red);
  const uint8_t rgb[12] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255};
  GRPIMAGESTB::WritePNGFile("resources/graphics/b.png", 2, 2, 3, rgb);
  MOPRA::MATERIAL* material = Cache()->CreateMaterial({"units", {{0, "a.png"}, {3, "b.png"}}});
  UseFlat("multimaterial");
  struct
  {
    // Each index has a block of 22 units and the slot is added to it: index 2, slot 3 is 2 * 22 +
    // 3 = 47. The indices are not in ascending order, so a result cannot depend on binding them in
    // turn.
    int32_t index;
    uint32_t units[2];
  } cases[] = {{1, {22, 25}}, {0, {0, 3}}, {2, {44, 47}}};
  for (const auto& c : cases)
  {
    material->Bind(c.index);
    EXPECT_EQ((GLuint)BoundOn(c.units[0]), material->textures[0]->GetGLTexture()) << c.index;
    EXPECT_EQ((GLuint)BoundOn(c.units[1]), material->textures[3]->GetGLTexture()) << c.index;
    // Were both names equal, the two checks above could pass with the slots swapped.
    EXPECT_NE(material->textures[0]->GetGLTexture(), material->textures[3]->GetGLTexture());
  }
}

TEST_F(MaterialGL, PicturesWithAlphaSwitchBlendingAndAlphaToCoverageOn)
{
  const uint8_t rgb[12] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255};
  GRPIMAGESTB::WritePNGFile("resources/graphics/b.png", 2, 2, 3, rgb);
  // Alpha 128 makes this picture translucent; b.png has three channels and so no alpha at all.
  const uint8_t half[4] = {255, 0, 0, 128};
  TEXTUREFILES::Write("a.png", 2, 2, half);
  MOPRA::MATERIAL* opaque = Cache()->CreateMaterial({"opaque", {{0, "b.png"}}});
  MOPRA::MATERIAL* clear = Cache()->CreateMaterial({"clear", {{0, "a.png"}}});
  UseFlat("texture");
  // The opaque material must be bound first: once the other has switched blending on, it stays on,
  // and these two checks would fail.
  opaque->Bind(0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE));
  clear->Bind(0);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE));
  // Zero is GL_ZERO, neither of the expected factors, so a query that wrote nothing would fail the
  // checks.
  GLint source = 0, destination = 0;
  glGetIntegerv(GL_BLEND_SRC_RGB, &source);
  glGetIntegerv(GL_BLEND_DST_RGB, &destination);
  EXPECT_EQ(source, GL_SRC_ALPHA);
  EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
  // Nothing turns them off again.
  opaque->Bind(0);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE));
}

TEST_F(MaterialGL, FramePastTheLastCellSendsTheCellModuloTheirCount)
{
  const uint8_t white[4] = {255, 255, 255, 255};
  // 13 x 4 cells of 20 x 32 pixels. Only the cell matrices are examined, so one colour will do.
  TEXTUREFILES::Write("cards_sprites.png", 260, 128, white);
  // The shader adds a column of each matrix to its output to keep all four uniforms active. A GLSL
  // compiler may drop an unused uniform, whose location is then -1 and whose value cannot be read
  // back.
  const char* const vertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 texturematrix;
struct Element { sampler2D diffuse; mat4 matrix; };
uniform Element material[3];
out vec4 v;
void main()
{
  v = texturematrix[0] + material[0].matrix[1] + material[1].matrix[2] + material[2].matrix[3];
  gl_Position = vec4(aPosition, 1.0);
}
)";
  const char* const fragment = "#version 330 core\nin vec4 v;\nout vec4 c;\nvoid main() { c = v; }\n";
  MOPRA::PROGRAM* probe = MOPRA::PROGRAMLIBRARY::CreateProgram("matrixprobe", vertex, fragment);
  probe->Use();
  MOPRA::MATERIAL* spr = Cache()->CreateMaterial({"spr", {{0, "sprite(cards_sprites.png,13,4)"}}});
  const MOPRA::IMAGE* sheet = spr->textures[0]->image;
  ASSERT_EQ(sheet->matrices.size, 52u);
  struct
  {
    // With 52 cells, 53 gives cell 1 and 104 gives cell 0. 53.7 is cut to 53, hence cell 1 again;
    // rounding would give cell 2. Frame 51 is the last cell, reached without wrapping.
    float frame;
    int32_t index;
    uint32_t cell;
  } cases[] = {{53, 1, 1}, {53.7f, 2, 1}, {51, 0, 51}, {104, 1, 0}};
  for (const auto& c : cases)
  {
    spr->SetFrame(c.frame);
    spr->Bind(c.index);
    const float* expected = sheet->matrices.data[c.cell].m;
    float sent[16];
    glGetUniformfv((GLuint)probe->GetID(), probe->GetLocation(MOPRA::PROGRAM::LOCATION_TEXTUREMATRIX), sent);
    for (int i = 0; i < 16; i++)
      EXPECT_FLOAT_EQ(sent[i], expected[i]) << "frame " << c.frame << ", element " << i;
    // The same cell matrix is expected in two places: the single texture matrix, and the array
    // element of the index passed to Bind.
    std::string element = "material[" + std::to_string(c.index) + "].matrix";
    glGetUniformfv((GLuint)probe->GetID(), probe->GetUniformLocation(element.c_str()), sent);
    for (int i = 0; i < 16; i++)
      EXPECT_FLOAT_EQ(sent[i], expected[i]) << element << " frame " << c.frame << ", element " << i;
  }
}

TEST_F(MaterialGL, AQuadShowsTheSpriteCellOfItsFrame)
{
  ASSERT_TRUE(MakeSheetWithPIL("resources/graphics/sheet.png"));
  MOPRA::MATERIAL* cells = Cache()->CreateMaterial({"cells", {{0, "sprite(sheet.png,4,2)"}}});
  ASSERT_EQ(cells->textures[0]->image->matrices.size, 8u);
  MOPRA::PROGRAM* program = UseFlat("texture");
  // Coordinates 0..1 across the whole window.
  MOPRA::MESH* quad = MakeMesh({{-1, 1, -1, 1, 0, 1, 0, 1, 0}});
  struct
  {
    // Unmirrored, the row is frame / 4 and the column frame % 4. Frame 9 lies past the 8 cells and
    // wraps to cell 1.
    int frame;
    int row, column; // of the cell shown
  } plain[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 1, 0}, {5, 1, 1}, {6, 1, 2}, {7, 1, 3}, {9, 0, 1}},
    // Mirrored, frame k shows the cell left of cell k in its row (wrapping
    // within the row), turned left to right: the game counts its cards
    // from 1.
    mirrored[] = {{1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {0, 0, 3}, {5, 1, 0}, {6, 1, 1}, {7, 1, 2}, {4, 1, 3}, {9, 0, 0}};
  // The plain pass has to come first, since Mirror alters the material's own image and nothing
  // turns it back.
  for (bool mirror : {false, true})
  {
    if (mirror)
      Mirror(cells->textures[0]->image);
    for (const auto& c : mirror ? mirrored : plain)
    {
      DrawEntity(quad, program, cells, {}, (float)c.frame);
      // Mirrored frame 6 shows cell (1, 1) turned over: (16, 96, 192) on the left and (96, 192,
      // 16) on the right.
      RGB left = mirror ? RightOf(c.row, c.column) : LeftOf(c.row, c.column);
      RGB right = mirror ? LeftOf(c.row, c.column) : RightOf(c.row, c.column);
      // Columns 64 and 192 are the middles of the two colour halves in a window 256 pixels wide,
      // away from edges where filtering would mix neighbours.
      for (int y : {64, 128, 192})
      {
        EXPECT_TRUE(ShowsColour(64, y, left)) << "frame " << c.frame << (mirror ? " mirrored" : "");
        EXPECT_TRUE(ShowsColour(192, y, right)) << "frame " << c.frame << (mirror ? " mirrored" : "");
      }
      if (c.frame == 6)
        Save(mirror ? "material_sprite_frame6_mirrored" : "material_sprite_frame6");
    }
  }
}

// Cells of a 2 x 2 sheet, 4 x 4 pixels each: cell k's top two rows are
// (255, 60 k, 0), its bottom two (0, 60 k, 255). A mesh's v runs up: each
// cell stands upright, its top row at the top of the window.
TEST_F(MaterialGL, MeshesShowSpriteCellsUpright)
{
  std::vector<uint8_t> pixels(8 * 8 * 4);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
    {
      // Pixel (5, 2) is in cell 1, upper half: (255, 60, 0). Pixel (1, 6) is in cell 2, lower
      // half: (0, 120, 255).
      int cell = (y / 4) * 2 + x / 4;
      bool top = y % 4 < 2;
      uint8_t* p = &pixels[(size_t)(y * 8 + x) * 4];
      p[0] = top ? 255 : 0;
      p[1] = (uint8_t)(60 * cell);
      p[2] = top ? 0 : 255;
      p[3] = 255;
    }
  GRPIMAGESTB::WritePNGFile("resources/graphics/rows.png", 8, 8, 4, pixels.data());
  MOPRA::MATERIAL* cells = Cache()->CreateMaterial({"rows", {{0, "sprite(rows.png,2,2)"}}});
  ASSERT_EQ(cells->textures[0]->image->matrices.size, 4u);
  struct
  {
    const char* program;
    // Id 1 picks the second entry of the material list given to DrawEntity. Both entries are the
    // same material, so the same colours are expected from either program.
    float id; // the material the quad takes
  } programs[] = {{"texture", 0}, {"multimaterial", 1}};
  for (const auto& c : programs)
  {
    MOPRA::PROGRAM* program = UseFlat(c.program);
    MOPRA::MESH* quad = MakeMesh({{-1, 1, -1, 1, 0, 1, 0, 1, c.id}});
    for (int cell = 0; cell < 4; cell++)
    {
      DrawEntity(quad, program, cells, {cells, cells}, (float)cell);
      const RGB top = {255, 60 * cell, 0}, bottom = {0, 60 * cell, 255};
      for (int x : {64, 192})
      {
        // Window rows count from the bottom, so 192 is in the upper half and 64 in the lower.
        EXPECT_TRUE(ShowsColour(x, 192, top)) << c.program << " cell " << cell;
        EXPECT_TRUE(ShowsColour(x, 64, bottom)) << c.program << " cell " << cell;
      }
      if (cell == 1)
        Save(std::string("material_sprite_upright_") + c.program);
    }
  }
}

TEST_F(MaterialGL, TilingFloorAndCardCellThroughTheSecondMaterial)
{
  ASSERT_TRUE(MakeSheetWithPIL("resources/graphics/cards.png"));
  // A 4 x 1 floor texture: two red texels, then two green.
  const uint8_t floor[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
  GRPIMAGESTB::WritePNGFile("resources/graphics/floor.png", 4, 1, 4, floor);
  MOPRA::MATERIAL* ground = Cache()->CreateMaterial({"floor", {{0, "floor.png"}}});
  MOPRA::MATERIAL* spr = Cache()->CreateMaterial({"spr", {{0, "sprite(cards.png,4,2)"}}});
  Mirror(spr->textures[0]->image);
  // Left half: the floor repeated twice across its 128 pixels; right half:
  // the card, material 1.
  MOPRA::MESH* mesh = MakeMesh({{-1, 0, -1, 1, 0, 2, 0, 1, 0}, {0, 1, -1, 1, 0, 1, 0, 1, 1}});
  MOPRA::PROGRAM* program = UseFlat("multimaterial");
  // Frame 7 is row 1, column 3; mirroring moves it one column left.
  const int frame = 7; // row 1, column 2 mirrored
  DrawEntity(mesh, program, ground, {ground, spr}, (float)frame);
  Save("material_floor_and_card");
  const RGB red = {255, 0, 0}, green = {0, 255, 0};
  for (int period = 0; period < 2; period++)
  {
    // Between texels 0 and 1 (red), then between 2 and 3 (green).
    EXPECT_TRUE(ShowsColour(64 * period + 8, 128, red)) << period;
    // One repeat of the floor is 64 pixels, 16 to a texel, so pixel 40 falls in texel 2. Linear
    // filtering there reaches only into texel 3, also green.
    EXPECT_TRUE(ShowsColour(64 * period + 40, 128, green)) << period;
  }
  // The card is turned over, so its right colour (16, 160, 192) comes first and its left colour
  // (160, 192, 16) second.
  EXPECT_TRUE(ShowsColour(128 + 32, 128, RightOf(1, 2)));
  EXPECT_TRUE(ShowsColour(128 + 96, 128, LeftOf(1, 2)));
}

TEST_F(MaterialGL, AnFbxPartShowsThePictureEmbeddedInItsMaterial)
{
  // 4 x 1: red, red, blue, blue.
  const uint8_t pixels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  // Written outside the graphics folder and under another name than the one in the FBX text, so
  // the picture shown has to come from the embedded bytes.
  GRPIMAGESTB::WritePNGFile("picture.png", 4, 1, 4, pixels);
  std::ifstream png("picture.png", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
  // A quad in the model's x-z plane, which the root's turn of -90 degrees
  // about x stands up to face the viewer.
  std::string text = std::string("FBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nObjects:  {\n") +
                     "\tGeometry: 2000, \"Geometry::Quad\", \"Mesh\" {\n"
                     "\t\tVertices: *12 {\n\t\t\ta: -1,0,-1,1,0,-1,1,0,1,-1,0,1\n\t\t}\n"
                     "\t\tPolygonVertexIndex: *6 {\n\t\t\ta: 0,1,-3,0,2,-4\n\t\t}\n"
                     "\t\tLayerElementUV: 0 {\n\t\t\tMappingInformationType: \"ByPolygonVertex\"\n"
                     "\t\t\tReferenceInformationType: \"IndexToDirect\"\n"
                     "\t\t\tUV: *8 {\n\t\t\t\ta: 0,0,1,0,1,1,0,1\n\t\t\t}\n"
                     "\t\t\tUVIndex: *6 {\n\t\t\t\ta: 0,1,2,0,2,3\n\t\t\t}\n\t\t}\n\t}\n"
                     "\tModel: 1000, \"Model::Quad\", \"Mesh\" {\n\t}\n"
                     "\tMaterial: 4000, \"Material::picture\", \"\" {\n\t}\n"
                     "\tTexture: 3000, \"Texture::picture\", \"\" {\n\t}\n"
                     "\tVideo: 5000, \"Video::picture\", \"Clip\" {\n\t\tRelativeFilename: \"embedded.png\"\n"
                     "\t\tContent: ,\n\t\t\"" +
                     Base64Encode(bytes.data(), bytes.size()) +
                     "\"\n\t}\n}\nConnections:  {\n"
                     "\tC: \"OO\",1000,0\n\tC: \"OO\",2000,1000\n\tC: \"OO\",4000,1000\n\tC: \"OO\",5000,3000\n"
                     "\tC: \"OP\",3000,4000, \"DiffuseColor\"\n}\n";
  // In the polygon list a negative index ends a polygon and stands for its complement:
  // 0,1,-3,0,2,-4 is the triangles 0, 1, 2 and 0, 2, 3. The connections lead from video to texture
  // to the material's diffuse colour, and from material and geometry to the model. The temporary
  // stream closes here, before the file is loaded.
  std::ofstream("resources/graphics/quad.fbx", std::ios::binary) << text;
  MOPRA::OBJECT* object = MOPRA::MODEL::LoadModel("quad.fbx", 0);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetParts()->GetSize(), 1u);
  MOPRA::ENTITY* part = object->GetParts()->Get(0);
  ASSERT_NE(part->GetMaterial(), nullptr);
  EXPECT_EQ(part->GetProgram(), MOPRA::PROGRAMLIBRARY::GetProgram("texture"));
  object->Update();
  GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  UseFlat("texture");
  part->Draw();
  Save("material_fbx_embedded_picture");
  for (int y : {64, 128, 192})
  {
    // Pixel 64 is at u = 0.25, the border of texels 0 and 1, and 192 at the border of 2 and 3.
    // Each pair has one colour, so filtering leaves it pure.
    EXPECT_TRUE(ShowsColour(64, y, {255, 0, 0}));
    EXPECT_TRUE(ShowsColour(192, y, {0, 0, 255}));
  }
  // The model cache refers to loaded objects by name, so it is emptied together with them, before
  // the fixture takes the scene down.
  MOPRA::OBJECT::DeleteAll();
  MOPRA::MODEL::ClearCache();
}
