// Viewports set the GL viewport and keep their projections; checked against
// matrices computed by hand.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/grpgl.h"
#include "graphics/grpscreen.h"
#include "graphics/grpviewport.h"
#include "tests/support/gltestwindow.h"

namespace
{
// A screen without a native window: only its sizes and viewports matter.
class PLAINSCREEN : public GRPSCREEN
{
public:
  bool Create() override { return true; }
  bool Update() override { return true; }
  bool Destroy() override { return true; }
  bool ShowCursor(bool) override { return true; }
  bool Show(bool) override { return true; }
};

// The tolerance grows with the expected value: 0.00001 for an expected 0, about 0.00003 for an
// expected 2. The 16 values are listed column by column.
void ExpectMatrix(const GRPMATRIX& actual, const float (&expected)[16])
{
  for (int i = 0; i < 16; i++)
    EXPECT_NEAR(actual.m[i], expected[i], 1e-5 * (1 + fabs(expected[i]))) << "element " << i;
}

void GetViewport(GLint box[4])
{
  glGetIntegerv(GL_VIEWPORT, box);
}

// The near and far distances of a new viewport, as the defaults test checks; the expected matrices
// are worked out from them.
const float N = 0.1f, F = 10000.0f;

// Used by the tests that set the real GL viewport and so need a context. The tests without GL have
// suite names of their own, because googletest does not allow TEST and TEST_F in one suite.
class GrpViewport : public GLTEST
{
};
} // namespace

TEST(GrpViewportDefaults, OrthographicHalfSizeOneNearFarFov)
{
  GRPVIEWPORT viewport;
  EXPECT_EQ(viewport.GetProjectionType(), GRPVIEWPORT::PROJECTION_ORTHOGRAPHIC);
  EXPECT_EQ(viewport.GetOrthoSize(), 1.0f);
  EXPECT_EQ(viewport.GetFieldOfView(), 54.0f);
  float n = 0, f = 0;
  viewport.GetNearFar(&n, &f);
  EXPECT_EQ(n, N);
  EXPECT_EQ(f, F);
  EXPECT_FALSE(viewport.HasCamera());
  // A new viewport is dirty until its first update.
  EXPECT_TRUE(viewport.IsDirty());
}

TEST_F(GrpViewport, PerspectiveOf640By400)
{
  PLAINSCREEN screen;
  screen.SetSize(640, 400);
  GRPVIEWPORT viewport;
  viewport.SetProjectionType(GRPVIEWPORT::PROJECTION_PERSPECTIVE);
  // The viewport takes its window size from the screen, so the size is set before it is added.
  screen.AddViewport(&viewport);
  viewport.Update();
  GLint box[4];
  GetViewport(box);
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[1], 0);
  EXPECT_EQ(box[2], 640);
  EXPECT_EQ(box[3], 400);
  EXPECT_FLOAT_EQ(viewport.GetAspect(), 1.6f);
  EXPECT_FALSE(viewport.IsDirty());

  // Horizontal field of view of 54 degrees; vertical half extent t / 1.6.
  float t = N * tanf(54.0f * 3.141592f / 360.0f);
  // The half angle is 27 degrees, so t is about 0.0510 and b about 0.0318. The scales are then N /
  // t = 1.96 across and N / b = 3.14 up.
  float b = t / 1.6f;
  const float expected[16] = {N / t, 0, 0, 0, 0, N / b, 0, 0, 0, 0, -(F + N) / (F - N), -1, 0, 0,
                              -2 * F * N / (F - N), 0};
  ExpectMatrix(*viewport.GetProjectionMatrix(), expected);
}

TEST_F(GrpViewport, OrthographicAndPixelProjections)
{
  PLAINSCREEN screen;
  screen.SetSize(640, 400);
  GRPVIEWPORT viewport;
  screen.AddViewport(&viewport);
  viewport.Update();
  // A half size of 1 covers -1 to 1 across and, at an aspect of 1.6, -0.625 to 0.625 up, so y is
  // scaled by 1.6.
  const float ortho[16] = {1, 0, 0, 0, 0, 1.6f, 0, 0, 0, 0, -2 / (F - N), 0, 0, 0, -(F + N) / (F - N), 1};
  ExpectMatrix(*viewport.GetProjectionMatrix(), ortho);

  // Pixels: origin top-left, y down.
  viewport.SetProjectionType(GRPVIEWPORT::PROJECTION_PIXEL);
  viewport.Update();
  // Pixel (0, 0) lands on (-1, 1), the top left, and pixel (640, 400) on (1, -1), the bottom
  // right.
  const float pixel[16] = {2.0f / 640, 0, 0, 0, 0, -2.0f / 400, 0, 0, 0, 0, -2 / (F - N), 0, -1, 1, -(F + N) / (F - N), 1};
  ExpectMatrix(*viewport.GetProjectionMatrix(), pixel);

  // A projection type that is not known gives no matrix, even without another Update.
  viewport.SetProjectionType(9);
  EXPECT_EQ(viewport.GetProjectionMatrix(), nullptr);
}

