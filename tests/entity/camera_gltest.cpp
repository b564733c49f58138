/*
 * Checks the camera from both ends: the numbers it uploads for the shaders, and the rays it casts
 * back from window pixels. Both tests set viewport, mode, angles and distance, then call Update
 * before UploadUniforms, so the uploaded block matches the matrices the getters return. The second
 * test draws a cube and compares its pixels with ray hits, which ties projection, view and GetRay
 * together.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogramlibrary.h"
#include "tests/entity/entitygltest.h"
#include "tests/support/gltestwindow.h"

namespace
{
// Registers the built-in programs once, before the first test of the suite, so that GetProgram can
// find "basic".
class CameraGL : public ENTITYGLTEST
{
protected:
  static void SetUpTestSuite() { MOPRA::PROGRAMLIBRARY::RegisterBuiltInPrograms(); }
};
} // namespace

TEST_F(CameraGL, BlockReadsBackProjectionViewAndPosition)
{
  MOPRA::CAMERA camera;
  camera.SetViewport(GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  camera.SetMode(MOPRA::CAMERA::ORBIT);
  camera.SetAngles(-60, -30, 0);
  camera.SetDistance(9);
  camera.Update();
  camera.UploadUniforms();
  const uint32_t buffer = MOPRA::CAMERA::GetBlockBuffer();
  ASSERT_NE(buffer, 0u);
  // Float layout of the block: 0 to 15 projection, 16 to 31 view, 32 to 34 the eye position. The
  // last float is read but not compared.
  float bytes[36];
  GRPGL::BindUniformBuffer(buffer);
  glGetBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(bytes), bytes);
  GLint bound = 0;
  // Index 0 asks for uniform binding point 0, which must hold the camera's buffer.
  glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &bound);
  EXPECT_EQ((uint32_t)bound, buffer);
  for (int i = 0; i < 16; i++)
  {
    EXPECT_FLOAT_EQ(bytes[i], camera.GetProjectionMatrix().m[i]);
    EXPECT_FLOAT_EQ(bytes[16 + i], camera.GetViewMatrix().m[i]);
  }
  const GRPVECTOR eye = camera.GetPosition();
  EXPECT_NEAR(bytes[32], eye.x, 1e-5f);
  EXPECT_NEAR(bytes[33], eye.y, 1e-5f);
  EXPECT_NEAR(bytes[34], eye.z, 1e-5f);
  // One buffer for every camera.
  MOPRA::CAMERA other;
  other.Update();
  other.UploadUniforms();
  EXPECT_EQ(MOPRA::CAMERA::GetBlockBuffer(), buffer);
}

TEST_F(CameraGL, RayAtACubesPixelHitsIt)
{
  MOPRA::CAMERA camera;
  MOPRA::CAMERA::SetCurrent(&camera);
  camera.SetViewport(GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  camera.SetMode(MOPRA::CAMERA::ORBIT);
  camera.SetAngles(-70, -25, 0);
  camera.SetDistance(12);
  camera.Update();
  camera.UploadUniforms();
  MOPRA::OBJECT* cube = MOPRA::OBJECT::CreateCube(nullptr);
  cube->SetProgram(MOPRA::PROGRAMLIBRARY::GetProgram("basic"));
  cube->GetParts()->data[0]->SetColor(MOPRA::COLOR(1, 1, 0, 1));
  cube->GetRootNode()->SetPosition(3, 0, 0);
  cube->Update();
  // The cube has moved to x = 3, so its nodes are updated first and its box after them; the ray
  // test below relies on that box.
  cube->UpdateBoundingBox();
  GRPGL::SetDepthTest(true);
  GRPGL::SetClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  cube->Draw();
  GLTESTWINDOW::WritePNG(TestOutPath("camera_cube.png"));
  // Every drawn pixel's ray meets the cube's box; the others' do not.
  int drawn = 0;
  for (int y = 4; y < GLTESTWINDOW::HEIGHT; y += 8)
    for (int x = 4; x < GLTESTWINDOW::WIDTH; x += 8)
    {
      uint8_t rgba[4];
      GLTESTWINDOW::ReadPixel(x, y, rgba);
      GRPRAY ray;
      // Half a pixel is added to aim through the pixel's centre. ReadPixel and GetRay get the same
      // x and y, so both must count rows from the same edge of the window.
      camera.GetRay(ray, x + 0.5f, y + 0.5f);
      bool hit = cube->IntersectsSegment(ray.origin, ray.reference);
      // The cube is yellow on black, so red alone tells them apart. Values from 1 to 128 count as
      // neither and are skipped.
      if (rgba[0] > 128)
      {
        drawn++;
        EXPECT_TRUE(hit) << x << ", " << y;
      }
      else if (rgba[0] == 0)
      {
        EXPECT_FALSE(hit) << x << ", " << y;
      }
    }
  // Guards against an empty picture, where the check for drawn pixels would never run.
  EXPECT_GT(drawn, 20);
}
