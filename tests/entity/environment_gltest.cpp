/*
 * Checks how the texture cache turns a float picture into an environment material, and how a scene
 * draws such a material as its sky. Because the test picture has one radiance L throughout, the
 * environment cube and its prefiltered levels must be that flat colour, and the irradiance cube a
 * fixed multiple of it. ReadLevel fetches the texels back from GL, CubeDeviation measures them,
 * and IrradianceFactor and Brdf recompute on the processor what the passes should have drawn. The
 * tests that draw scenes set the global screen size first; at their end they clear the current
 * camera and the registries, which outlive a test.
 */
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopramaterial.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"
#include "entity/moprascreensize.h"
#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "graphics/grpgl.h"
#include "images/mopraimage.h"
#include "tests/entity/entitygltest.h"
#include "tests/entity/texturefiles.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/logcapture.h"

namespace
{
// Radiance of every texel of the test picture: RGBE (32, 64, 128, 130).
const float L[3] = {0.5f, 1.0f, 2.0f};

// Reads one mip level back as tightly packed floats. A cube map is bound through its whole target
// but queried one face at a time, hence both target and face; for a 2D texture the two are the
// same. Only the width is asked for, so the level must be square. The texture stays bound
// afterwards.
std::vector<float> ReadLevel(uint32_t texture, uint32_t target, uint32_t face, int level, int channels)
{
  GRPGL::BindTexture(0, target, texture);
  GLint size = 0;
  glGetTexLevelParameteriv(face, level, GL_TEXTURE_WIDTH, &size);
  std::vector<float> texels((size_t)size * size * channels);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(face, level, channels == 2 ? GL_RG : GL_RGB, GL_FLOAT, texels.data());
  return texels;
}

// Largest distance of a cube level's texels from the colour.
float CubeDeviation(uint32_t texture, int level, const float* expected)
{
  // The distance is relative to the expected channel, so 0.01 means one percent in dark and bright
  // channels alike. No expected channel may be 0, as it is the divisor.
  float worst = 0.0f;
  for (uint32_t face = 0; face < 6; face++)
  {
    std::vector<float> texels = ReadLevel(texture, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level, 3);
    for (size_t i = 0; i < texels.size(); i++)
      worst = std::fmax(worst, std::fabs(texels[i] - expected[i % 3]) / expected[i % 3]);
  }
  return worst;
}

// The irradiance pass's grid sum for a uniform picture, as a factor.
float IrradianceFactor()
{
  // The mean of cos * sin over theta in 0..pi/2 is 1/pi, so the result is close to 1. The 0.025
  // grid leaves it slightly below, at about 0.997, and the test scales L by this rather than by 1.
  // The step and the bounds must match the pass being checked.
  const float pi = 3.14159265359f;
  float sum = 0.0f;
  float count = 0.0f;
  for (float phi = 0.0f; phi < 2.0f * pi; phi += 0.025f)
    for (float theta = 0.0f; theta < 0.5f * pi; theta += 0.025f)
    {
      sum += std::cos(theta) * std::sin(theta);
      count++;
    }
  return pi * sum / count;
}

// The split-sum BRDF integral (1024 GGX samples) at N.V and roughness.
void Brdf(double NdotV, double roughness, double& A, double& B)
{
  // The view vector lies in the xz plane with N along z, so NdotV must be above 0 (it is a divisor
  // below) and at most 1.
  const double pi = 3.14159265358979;
  const double V[3] = {std::sqrt(1.0 - NdotV * NdotV), 0.0, NdotV};
  const double a = roughness * roughness;
  // The geometry term uses k = roughness^2 / 2, while the sample distribution below uses a =
  // roughness^2.
  const double k = roughness * roughness / 2.0;
  auto G1 = [k](double x) { return x / (x * (1.0 - k) + k); };
  A = B = 0.0;
  for (uint32_t i = 0; i < 1024; i++)
  {
    // Reversing the 32 bits and scaling by 2^-32 gives the second coordinate of a Hammersley
    // point: i = 1 becomes 0x80000000 and y = 0.5, i = 3 gives y = 0.75. The sequence is fixed, so
    // the result is the same on each run.
    uint32_t bits = i;
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    const double x = i / 1024.0;
    const double y = bits * 2.3283064365386963e-10;
    const double phi = 2.0 * pi * x;
    // GGX importance sampling: y = 0 puts H on the normal, and a larger y tilts it further away.
    // As y stays below 1, cosTheta stays above 0 and can be divided by.
    const double cosTheta = std::sqrt((1.0 - y) / (1.0 + (a * a - 1.0) * y));
    const double sinTheta = std::sqrt(1.0 - cosTheta * cosTheta);
    // N = (0, 0, 1): tangent (1, 0, 0)... from up (1, 0, 0) when N.z >= 0.999.
    const double H[3] = {std::cos(phi) * sinTheta, std::sin(phi) * sinTheta, cosTheta};
    const double VdotH = V[0] * H[0] + V[1] * H[1] + V[2] * H[2];
    // The z component of V reflected about H, which is N.L. Samples below the surface add nothing
    // but still count in the division by 1024.
    const double Lz = 2.0 * VdotH * H[2] - V[2];
    if (Lz <= 0.0)
      continue;
    const double G = G1(NdotV) * G1(Lz);
    const double visibility = G * std::fmax(VdotH, 0.0) / (H[2] * NdotV);
    // Schlick's Fresnel weight splits the sum in two: A is the factor on the base reflectance and
    // B the amount added to it.
    const double Fc = std::pow(1.0 - std::fmax(VdotH, 0.0), 5.0);
    A += (1.0 - Fc) * visibility;
    B += Fc * visibility;
  }
  A /= 1024.0;
  B /= 1024.0;
}
} // namespace

