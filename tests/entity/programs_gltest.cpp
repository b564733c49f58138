#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "entity/mopramesh.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"
#include "tests/entity/entityscene.h"

// The built-in programs draw what their descriptions say: pixels read back
// under the camera block the test writes (ortho -2..2, eye at z = 5).

namespace
{
const int F = MOPRA::MESH::VERTEX_FLOATS;
const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

MOPRA::PROGRAM* UseBuiltIn(const char* name)
{
  MOPRA::PROGRAM* program = MOPRA::PROGRAMLIBRARY::GetProgram(name);
  program->Use();
  MOPRA::PROGRAM::SetMatrixAt(program->GetLocation(MOPRA::PROGRAM::LOCATION_MODEL), IDENTITY);
  return program;
}

int MaterialAt(MOPRA::PROGRAM* program, int slot)
{
  return program->GetMaterial().locations[slot];
}

// A strip along x from -1.5 to 1.5, 0.2 high, in segments; the records of
// the right half (x > 0) use bone 1, the left half bone 0, and the first
// column names bone 1000 (taken as the last bone, 63).
MOPRA::MESH* Strip()
{
  const int columns = 7;
  std::vector<float> v;
  std::vector<uint32_t> indices;
  for (int c = 0; c < columns; c++)
    for (int row = 0; row < 2; row++)
    {
      std::vector<float> r(F, 0.0f);
      r[0] = -1.5f + 3.0f * c / (columns - 1);
      r[1] = row ? 0.1f : -0.1f;
      r[5] = 1; // normal +z
      r[14] = c == 0 ? 1000.0f : (r[0] > 0 ? 1.0f : 0.0f);
      r[18] = 1;
      v.insert(v.end(), r.begin(), r.end());
    }
  for (uint32_t c = 0; c + 1 < columns; c++)
    for (uint32_t i : {0u, 2u, 1u, 1u, 2u, 3u})
      indices.push_back(2 * c + i);
  MOPRA::MESH* mesh = new MOPRA::MESH();
  mesh->SetData(v.data(), (int64_t)v.size() * 4, indices.data(), (int64_t)indices.size() * 4);
  return mesh;
}
} // namespace

class ProgramPixels : public ENTITYSCENE
{
};

TEST_F(ProgramPixels, FlatColours)
{
  MOPRA::MESH* box = MOPRA::MESH::CreateBox(false);
  struct CASE
  {
    const char* name;
    int slot; // material member set, or -1
    float r, g, b;
  } cases[] = {
    {"basic", -1, 1, 1, 1},
    {"diffuse", MOPRA::MATERIALUNIFORMS::COLOR, 0.2f, 0.4f, 0.6f},
    {"select", MOPRA::MATERIALUNIFORMS::SELECTIONCOLOR, 1.0f, 0.5f, 0.0f},
  };
  for (const CASE& c : cases)
  {
    GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    MOPRA::PROGRAM* program = UseBuiltIn(c.name);
    if (c.slot >= 0)
      MOPRA::PROGRAM::SetVector4At(MaterialAt(program, c.slot), c.r, c.g, c.b, 1);
    box->Draw();
    Save(std::string("program_") + c.name);
    // The box covers -1..1: pixels 64 to 191.
    EXPECT_TRUE(PixelIs(128, 128, c.r, c.g, c.b, 1)) << c.name;
    EXPECT_TRUE(PixelIs(70, 185, c.r, c.g, c.b, 1)) << c.name;
    EXPECT_TRUE(IsDark(60, 128)) << c.name;
    EXPECT_TRUE(IsDark(128, 195)) << c.name;
  }
  MOPRA::MESH::DeleteAll();
}

TEST_F(ProgramPixels, VertexColoursAreInterpolated)
{
  // A square -1..1, red on the left, blue on the right.
  std::vector<float> v = SquareRecords();
  for (int i = 0; i < 4; i++)
  {
    float* r = &v[(size_t)i * F];
    bool left = r[0] < 0;
    r[22] = left ? 1.0f : 0.0f;
    r[24] = left ? 0.0f : 1.0f;
    r[25] = 1;
  }
  MOPRA::MESH mesh;
  ASSERT_TRUE(mesh.SetData(v.data(), (int64_t)v.size() * 4, SQUARE_INDICES, sizeof(SQUARE_INDICES)));
  UseBuiltIn("vertexcolor");
  mesh.Draw();
  Save("program_vertexcolor");
  // At pixel x the left colour weighs (1 - t), t = (world x + 1) / 2.
  for (int x : {66, 100, 128, 160, 189})
  {
    float t = (World(x) + 1) / 2;
    EXPECT_TRUE(PixelIs(x, 128, 1 - t, 0, t, 2)) << x;
  }
  mesh.ReleaseGLObjects();
}

