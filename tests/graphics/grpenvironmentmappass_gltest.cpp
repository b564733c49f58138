// Environment cubes: six faces drawn around a node, laid out as GL samples
// a cube map.

#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "graphics/grpenvironmentmappass.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grptexture.h"
#include "tests/graphics/rendererfixture.h"

namespace
{
const int SIDE = GRPENVIRONMENTMAPPASS_CUBE_SIZE;

struct FACE
{
  float direction[3];
  float turn[3];   // stands a square (facing z) across the direction
  float across[3]; // a direction along the face, to place a marker
  GRPCOLOR color;
};

const FACE FACES[6] = {
  {{1, 0, 0}, {0, 90, 0}, {0, 1, 1}, GRPCOLOR(1.0f, 0.0f, 0.0f, 1.0f)},   {{-1, 0, 0}, {0, 90, 0}, {0, 1, -1}, GRPCOLOR(0.0f, 1.0f, 0.0f, 1.0f)},
  {{0, 1, 0}, {90, 0, 0}, {1, 0, 1}, GRPCOLOR(0.0f, 0.0f, 1.0f, 1.0f)},   {{0, -1, 0}, {90, 0, 0}, {1, 0, -1}, GRPCOLOR(1.0f, 1.0f, 0.0f, 1.0f)},
  {{0, 0, 1}, {0, 0, 0}, {1, 1, 0}, GRPCOLOR(0.0f, 1.0f, 1.0f, 1.0f)},    {{0, 0, -1}, {0, 0, 0}, {-1, 1, 0}, GRPCOLOR(1.0f, 0.0f, 1.0f, 1.0f)},
};

// The texel of a face that GL samples for the direction r (the cube-map
// face selection table: s and t coordinates over the major axis).
void TexelOf(int face, const float r[3], int* x, int* y)
{
  float sc = 0, tc = 0, ma = 1;
  switch (face)
  {
  case 0: sc = -r[2], tc = -r[1], ma = r[0]; break;
  case 1: sc = r[2], tc = -r[1], ma = -r[0]; break;
  case 2: sc = r[0], tc = r[2], ma = r[1]; break;
  case 3: sc = r[0], tc = -r[2], ma = -r[1]; break;
  case 4: sc = r[0], tc = -r[1], ma = r[2]; break;
  default: sc = -r[0], tc = -r[1], ma = -r[2]; break;
  }
  *x = (int)((sc / ma + 1) / 2 * SIDE);
  *y = (int)((tc / ma + 1) / 2 * SIDE);
}

class ENVIRONMENTGL : public CHECKEDRENDERER
{
protected:
  // The face's RGBA texels, first row t = 0.
  static std::vector<uint8_t> ReadFace(GRPTEXTURE* cube, int face)
  {
    std::vector<uint8_t> texels((size_t)SIDE * SIDE * 4);
    GRPGL::BindTexture(0, GL_TEXTURE_CUBE_MAP, cube->GetGLTexture());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
  }

  static void ExpectTexel(const std::vector<uint8_t>& texels, int x, int y, const GRPCOLOR& color, int face)
  {
    const uint8_t* p = texels.data() + ((size_t)y * SIDE + x) * 4;
    EXPECT_NEAR(p[0], color.GetRed() * 255, 2) << "face " << face << " at " << x << "," << y;
    EXPECT_NEAR(p[1], color.GetGreen() * 255, 2) << "face " << face << " at " << x << "," << y;
    EXPECT_NEAR(p[2], color.GetBlue() * 255, 2) << "face " << face << " at " << x << "," << y;
  }
};
} // namespace

// Around a node at the origin: a coloured wall 3 units out on every axis,
// and before each a small white marker off the middle (towards "across"),
// which shows whether the face is turned or mirrored.
TEST_F(ENVIRONMENTGL, EachFaceShowsItsDirectionAsGLSamplesIt)
{
  GRPPASS* pass = AddTypedPass("environment", 1);
  ASSERT_NE(pass, nullptr);
  pass->SetTargetNode(scene->CreateNode());
  pass->SetCulling(false, GL_BACK);
  for (const FACE& f : FACES)
  {
    const float* d = f.direction;
    GRPELEMENT* wall = AddSquare(pass, 3 * d[0], 3 * d[1], 3 * d[2], f.color);
    wall->GetNode()->SetScale(4.0f, 4.0f, 1.0f);
    wall->GetNode()->SetRotation(f.turn[0], f.turn[1], f.turn[2]);
    const float* a = f.across;
    GRPELEMENT* marker =
      AddSquare(pass, 2.5f * d[0] + 1.2f * a[0], 2.5f * d[1] + 1.2f * a[1], 2.5f * d[2] + 1.2f * a[2], WHITE);
    marker->GetNode()->SetScale(0.2f, 0.2f, 1.0f);
    marker->GetNode()->SetRotation(f.turn[0], f.turn[1], f.turn[2]);
  }
  Frame();

  GRPTEXTURE* cube = pass->GetTargetTexture();
  ASSERT_NE(cube, nullptr);
  EXPECT_TRUE(cube->IsCube());
  EXPECT_EQ(cube->GetWidth(), (float)SIDE);
  GRPMATERIAL* material = GRPMATERIALLIBRARY::GetInstance()->FindMaterial(u"EnvironmentMapping");
  ASSERT_NE(material, nullptr);
  ASSERT_EQ(material->GetLayerTypes()->size, 1u);
  EXPECT_EQ(material->GetLayerTypes()->data[0], (unsigned)GRPMATERIAL_LAYER_ENVIRONMENT);
  EXPECT_EQ(material->GetLayer(GRPMATERIAL_LAYER_ENVIRONMENT), cube);

  std::vector<uint8_t> strip((size_t)SIDE * 6 * SIDE * 4);
  for (int face = 0; face < 6; face++)
  {
    std::vector<uint8_t> texels = ReadFace(cube, face);
    for (int y = 0; y < SIDE; y++)
      std::copy(texels.begin() + (size_t)y * SIDE * 4, texels.begin() + (size_t)(y + 1) * SIDE * 4,
                strip.begin() + ((size_t)y * SIDE * 6 + (size_t)face * SIDE) * 4);
    const FACE& f = FACES[face];
    ExpectTexel(texels, SIDE / 2, SIDE / 2, f.color, face);
    float m[3];
    for (int i = 0; i < 3; i++)
      m[i] = 2.5f * f.direction[i] + 1.2f * f.across[i];
    int x = 0, y = 0;
    TexelOf(face, m, &x, &y);
    ExpectTexel(texels, x, y, WHITE, face);
    // Mirrored across the middle there is wall, not marker.
    ExpectTexel(texels, SIDE - 1 - x, SIDE - 1 - y, f.color, face);
  }
  stbi_write_png(TestOutPath("environment_faces.png").c_str(), SIDE * 6, SIDE, 4, strip.data(), SIDE * 6 * 4);
}

