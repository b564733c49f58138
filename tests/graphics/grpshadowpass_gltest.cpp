// Shadow maps drawn from a light: the depth map the pass fills and the
// receivers darkened by it.

#include <cmath>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "graphics/grplight.h"
#include "graphics/grpshadowpass.h"
#include "graphics/grptexture.h"
#include "graphics/grpviewport.h"
#include "tests/graphics/rendererfixture.h"

namespace
{
class SHADOWPASSGL : public CHECKEDRENDERER
{
protected:
  // Window depth of a point at the distance in front of a perspective
  // viewport.
  static float DepthAt(GRPVIEWPORT* viewport, float distance)
  {
    float n = 0, f = 0;
    viewport->GetNearFar(&n, &f);
    float ndc = (f + n) / (f - n) - 2.0f * f * n / ((f - n) * distance);
    return ndc * 0.5f + 0.5f;
  }

  static std::vector<float> ReadDepth(GRPTEXTURE* texture)
  {
    int w = (int)texture->GetWidth(), h = (int)texture->GetHeight();
    std::vector<float> depth((size_t)w * h);
    GRPGL::BindTexture(0, GL_TEXTURE_2D, texture->GetGLTexture());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    return depth;
  }

  static int Red(int x, int y)
  {
    uint8_t p[4];
    GLTESTWINDOW::ReadPixel(x, y, p);
    return p[0];
  }
};

const GRPCOLOR GREY(0.6f, 0.6f, 0.6f, 1.0f);
} // namespace

// A light at (0, 0, 10) above a floor at z = 0 with a card at z = 3 between
// them; the camera looks down from (4, 0, 10), so the shadow lies beside
// the card in its view.
TEST_F(SHADOWPASSGL, TheCardShadowsTheFloorWhereTheLightCannotSeeIt)
{
  GRPLIGHT* light = scene->CreateLight();
  light->SetPosition(0.0f, 0.0f, 10.0f);
  camera->SetPosition(4.0f, 0.0f, 10.0f);
  GRPPASS* pass = AddTypedPass("shadows", 1);
  GRPELEMENT* floor = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, GREY);
  floor->GetNode()->SetScale(6.0f, 6.0f, 1.0f);
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 3.0f, RED);
  // The first frame links the programs, which get the lights from the second on.
  Frame();
  Frame("shadowpass_floor.png");

  GRPSHADOWPASS* shadows = dynamic_cast<GRPSHADOWPASS*>(pass);
  ASSERT_NE(shadows, nullptr);
  EXPECT_EQ(shadows->GetLight(), light);
  EXPECT_EQ(pass->GetDrawList()->count, 2u);
  EXPECT_FLOAT_EQ(light->GetShadowSetting(), 3.0e-6f);
  EXPECT_TRUE(floor->GetProgram() == GRPSHADERLIBRARY::GetProgram(u"ShadowCastingDiffuse"));

  // The depth map: the card (7 units from the light) in the middle, the
  // floor (10 units) towards the edges.
  GRPTEXTURE* map = light->GetDepthTexture();
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->GetWidth(), 1024.0f);
  ASSERT_EQ(map->GetHeight(), 1024.0f);
  std::vector<float> depth = ReadDepth(map);
  GRPVIEWPORT* view = light->GetViewport();
  EXPECT_NEAR(depth[512 * 1024 + 512], DepthAt(view, 7.0f), 1e-4);
  EXPECT_NEAR(depth[512 * 1024 + 40], DepthAt(view, 10.0f), 1e-4);
  EXPECT_NEAR(depth[40 * 1024 + 512], DepthAt(view, 10.0f), 1e-4);

  // On row 128 the floor at x = 0.5 (pixel 40) is in the card's shadow,
  // at x = 3.7 (pixel 120) in the light. The floor is lit per vertex: its
  // corners are 13.1 units from the light (cos 0.76, attenuation 1/2), so
  // the lit floor is 0.6 x 0.5 x 0.76 of full red, not 10/9 of it; in the
  // shadow a tenth of that.
  const double full = 0.6 * 0.5 * (10.0 / sqrt(172.0)) * 255;
  int shadowed = Red(40, 128), lit = Red(120, 128);
  EXPECT_NEAR(lit, full, 3);
  EXPECT_NEAR(shadowed, full / 10, 3);
  EXPECT_LT(Red(200, 128), 2); // beyond the floor
}

TEST_F(SHADOWPASSGL, WithoutALightNameTheLastLightCasts)
{
  GRPLIGHT* first = scene->CreateLight();
  GRPLIGHT* last = scene->CreateLight();
  first->SetName(u"first");
  GRPSHADOWPASS* unnamed = dynamic_cast<GRPSHADOWPASS*>(AddTypedPass("shadows", 1));
  GRPSHADOWPASS* named = dynamic_cast<GRPSHADOWPASS*>(AddTypedPass("shadows", 2));
  ASSERT_NE(unnamed, nullptr);
  ASSERT_NE(named, nullptr);
  named->SetLightByName(u"first");
  Frame();
  EXPECT_EQ(unnamed->GetLight(), last);
  EXPECT_EQ(unnamed->GetOwnCamera(), last);
  EXPECT_EQ(named->GetLight(), first);
}

TEST_F(SHADOWPASSGL, WithoutALightNothingIsDrawnAndNoStateChanges)
{
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, RED);
  GRPPASS* pass = AddTypedPass("shadows", 1);
  const GLenum queries[] = {GL_CURRENT_PROGRAM, GL_FRAMEBUFFER_BINDING, GL_DEPTH_FUNC, GL_CULL_FACE_MODE,
                            GL_VIEWPORT};
  auto take = [&] {
    std::vector<GLint> values;
    for (GLenum query : queries)
    {
      GLint v[4] = {0, 0, 0, 0};
      glGetIntegerv(query, v);
      values.insert(values.end(), v, v + 4);
    }
    return values;
  };
  GRPGL::SetViewportRect(1, 2, 30, 40);
  std::vector<GLint> before = take();
  EXPECT_TRUE(pass->Render());
  EXPECT_EQ(take(), before);
  EXPECT_EQ(pass->GetDrawList()->count, 0u);
  EXPECT_EQ(dynamic_cast<GRPSHADOWPASS*>(pass)->GetLight(), nullptr);
}