TEST_F(ProgramPixels, GridFromAboveDrawsTheAxes)
{
  // From y = 10 looking down, x to the right and -z up on the screen.
  GRPMATRIX projection, view;
  projection.BuildPerspectiveMatrix(60, 1, 0.1f, 100);
  view.BuildLookAtMatrix(GRPVECTOR(0, 10, 0), GRPVECTOR(0, 0, 0), GRPVECTOR(0, 0, -1));
  SetCamera(projection, view, 0, 10, 0);
  MOPRA::PROGRAM* grid = UseBuiltIn("grid");
  grid->SetFloat2("grid_config", 100, 10);
  MOPRA::MESH::GetScreenPlane()->Draw();
  Save("program_grid");
  std::vector<uint8_t> pixels = GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  auto at = [&](int x, int y, int channel) { return (int)pixels[((size_t)y * GLTESTWINDOW::WIDTH + x) * 4 + channel]; };
  // The x axis (red) crosses the middle row, the z axis (blue) the middle
  // column; away from both the ground is grey.
  for (int x : {30, 80, 200, 230})
  {
    int red = std::max(at(x, 127, 0), at(x, 128, 0));
    EXPECT_GT(red, 150) << x;
    EXPECT_LT(at(x, 127, 2), 80) << x;
  }
  for (int y : {30, 80, 200, 230})
  {
    int blue = std::max(at(127, y, 2), at(128, y, 2));
    EXPECT_GT(blue, 150) << y;
    EXPECT_LT(at(127, y, 0), 80) << y;
  }
  EXPECT_LT(at(60, 60, 0), 80);
  EXPECT_LT(at(60, 60, 2), 80);
  EXPECT_GT(at(60, 60, 1), 10); // grey, not discarded
  MOPRA::MESH::DeleteAll();
}

TEST_F(ProgramPixels, LightMatchesPhong)
{
  const float ambient = 0.1f, diffuse = 0.6f, specular = 0.5f;
  SetDirectionalLight(0, 0, -1, ambient, diffuse, specular);
  PutTexture(14, 255); // material.specular: white
  PutTexture(0, 0);    // material.diffuse: black, so the surface is the colour
  MOPRA::PROGRAM* light = UseBuiltIn("light");
  const float surface[3] = {0.5f, 0.25f, 0.1f};
  MOPRA::PROGRAM::SetVector4At(MaterialAt(light, MOPRA::MATERIALUNIFORMS::COLOR), surface[0], surface[1], surface[2], 1);
  MOPRA::MESH::CreateBox(false)->Draw();
  Save("program_light");
  // The front face z = 1, normal +z; L = +z so R = +z and the specular term is V.z ^ 32.
  for (int p : {128, 100, 80, 66})
  {
    float x = World(p), y = World(p), z = 1;
    float dx = -x, dy = -y, dz = 5 - z;
    float vz = dz / std::sqrt(dx * dx + dy * dy + dz * dz);
    float spec = std::pow(vz, 32.0f);
    float expected[3];
    for (int k = 0; k < 3; k++)
      expected[k] = (ambient + diffuse) * surface[k] + specular * spec;
    EXPECT_TRUE(PixelIs(p, p, expected[0], expected[1], expected[2], 2)) << p;
  }
  MOPRA::MESH::DeleteAll();
}

TEST_F(ProgramPixels, SkinBendsAStrip)
{
  SetDirectionalLight(0, 0, -1, 1.0f, 0.0f, 0.0f); // ambient only: the colour
  PutTexture(14, 0);
  PutTexture(0, 0);
  MOPRA::PROGRAM* skin = UseBuiltIn("skin");
  MOPRA::PROGRAM::SetVector4At(MaterialAt(skin, MOPRA::MATERIALUNIFORMS::COLOR), 0, 1, 0, 1);
  MOPRA::PROGRAM::SetMatrixAt(skin->GetLocation(MOPRA::PROGRAM::LOCATION_TRANSPOSEINVERSEMODEL), IDENTITY);
  // Bone 0 and 63 stay, bone 1 turns the right half up by 90 degrees.
  std::vector<GRPMATRIX> palette(64, GRPMATRIX(1));
  palette[1].BuildRotationMatrixZ(90);
  std::vector<float> matrices;
  for (const GRPMATRIX& m : palette)
    matrices.insert(matrices.end(), m.m, m.m + 16);
  MOPRA::PROGRAM::SetMatrixArrayAt(skin->GetUniformLocation("boneMatrices"), 64, matrices.data());
  MOPRA::MESH* strip = Strip();
  strip->Draw();
  Save("program_skin");
  auto pixel = [](float world) { return (int)((world + 2.0f) / 4.0f * GLTESTWINDOW::WIDTH); };
  EXPECT_TRUE(PixelIs(pixel(-1.4f), pixel(0), 0, 1, 0)); // bone 1000 taken as 63
  EXPECT_TRUE(PixelIs(pixel(-0.8f), pixel(0), 0, 1, 0));
  EXPECT_TRUE(IsDark(pixel(1.2f), pixel(0)));             // the right end left its place
  EXPECT_TRUE(PixelIs(pixel(0), pixel(1.2f), 0, 1, 0));   // and stands upright
  delete strip;
}