// Without a target node and without lights the pass draws from its own
// camera, which stands in for the node; a second Init remakes the camera
// and keeps the one layer.
TEST_F(ENVIRONMENTGL, WithoutTargetOrLightsThePassDrawsFromItsOwnCamera)
{
  GRPPASS* pass = AddTypedPass("environment", 1);
  AddSquare(pass, 0.0f, 0.0f, -3.0f, GREEN)->GetNode()->SetScale(4.0f, 4.0f, 1.0f);
  Frame();
  ASSERT_NE(pass->GetTargetTexture(), nullptr);
  std::vector<uint8_t> minusZ = ReadFace(pass->GetTargetTexture(), 5);
  ExpectTexel(minusZ, SIDE / 2, SIDE / 2, GREEN, 5);
  EXPECT_TRUE(pass->Init());
  Frame();
  ExpectTexel(ReadFace(pass->GetTargetTexture(), 5), SIDE / 2, SIDE / 2, GREEN, 5);
  GRPMATERIAL* material = GRPMATERIALLIBRARY::GetInstance()->FindMaterial(u"EnvironmentMapping");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetLayerTypes()->size, 1u);
  EXPECT_EQ(material->GetLayer(GRPMATERIAL_LAYER_ENVIRONMENT), pass->GetTargetTexture());
}

namespace
{
// A program that reflects a cube, and how much of the cube its colour
// holds (mix(diffuse, cube, 0.5) for ReflectiveDiffuse; the texture's
// factor is 1 without a factor texture). The skybox draws at the far
// plane: through a skybox pass, on the background.
struct REFLECTING
{
  const char* name;
  const char16_t* program;
  float cubeShare;
  bool skyboxPass;
};

const REFLECTING REFLECTINGS[] = {
  {"CubeMap", u"CubeMap", 1.0f, false},
  {"ReflectiveTexture", u"ReflectiveTexture", 1.0f, false},
  {"ReflectiveDiffuse", u"ReflectiveDiffuse", 0.5f, false},
  {"Skybox", u"Skybox", 1.0f, true},
};
} // namespace

// Six green walls around the origin drawn into the pass's cube; a grey
// square there (in the main pass, seen by the camera) with the pass's own
// material reads the cube, as the skybox pass's plane does: each program's
// colour is its colour with an empty material plus its share of green.
TEST_F(ENVIRONMENTGL, TheProgramsThatReflectACubeReadThePasssCube)
{
  GRPPASS* pass = AddTypedPass("environment", 1);
  pass->SetTargetNode(scene->CreateNode());
  pass->SetCulling(false, GL_BACK);
  for (const FACE& f : FACES)
  {
    const float* d = f.direction;
    GRPELEMENT* wall = AddSquare(pass, 3 * d[0], 3 * d[1], 3 * d[2], GREEN);
    wall->GetNode()->SetScale(4.0f, 4.0f, 1.0f);
    wall->GetNode()->SetRotation(f.turn[0], f.turn[1], f.turn[2]);
  }
  GRPMATERIAL* mirror = GRPMATERIALLIBRARY::GetInstance()->FindMaterial(u"EnvironmentMapping");
  ASSERT_NE(mirror, nullptr);
  GRPMATERIAL* empty = GRPMATERIALLIBRARY::GetInstance()->CreateMaterial(u"Empty");
  for (const REFLECTING& r : REFLECTINGS)
  {
    SCOPED_TRACE(r.name);
    GRPPASS* sky = r.skyboxPass ? AddTypedPass("skybox", 999) : nullptr;
    GRPELEMENT* square =
      sky ? nullptr : AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, GRPCOLOR(0.5f, 0.5f, 0.5f, 1.0f), r.program);
    auto show = [&](GRPMATERIAL* material) {
      if (sky)
        sky->SetMaterial(material);
      else
        square->GetNode()->SetMaterial(material);
    };
    show(empty);
    Frame();
    uint8_t without[4];
    GLTESTWINDOW::ReadPixel(128, 128, without);
    show(mirror);
    Frame((std::string("environment_mirror_") + r.name + ".png").c_str());
    Expect(128, 128,
           GRPCOLOR(without[0] / 255.0f, without[1] / 255.0f + r.cubeShare, without[2] / 255.0f, 1.0f));
    if (square)
      square->GetNode()->SetVisible(false);
    delete sky;
  }
}