using EnvironmentGL = ENTITYGLTEST;

// The passes are heavy on a software renderer: one picture for the run.
TEST_F(EnvironmentGL, EnvironmentFromOneUniformPicture)
{
  TEXTUREFILES files;
  TEXTUREFILES::WriteUniformHDR("sky.hdr", 16, 8);
  MOPRA::TEXTURECACHE* cache = MOPRA::TEXTURECACHE::GetInstance();
  GRPGL::PushViewport(3, 4, 100, 60);
  // The depth is taken after the push. The passes must leave the stack at this depth and restore
  // both its top entry and GL's own viewport, which the odd numbers 3, 4, 100, 60 make
  // recognisable.
  const size_t depth = GRPGL::GetState().viewports.size();

  MOPRA::MATERIAL* material = cache->GetEnvironment("sky.hdr");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(GRPGL::GetState().viewports.size(), depth);
  const GRPGLSTATE::VIEWPORT& top = GRPGL::GetState().viewports.back();
  EXPECT_EQ(top.x, 3);
  EXPECT_EQ(top.width, 100);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[1], 4);
  EXPECT_EQ(viewport[3], 60);
  GRPGL::PopViewport();

  // The four textures by name, exactly in slots 9 to 12.
  std::set<int32_t> slots;
  for (const auto& entry : material->textures)
    slots.insert(entry.first);
  EXPECT_EQ(slots, (std::set<int32_t>{9, 10, 11, 12}));
  MOPRA::TEXTURE* environment = cache->FindTexture("sky.hdr");
  MOPRA::TEXTURE* irradiance = cache->FindTexture("sky.hdr_irradiance");
  MOPRA::TEXTURE* prefilter = cache->FindTexture("sky.hdr_prefilter");
  MOPRA::TEXTURE* brdf = cache->FindTexture("brdf");
  ASSERT_TRUE(environment && irradiance && prefilter && brdf);
  EXPECT_EQ(material->textures[MOPRA::MATERIAL_SLOT_ENVIRONMENT], environment);
  EXPECT_EQ(material->textures[MOPRA::MATERIAL_SLOT_IRRADIANCE], irradiance);
  EXPECT_EQ(material->textures[MOPRA::MATERIAL_SLOT_PREFILTER], prefilter);
  EXPECT_EQ(material->textures[MOPRA::MATERIAL_SLOT_BRDF], brdf);
  EXPECT_EQ(environment->target, (uint32_t)GL_TEXTURE_CUBE_MAP);
  EXPECT_EQ(brdf->target, (uint32_t)GL_TEXTURE_2D);

  // A uniform picture: uniform faces, irradiance and prefiltered levels.
  EXPECT_LT(CubeDeviation(environment->GetGLTexture(), 0, L), 0.01f);
  const float factor = IrradianceFactor();
  const float diffuse[3] = {L[0] * factor, L[1] * factor, L[2] * factor};
  EXPECT_LT(CubeDeviation(irradiance->GetGLTexture(), 0, diffuse), 0.01f);
  for (int level = 0; level < 5; level++)
    EXPECT_LT(CubeDeviation(prefilter->GetGLTexture(), level, L), 0.01f) << level;
  GLint size = 0;
  // Relies on the prefiltered cube still being bound by the last CubeDeviation call. The size
  // check also backs up the loop above, since a level that does not exist has no texels and would
  // show no deviation.
  glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 4, GL_TEXTURE_WIDTH, &size);
  EXPECT_EQ(size, 8);

  // The BRDF table against the integral on the processor.
  std::vector<float> table = ReadLevel(brdf->GetGLTexture(), GL_TEXTURE_2D, GL_TEXTURE_2D, 0, 2);
  ASSERT_EQ(table.size(), 512u * 512u * 2u);
  // Column is N.V and row is roughness, both taken at texel centres: {511, 0} stands for N.V =
  // 511.5 / 512 = 0.999 and roughness 0.5 / 512 = 0.001.
  const int texels[][2] = {{511, 0}, {256, 256}, {64, 400}, {400, 100}, {10, 500}, {480, 30}};
  for (const auto& t : texels)
  {
    double A = 0, B = 0;
    Brdf((t[0] + 0.5) / 512.0, (t[1] + 0.5) / 512.0, A, B);
    const float* texel = &table[((size_t)t[1] * 512 + t[0]) * 2];
    EXPECT_NEAR(texel[0], A, 0.01) << t[0] << ", " << t[1];
    EXPECT_NEAR(texel[1], B, 0.01) << t[0] << ", " << t[1];
  }
  // Writes A as red and B as green, with blue left at 0. The rows are flipped because GL returns
  // the bottom row first and a PNG starts at the top. For x = 1023, x / 2 is texel 511 and x % 2
  // is green.
  std::vector<uint8_t> picture(512 * 512 * 3, 0);
  for (size_t y = 0; y < 512; y++)
    for (size_t x = 0; x < 512 * 2; x++)
      picture[((511 - y) * 512 * 3) + x / 2 * 3 + x % 2] = (uint8_t)std::lround(std::fmin(1.0f, table[y * 1024 + x]) * 255);
  GRPIMAGESTB::WritePNGFile(TestOutPath("environment_brdf.png").c_str(), 512, 512, 3, picture.data());
  // Seen head-on, an almost smooth surface reflects by its base reflectance alone: A near 1, B
  // near 0.
  EXPECT_GT(table[511 * 2], 0.97f);
  EXPECT_LT(table[511 * 2 + 1], 0.01f);

  // Asked again: the stored material; the table is never rendered twice.
  EXPECT_EQ(cache->GetEnvironment("sky.hdr"), material);
  const uint32_t framebuffer = GRPGL::GenFramebuffer();
  EXPECT_EQ(cache->CreateBrdfLookup(framebuffer, 0), brdf);
  EXPECT_EQ(brdf->GetGLTexture(), material->textures[MOPRA::MATERIAL_SLOT_BRDF]->GetGLTexture());
  GRPGL::DeleteFramebuffer(framebuffer);

  // The material as the sky of a scene: the environment fills the frame.
  MOPRA::SCREENWIDTH = GLTESTWINDOW::WIDTH;
  MOPRA::SCREENHEIGHT = GLTESTWINDOW::HEIGHT;
  {
    MOPRA::SCENE scene;
    scene.Init();
    scene.SetSkybox(material);
    scene.Update();
    GLTESTWINDOW::WritePNG(TestOutPath("environment_sky.png"));
    for (int x : {10, 128, 240})
    {
      uint8_t p[4];
      GLTESTWINDOW::ReadPixel(x, 200, p);
      // The radiance reaches the frame unscaled: 0.5 * 255 gives about 128, 1 gives 255, and 2 is
      // clamped to 255.
      EXPECT_NEAR(p[0], 128, 2) << x;
      EXPECT_EQ(p[1], 255) << x;
      EXPECT_EQ(p[2], 255) << x;
    }
  }
  MOPRA::CAMERA::SetCurrent(nullptr);
  MOPRA::OBJECT::DeleteAll();
  MOPRA::ENTITY::DeleteAll();
  MOPRA::NODE::DeleteAll();
}

