// Image light of the entity "pbr" program from a sky bright above the
// horizon and dark below, made by the texture cache as the game makes it:
// the irradiance agrees with the sky (the textbook view factor of a tilted
// plane), and rough reflections read the prefiltered levels that exist.

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopramaterial.h"
#include "entity/mopramesh.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"
#include "entity/moprascreensize.h"
#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "graphics/mopraprogram.h"
#include "tests/entity/entityscene.h"
#include "tests/entity/texturefiles.h"

namespace
{
// Radiance above and below the horizon: RGBE (192, 192, 192, 128) and
// (128, 128, 128, 126).
const double ABOVE = 0.75, BELOW = 0.125;
const double PI = 3.14159265358979;

// A 64 x 32 equirectangular RGBE picture, its upper half (the first rows)
// the sky, its lower half the ground.
void WriteTwoToneSky(const std::string& path)
{
  const int width = 64, height = 32;
  std::ofstream file(path, std::ios::binary);
  file << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " << height << " +X " << width << "\n";
  const char sky[4] = {(char)192, (char)192, (char)192, (char)128};
  const char ground[4] = {(char)128, (char)128, (char)128, (char)126};
  for (int row = 0; row < height; row++)
    for (int x = 0; x < width; x++)
      file.write(row < height / 2 ? sky : ground, 4);
}

// Irradiance over pi of a plane whose normal is tilted from straight up:
// it sees the sky with view factor (1 + cos) / 2 and the ground with the rest.
double ViewFactorLight(double tiltDegrees)
{
  const double c = std::cos(tiltDegrees * PI / 180.0);
  return ABOVE * (1.0 + c) / 2.0 + BELOW * (1.0 - c) / 2.0;
}

// Square records with bone and tangent fields 0, turned by the model matrix.
GRPMATRIX Tilt(double degrees)
{
  // The square faces +z; turned -90 about x it faces up, then tilted about z.
  GRPMATRIX up, tilt;
  up.BuildRotationMatrixX(-90);
  tilt.BuildRotationMatrixZ((float)degrees);
  return tilt * up;
}
} // namespace

class ImageLightGL : public ENTITYSCENE
{
protected:
  void SetUp() override
  {
    ENTITYSCENE::SetUp();
    std::vector<float> v = SquareRecords();
    square = new MOPRA::MESH();
    square->SetData(v.data(), (int64_t)v.size() * 4, SQUARE_INDICES, sizeof(SQUARE_INDICES));
  }
  void TearDown() override
  {
    delete square;
    ENTITYSCENE::TearDown();
  }

  // A 1 x 1 cube of one grey level on a unit.
  static void PutGreyCube(uint32_t unit, uint8_t level)
  {
    uint32_t cube = GRPGL::GenTexture();
    GRPGL::BindTexture(unit, GL_TEXTURE_CUBE_MAP, cube);
    const uint8_t texel[4] = {level, level, level, 255};
    for (int face = 0; face < 6; face++)
      GRPGL::UploadTexture(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 1, 1, 32, texel);
    GRPGL::SetTexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GRPGL::SetTexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }

  // The material's units: a white albedo, a flat normal, a BRDF table of
  // (1, 0) so that the reflected part is F x prefiltered, no emission.
  static void PutSurface(uint8_t metallic, uint8_t roughness)
  {
    const float flat[3] = {0.5f, 0.5f, 1.0f};
    GRPGL::BindTexture(1, GL_TEXTURE_2D, GRPGL::CreateTextureRGB16F(1, 1, flat));
    const uint8_t brdf[4] = {255, 0, 0, 255};
    GRPGL::BindTexture(12, GL_TEXTURE_2D, GRPGL::CreateTexture(GL_TEXTURE_2D, 1, 1, 32, brdf));
    PutTexture(5, 0);
    PutTexture(2, metallic);
    PutTexture(3, roughness);
    PutTexture(6, 255);
    PutTexture(7, 255);
    PutTexture(0, 255);
  }