TEST_F(GrpViewport, RectangleIsTruncatedToPixels)
{
  PLAINSCREEN screen;
  screen.SetSize(641, 400);
  GRPVIEWPORT viewport;
  viewport.SetPosition(0.5f, 0);
  viewport.SetSize(0.5f, 1);
  screen.AddViewport(&viewport);
  viewport.Update();
  GLint box[4];
  GetViewport(box);
  // Half of 641 is 320.5. Position and width are each cut to 320, not rounded.
  EXPECT_EQ(box[0], 320);
  EXPECT_EQ(box[2], 320);
}

TEST_F(GrpViewport, ScreenSizeReachesEveryViewportButSetWidthDoesNot)
{
  PLAINSCREEN screen;
  screen.SetSize(640, 400);
  GRPVIEWPORT a, b;
  screen.AddViewport(&a);
  screen.AddViewport(&b);
  screen.SetSize(800, 600);
  float w = 0, h = 0;
  b.GetWindowSize(&w, &h);
  EXPECT_EQ(w, 800.0f);
  EXPECT_EQ(h, 600.0f);
  // No viewport was updated by hand here, so the resize itself has cleared the flag.
  EXPECT_FALSE(b.IsDirty());
  screen.SetWidth(1000);
  a.GetWindowSize(&w, &h);
  // SetWidth changes the screen alone; the viewport keeps the 800 from the last SetSize.
  EXPECT_EQ(w, 800.0f);
  EXPECT_EQ(screen.GetViewport(1), &b);
  EXPECT_EQ(screen.GetViewport(2), nullptr);

  GRPVIEWPORT copy;
  b.SetCameraIndex(3);
  // Viewports are numbered in the order they were added. An index past the end gives null from
  // GetViewport and false from CopyViewport.
  EXPECT_TRUE(screen.CopyViewport(1, &copy));
  EXPECT_EQ(copy.GetCameraIndex(), 3);
  EXPECT_FALSE(screen.CopyViewport(5, &copy));
}

TEST(GrpViewportMath, HeightFactorAndConversions)
{
  GRPVIEWPORT viewport;
  viewport.SetWindowSize(640, 400);
  // A factor that is switched off is ignored: the aspect stays 640 / 400 = 1.6 despite the 2.
  viewport.SetHeightFactor(false, 2);
  EXPECT_FALSE(viewport.HasHeightFactor());
  EXPECT_FLOAT_EQ(viewport.GetAspect(), 1.6f);

  GRPVECTOR centre = viewport.PixelToView(320, 200);
  EXPECT_NEAR(centre.x, 0, 1e-6);
  EXPECT_NEAR(centre.y, 0, 1e-6);
  EXPECT_EQ(centre.z, 0);
  // View coordinates run from -1 to 1 across and, divided by the aspect, from -0.625 to 0.625 up,
  // so the unit corner (1, 1) becomes (1, 0.625).
  GRPVECTOR corner = viewport.UnitToView(1, 1, 0.5f);
  EXPECT_FLOAT_EQ(corner.x, 1);
  EXPECT_FLOAT_EQ(corner.y, 1 / 1.6f);
  GRPVECTOR back = viewport.ViewToUnit(corner.x, corner.y);
  EXPECT_FLOAT_EQ(back.x, 1);
  EXPECT_FLOAT_EQ(back.y, 1);
  // Measured from the top, y = 0 is the upper edge at 0.625, and the way back gives 0 again.
  GRPVECTOR top = viewport.UnitTopDownToView(0, 0, 0);
  EXPECT_FLOAT_EQ(top.y, 1 / 1.6f);
  EXPECT_FLOAT_EQ(viewport.ViewToUnitTopDown(top.x, top.y).y, 0);

  // Half the height counts: 400 becomes 200, so the aspect doubles to 640 / 200 = 3.2.
  viewport.SetHeightFactor(true, 0.5f);
  float ew = 0, eh = 0;
  viewport.GetEffectiveWindowSize(&ew, &eh);
  EXPECT_EQ(eh, 200.0f);
  EXPECT_FLOAT_EQ(viewport.GetAspect(), 3.2f);
  float x = 0, y = 0;
  viewport.GetPosition(&x, &y);
  EXPECT_FLOAT_EQ(y, 1.0f);
}