// Each unusable picture must give a null material, store nothing under its name and stop before
// the BRDF table is made. The last point needs a cache without a "brdf" texture from an earlier
// test.
TEST_F(EnvironmentGL, EnvironmentRefusesPicturesItCannotUse)
{
  TEXTUREFILES files;
  const uint8_t grey[4] = {128, 128, 128, 255};
  TEXTUREFILES::Write("flat.png", 4, 4, grey);
  std::ofstream("resources/graphics/broken.hdr") << "#?RADIANCE\nnothing";
  MOPRA::TEXTURECACHE* cache = MOPRA::TEXTURECACHE::GetInstance();
  struct CASE
  {
    const char* name;
    const char* reason;
  };
  const CASE cases[] = {{"flat.png", "no float pixels"}, {"broken.hdr", "no frames"}, {"missing.hdr", "no frames"}};
  for (const CASE& k : cases)
  {
    // A new capture for each case, so a line logged for one picture cannot satisfy the next.
    LOGCAPTURE log;
    EXPECT_EQ(cache->GetEnvironment(k.name), nullptr) << k.name;
    EXPECT_EQ(cache->FindMaterial(k.name), nullptr) << k.name;
    EXPECT_EQ(cache->FindTexture("brdf"), nullptr) << k.name;
    bool named = false;
    // The source is compared too, so the same words logged by another function do not count.
    for (const LOGCAPTURE::LINE& line : log.GetLines())
      named = named || (line.source == "MOPRA::TEXTURECACHE::CreateEnvironment" &&
                        line.message.find(k.reason) != std::string::npos);
    EXPECT_TRUE(named) << k.name;
  }
  LOGCAPTURE log;
  EXPECT_EQ(cache->CreateEnvironment(nullptr), nullptr);
  EXPECT_TRUE(log.Has("\"\": no image", "MOPRA::TEXTURECACHE::CreateEnvironment"));
}