  // The square under the model matrix, seen straight along its normal from
  // 5 units away (orthographic), the image light at full strength.
  void Draw(const GRPMATRIX& model)
  {
    GRPMATRIX view = model;
    view.Inverse();
    GRPMATRIX projection;
    projection.BuildOrthoMatrix(-2, 2, -2, 2, -10, 10);
    const GRPVECTOR eye = model.TransformPoint(GRPVECTOR(0, 0, 5));
    SetCamera(projection, view, eye.x, eye.y, eye.z);
    ClearLights();
    GRPGL::BindUniformBuffer(lightBuffer);
    GRPGL::SetUniformBufferVec4(32, 1, 1, 1, 1); // directional diffuse: the image light's scale
    for (int i = 0; i < 4; i++)
    {
      GRPGL::SetUniformBufferVec4(64 + 80 * i, 100, 100, 100, 1);       // point lights, dark, far
      GRPGL::SetUniformBufferVec4(64 + 4 * 80 + 112 * i, 100, 100, 100, 1); // spot lights
    }
    MOPRA::PROGRAM* program = MOPRA::PROGRAMLIBRARY::GetProgram("pbr");
    program->Use();
    // The engine's normal matrix: a turn is its own inverse transpose.
    MOPRA::PROGRAM::SetMatrixAt(program->GetLocation(MOPRA::PROGRAM::LOCATION_MODEL), model.m);
    MOPRA::PROGRAM::SetMatrixAt(program->GetLocation(MOPRA::PROGRAM::LOCATION_TRANSPOSEINVERSEMODEL), model.m);
    GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    square->Draw();
  }

  static int Centre()
  {
    uint8_t p[4];
    GLTESTWINDOW::ReadPixel(GLTESTWINDOW::WIDTH / 2, GLTESTWINDOW::HEIGHT / 2, p);
    return p[0];
  }

  MOPRA::MESH* square = nullptr;
};

TEST_F(ImageLightGL, RoughAndMirrorSurfacesTakeTheSkysLight)
{
  TEXTUREFILES files;
  WriteTwoToneSky("resources/graphics/twotone.hdr");
  MOPRA::MATERIAL* material = MOPRA::TEXTURECACHE::GetInstance()->GetEnvironment("twotone.hdr");
  ASSERT_NE(material, nullptr);
  const uint32_t irradiance = material->textures[MOPRA::MATERIAL_SLOT_IRRADIANCE]->GetGLTexture();
  const uint32_t prefilter = material->textures[MOPRA::MATERIAL_SLOT_PREFILTER]->GetGLTexture();

  // The sky as the scene draws it: bright looking up, dark looking down.
  MOPRA::SCREENWIDTH = GLTESTWINDOW::WIDTH;
  MOPRA::SCREENHEIGHT = GLTESTWINDOW::HEIGHT;
  {
    MOPRA::SCENE scene;
    scene.Init();
    scene.SetSkybox(material);
    MOPRA::CAMERA* camera = scene.GetCurrentCamera();
    for (float pitch : {80.0f, -80.0f})
    {
      camera->SetAngles(-90, pitch, 0);
      scene.Update();
      Save(pitch > 0 ? "imagelight_sky_up" : "imagelight_sky_down");
      EXPECT_NEAR(Centre(), 255 * (pitch > 0 ? ABOVE : BELOW), 2) << pitch;
    }
  }
  MOPRA::CAMERA::SetCurrent(nullptr);
  MOPRA::OBJECT::DeleteAll();
  MOPRA::ENTITY::DeleteAll();
  MOPRA::NODE::DeleteAll();
  // The scene bound its own blocks.
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, cameraBuffer);
  glBindBufferBase(GL_UNIFORM_BUFFER, 1, lightBuffer);

  // Diffuse (metallic 0, roughness 1, no reflection): kD = 1 - 0.04 of the
  // irradiance, tilted 0 (facing the sky) to 180 (facing the ground).
  for (double tilt : {0.0, 60.0, 120.0, 180.0})
  {
    PutSurface(0, 255);
    PutGreyCube(11, 0);
    GRPGL::BindTexture(10, GL_TEXTURE_CUBE_MAP, irradiance);
    Draw(Tilt(tilt));
    Save("imagelight_diffuse_" + std::to_string((int)tilt));
    EXPECT_NEAR(Centre(), 255 * 0.96 * ViewFactorLight(tilt), 2) << "tilt " << tilt;
  }

  // Reflection (metallic 1 on white: F = 1) facing straight up: whatever the
  // roughness, the GGX lobe about the zenith lies above the horizon.
  for (int level : {0, 128, 217, 255})
  {
    PutSurface(255, (uint8_t)level);
    PutGreyCube(10, 0);
    GRPGL::BindTexture(11, GL_TEXTURE_CUBE_MAP, prefilter);
    Draw(Tilt(0));
    Save("imagelight_reflection_" + std::to_string(level));
    EXPECT_NEAR(Centre(), 255 * ABOVE, 2) << "roughness " << level / 255.0;
  }
}
