#ifndef MOPRA_TESTS_ENTITY_ENTITYSCENE_H
#define MOPRA_TESTS_ENTITY_ENTITYSCENE_H

#include <cmath>
#include <string>
#include <vector>

#include <GL/glew.h>

#include "entity/mopracamera.h"
#include "entity/mopralight.h"
#include "entity/mopramesh.h"
#include "foundation/grpmatrix.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogramlibrary.h"
#include "tests/entity/entitygltest.h"
#include "tests/support/gltestwindow.h"

// Base of the entity drawing tests: the "camera" and "lightning" blocks,
// written by the test the way the camera and the lights write them, and
// 1 x 1 textures to put on material units.
class ENTITYSCENE : public ENTITYGLTEST
{
protected:
  static void SetUpTestSuite() { MOPRA::PROGRAMLIBRARY::RegisterBuiltInPrograms(); }

  void SetUp() override
  {
    ENTITYGLTEST::SetUp();
    if (!cameraBuffer)
    {
      cameraBuffer = GRPGL::GenUniformBuffer();
      lightBuffer = GRPGL::GenUniformBuffer();
    }
    // Bound again each time: a scene drawn since binds its own blocks.
    GRPGL::InitUniformBuffer(cameraBuffer, 2 * 64 + 16, 0);
    GRPGL::InitUniformBuffer(lightBuffer, 64 + 4 * 80 + 4 * 112, 1);
    GRPGL::SetDepthTest(true);
    GRPGL::SetDepthMask(true);
    GRPGL::SetBlendMode(false, GRPGL_BLEND_ALPHA);
    ClearLights();
    // Ortho over -2..2 looking down -z from the origin; the eye at z = 5.
    GRPMATRIX projection, view(1);
    projection.BuildOrthoMatrix(-2, 2, -2, 2, -10, 10);
    SetCamera(projection, view, 0, 0, 5);
  }

  // The engine's camera and light blocks take back the binding points these
  // tests lent to their own (the engine binds them once, when it makes them).
  void TearDown() override
  {
    if (uint32_t camera = MOPRA::CAMERA::GetBlockBuffer())
      glBindBufferBase(GL_UNIFORM_BUFFER, 0, camera);
    if (uint32_t light = MOPRA::LIGHT::GetBlockBuffer())
      glBindBufferBase(GL_UNIFORM_BUFFER, 1, light);
    ENTITYGLTEST::TearDown();
  }

  static void SetCamera(const GRPMATRIX& projection, const GRPMATRIX& view, float x, float y, float z)
  {
    GRPGL::BindUniformBuffer(cameraBuffer);
    GRPGL::SetUniformBufferMatrix(0, projection.m);
    GRPGL::SetUniformBufferMatrix(64, view.m);
    GRPGL::SetUniformBufferVec3(128, x, y, z);
  }

  static void ClearLights()
  {
    GRPGL::BindUniformBuffer(lightBuffer);
    for (int i = 0; i < (64 + 4 * 80 + 4 * 112) / 16; i++)
      GRPGL::AppendUniformVec4(0, 0, 0, 0);
  }

  // Direction, then ambient, diffuse, specular grey levels.
  static void SetDirectionalLight(float dx, float dy, float dz, float ambient, float diffuse, float specular)
  {
    GRPGL::BindUniformBuffer(lightBuffer);
    GRPGL::AppendUniformVec4(dx, dy, dz, 1);
    GRPGL::AppendUniformVec4(ambient, ambient, ambient, 1);
    GRPGL::AppendUniformVec4(diffuse, diffuse, diffuse, 1);
    GRPGL::AppendUniformVec4(specular, specular, specular, 1);
  }

  // A 1 x 1 texture of one grey level on a unit. Making a texture binds it
  // on unit 0 too: put unit 0's texture last.
  static void PutTexture(uint32_t unit, uint8_t level)
  {
    const uint8_t pixel[4] = {level, level, level, 255};
    uint32_t texture = GRPGL::CreateTexture(GL_TEXTURE_2D, 1, 1, 32, pixel);
    GRPGL::BindTexture(unit, GL_TEXTURE_2D, texture);
  }

  // The pixel's colour within tolerance (0..1 expected values).
  static ::testing::AssertionResult PixelIs(int x, int y, float r, float g, float b, int tolerance = 3)
  {
    uint8_t rgba[4];
    GLTESTWINDOW::ReadPixel(x, y, rgba);
    const float expected[3] = {r, g, b};
    for (int i = 0; i < 3; i++)
      if (std::abs((int)rgba[i] - (int)std::lround(expected[i] * 255.0f)) > tolerance)
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << (int)rgba[0] << ", "
                                             << (int)rgba[1] << ", " << (int)rgba[2] << "), expected ("
                                             << r * 255 << ", " << g * 255 << ", " << b * 255 << ")";
    return ::testing::AssertionSuccess();
  }

  static bool IsDark(int x, int y)
  {
    uint8_t rgba[4];
    GLTESTWINDOW::ReadPixel(x, y, rgba);
    return rgba[0] < 8 && rgba[1] < 8 && rgba[2] < 8;
  }

  static void Save(const std::string& name) { GLTESTWINDOW::WritePNG(TestOutPath(name + ".png")); }

  // Mesh records of the square -1..1 at z = 0 facing +z, coordinates 0..1,
  // the other fields 0; drawn as two triangles by SQUARE_INDICES.
  static std::vector<float> SquareRecords()
  {
    const int F = MOPRA::MESH::VERTEX_FLOATS;
    std::vector<float> v(4 * F, 0.0f);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; i++)
    {
      float* r = &v[(size_t)i * F];
      r[0] = corners[i][0];
      r[1] = corners[i][1];
      r[5] = 1;
      r[12] = (corners[i][0] + 1) / 2;
      r[13] = (corners[i][1] + 1) / 2;
    }
    return v;
  }
  static constexpr uint32_t SQUARE_INDICES[6] = {0, 1, 2, 0, 2, 3};

  // World x or y of a pixel centre under the default camera.
  static float World(int pixel) { return (pixel + 0.5f) / GLTESTWINDOW::WIDTH * 4.0f - 2.0f; }

  static inline uint32_t cameraBuffer = 0;
  static inline uint32_t lightBuffer = 0;
};

#endif