// A sky shown for two frames, then a material whose environment slot holds
// a flat picture: drawn as that material shown alone, with nothing of the
// sky before it (the cube sampler finds no cube on its unit).
TEST_F(EnvironmentGL, AFlatPictureInTheSkySlotShowsNoEarlierSky)
{
  TEXTUREFILES files;
  const uint8_t cyan[4] = {128, 255, 255, 255};
  const uint8_t red[4] = {255, 0, 0, 255};
  std::vector<std::string> faces;
  for (int face = 0; face < 6; face++)
  {
    faces.push_back("face" + std::to_string(face) + ".png");
    TEXTUREFILES::Write(faces.back(), 4, 4, cyan);
  }
  TEXTUREFILES::Write("flat.png", 4, 4, red);
  // Declared ahead of the materials that point to them and of both scenes, so they are destroyed
  // last.
  MOPRA::TEXTURE cube, flat;
  ASSERT_TRUE(cube.LoadFromFiles(faces, MOPRA::TEXTURE_KIND_CUBEMAP));
  ASSERT_TRUE(flat.LoadFromFiles({"flat.png"}, MOPRA::TEXTURE_KIND_2D));
  MOPRA::MATERIAL environment, pictured;
  environment.SetTexture(MOPRA::MATERIAL_SLOT_ENVIRONMENT, &cube);
  pictured.SetTexture(MOPRA::MATERIAL_SLOT_ENVIRONMENT, &flat);
  MOPRA::SCREENWIDTH = GLTESTWINDOW::WIDTH;
  MOPRA::SCREENHEIGHT = GLTESTWINDOW::HEIGHT;
  auto shown = [] { return GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT); };
  std::vector<uint8_t> alone, after;
  {
    // The reference frame has to come first, before this test has shown any sky.
    MOPRA::SCENE scene;
    scene.Init();
    scene.SetSkybox(&pictured);
    scene.Update();
    alone = shown();
  }
  {
    MOPRA::SCENE scene;
    scene.Init();
    scene.SetSkybox(&environment);
    scene.Update();
    scene.Update();
    uint8_t p[4];
    GLTESTWINDOW::ReadPixel(128, 128, p);
    // Proves that the cyan sky really was drawn; without it the comparison below could pass with
    // nothing to leave behind.
    EXPECT_NEAR(p[0], 128, 2);
    EXPECT_EQ(p[1], 255);
    scene.SetSkybox(&pictured);
    scene.Update();
    after = shown();
    GLTESTWINDOW::WritePNG(TestOutPath("environment_flat_sky.png"));
  }
  // Every byte of the frame must match, with no tolerance.
  EXPECT_TRUE(alone == after);
  MOPRA::CAMERA::SetCurrent(nullptr);
  MOPRA::OBJECT::DeleteAll();
  MOPRA::ENTITY::DeleteAll();
  MOPRA::NODE::DeleteAll();
}
