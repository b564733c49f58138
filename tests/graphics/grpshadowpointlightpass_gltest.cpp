// Point-light shadows: six faces of a depth cube drawn around a light.

#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "graphics/grplight.h"
#include "graphics/grpshadowpointlightpass.h"
#include "tests/graphics/rendererfixture.h"

namespace
{
class POINTSHADOWGL : public CHECKEDRENDERER
{
protected:
  // Texels of the face's middle row that hold something nearer than the
  // far plane.
  static int CoveredInMiddleRow(uint32_t cube, int face)
  {
    const int side = GRPSHADOWPOINTLIGHTPASS_CUBE_SIZE;
    std::vector<float> depth((size_t)side * side);
    GRPGL::BindTexture(0, GL_TEXTURE_CUBE_MAP, cube);
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    int covered = 0;
    for (int x = 0; x < side; x++)
      covered += depth[(size_t)(side / 2) * side + x] < 1.0f;
    return covered;
  }
};

// Directions of the cube faces in GL's order, and the node turn that makes
// a square (facing z) stand across each.
const struct
{
  float direction[3];
  float turn[3];
} FACES[6] = {
  {{1, 0, 0}, {0, 90, 0}}, {{-1, 0, 0}, {0, 90, 0}}, {{0, 1, 0}, {90, 0, 0}},
  {{0, -1, 0}, {90, 0, 0}}, {{0, 0, 1}, {0, 0, 0}}, {{0, 0, -1}, {0, 0, 0}},
};
} // namespace

// A light at the origin with a square 3 units out along each axis; the
// square of face k is (k + 1) / 8 of the half-face wide, so the middle row
// of the face that looks at it has 128 (k + 1) covered texels.
TEST_F(POINTSHADOWGL, EachFaceHoldsTheCasterInItsDirection)
{
  GRPLIGHT* light = scene->CreateLight();
  light->SetPosition(0.0f, 0.0f, 0.0f);
  GRPSHADOWPOINTLIGHTPASS* pass = dynamic_cast<GRPSHADOWPOINTLIGHTPASS*>(AddTypedPass("pointshadows", 1));
  ASSERT_NE(pass, nullptr);
  // Seen from the light, half of the squares show their backs.
  pass->SetCulling(false, GL_BACK);
  for (int k = 0; k < 6; k++)
  {
    const float* d = FACES[k].direction;
    GRPELEMENT* square = AddSquare(scene->GetMainPass(), 3 * d[0], 3 * d[1], 3 * d[2], RED);
    float half = 3.0f * (k + 1) / 8.0f;
    square->GetNode()->SetScale(half, half, 1.0f);
    square->GetNode()->SetRotation(FACES[k].turn[0], FACES[k].turn[1], FACES[k].turn[2]);
  }
  Frame();

  EXPECT_EQ(pass->GetLight(), light);
  EXPECT_EQ(pass->GetIterations(), 6);
  EXPECT_EQ(pass->GetDrawList()->count, 6u);
  ASSERT_NE(pass->GetCubeTexture(), 0u);
  ASSERT_NE(pass->GetFramebuffer(), 0u);
  float w = 0, h = 0;
  pass->GetOwnViewport()->GetWindowSize(&w, &h);
  EXPECT_EQ(w, (float)GRPSHADOWPOINTLIGHTPASS_CUBE_SIZE);
  EXPECT_EQ(h, (float)GRPSHADOWPOINTLIGHTPASS_CUBE_SIZE);
  for (int face = 0; face < 6; face++)
    EXPECT_NEAR(CoveredInMiddleRow(pass->GetCubeTexture(), face), 128 * (face + 1), 4) << "face " << face;

  // The last face stays attached at the depth attachment: complete.
  GRPGL::BindFramebuffer(pass->GetFramebuffer());
  EXPECT_TRUE(GRPGL::IsFramebufferComplete());
  GRPGL::BindFramebuffer(0);
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0);
}

TEST_F(POINTSHADOWGL, WithoutALightNothingIsMadeOrDrawn)
{
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, RED);
  GRPSHADOWPOINTLIGHTPASS* pass = dynamic_cast<GRPSHADOWPOINTLIGHTPASS*>(AddTypedPass("pointshadows", 1));
  ASSERT_NE(pass, nullptr);
  Frame();
  Frame();
  EXPECT_EQ(pass->GetLight(), nullptr);
  EXPECT_EQ(pass->GetFramebuffer(), 0u);
  EXPECT_EQ(pass->GetOwnCamera(), nullptr);
  EXPECT_EQ(pass->GetDrawList()->count, 0u);
  Expect(128, 128, RED); // the main pass still draws
}
