/*
 * Checks the camera's view matrix, its links to target and up nodes, orbiting, lens conversion,
 * animated channels and render texture refusal, then the frustum built from a camera or spot
 * light. Most tests set position and target, build the view and compare the result with numbers
 * worked out by hand. The frustum tests build the view first, because the frustum takes its eye,
 * look point and up direction from the viewer.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "graphics/grpcamera.h"
#include "graphics/grplight.h"

namespace
{
// Rows s, u, f of a view matrix and its translation, as the view build
// writes them.
struct VIEW
{
  // With a target, f points from the target back to the eye, not along the line of sight. The
  // translation is the negated eye measured along each row: eye (1, 2, 3) with s (0, 0, -1), u (0,
  // 1, 0), f (1, 0, 0) gives t (3, -2, -1).
  float s[3], u[3], f[3], t[3];
};

void ExpectView(const GRPMATRIX& m, const VIEW& v)
{
  // The matrix is stored by columns, so the x parts of s, u and f come first and the translation
  // lands in elements 12 to 14.
  const float expected[16] = {v.s[0], v.u[0], v.f[0], 0, v.s[1], v.u[1], v.f[1], 0,
                              v.s[2], v.u[2], v.f[2], 0, v.t[0], v.t[1], v.t[2], 1};
  for (int i = 0; i < 16; i++)
    EXPECT_NEAR(m.m[i], expected[i], 1e-5f) << "element " << i;
}
} // namespace

TEST(GrpCamera, NewCameraAtOriginLooksDownMinusZ)
{
  GRPCAMERA camera;
  EXPECT_EQ(camera.GetSubjectType(), 23);
  EXPECT_TRUE(*camera.GetName() == u"Default Camera Name");
  EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 54.0f);
  camera.BuildViewMatrix();
  ExpectView(*camera.GetViewMatrix(), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}});
}

TEST(GrpCamera, ViewMatricesAgainstHandComputedOnes)
{
  struct CASE
  {
    const char* what;
    float position[3];
    float rotation[3];
    bool target; // a target node at the origin
    VIEW view;
  };
  // In the "straight below" row f is (0, 1, 0), parallel to the usual up. With up (0, 0, -1) the
  // side is up x f = (1, 0, 0), and f x side gives u = (0, 0, -1).
  const CASE cases[] = {
    {"target ahead on -z", {0, 0, 10}, {0, 0, 0}, true, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -10}}},
    {"target seen from +x", {10, 0, 0}, {0, 0, 0}, true, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0, 0, -10}}},
    {"free, turned 90 degrees about y", {1, 2, 3}, {0, 90, 0}, false, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {3, -2, -1}}},
    {"free, moved only", {4, 5, 6}, {0, 0, 0}, false, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-4, -5, -6}}},
    // Looking along the up axis: up becomes (0, 0, -1), as gluLookAt with that up.
    {"target straight below", {0, 10, 0}, {0, 0, 0}, true, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, -10}}},
    {"target straight above", {0, -10, 0}, {0, 0, 0}, true, {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {0, 0, -10}}},
    // Up turned onto the view axis and (0, 0, -1) parallel too: up becomes (1, 0, 0).
    {"up along the view axis", {0, 0, 10}, {90, 0, 0}, true, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -10}}},
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.what);
    GRPCAMERA camera;
    // Declared after the camera, the target is destroyed before it, so each round with a target
    // also ends with a targeted node going away first.
    GRPNODE target;
    camera.SetPosition(c.position[0], c.position[1], c.position[2]);
    camera.SetRotation(c.rotation[0], c.rotation[1], c.rotation[2]);
    if (c.target)
      camera.SetTarget(&target);
    camera.BuildViewMatrix();
    ExpectView(*camera.GetViewMatrix(), c.view);
    // The view maps the eye to the origin.
    GRPVECTOR eye = camera.GetViewMatrix()->TransformPoint(GRPVECTOR(c.position[0], c.position[1], c.position[2]));
    EXPECT_NEAR(eye.GetLength(), 0.0f, 1e-4f);
  }
}

TEST(GrpCamera, UpNodeGivesTheUpDirectionInTargetMode)
{
  GRPCAMERA camera;
  GRPNODE target, up;
  camera.SetPosition(0, 0, 10);
  // Without this node the side would be (1, 0, 0), as in the "target ahead on -z" case, so the
  // expected rows can only come from the up node.
  up.SetPosition(1, 0, 0);
  camera.SetTarget(&target);
  camera.SetUpNode(&up);
  camera.BuildViewMatrix();
  // up (1, 0, 0): side = up x f = (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
  ExpectView(*camera.GetViewMatrix(), {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -10}});
}

// Mode and pointer are separate state: a null target only switches the mode. Code that needs to
// know whether the camera is aiming must ask for the mode, not test the pointer.
TEST(GrpCamera, SetTargetNullReturnsToFreeModeAndKeepsThePointer)
{
  GRPCAMERA camera;
  GRPNODE target;
  camera.SetTarget(&target);
  EXPECT_EQ(camera.GetTargetMode(), GRPCAMERA_TARGETMODE_TARGET);
  camera.SetTarget(nullptr);
  EXPECT_EQ(camera.GetTargetMode(), GRPCAMERA_TARGETMODE_FREE);
  EXPECT_EQ(camera.GetTarget(), &target);
}

TEST(GrpCamera, TargetAndUpNodeThatGoAwayLeaveTheCamera)
{
  // Which node dies: 0 the target, 1 the up node, 2 the camera first.
  for (int dying = 0; dying < 3; dying++)
  {
    // Allocated by hand so that each round can choose its own order of deletion.
    GRPCAMERA* camera = new GRPCAMERA();
    GRPNODE* former = new GRPNODE();
    GRPNODE* target = new GRPNODE();
    GRPNODE* up = new GRPNODE();
    camera->SetTarget(former);
    camera->SetTarget(target);
    camera->SetUpNode(up);
    delete former; // no longer the target: nothing changes
    EXPECT_EQ(camera->GetTarget(), target);
    if (dying == 2)
    {
      // The nodes outlive the camera here, so their deletion must not reach back into it.
      delete camera;
      delete target;
      delete up;
      continue;
    }
    delete (dying == 0 ? target : up);
    EXPECT_EQ(camera->GetTarget(), dying == 0 ? nullptr : target) << dying;
    EXPECT_EQ(camera->GetUpNode(), dying == 1 ? nullptr : up) << dying;
    EXPECT_EQ(camera->GetTargetMode(), dying == 0 ? GRPCAMERA_TARGETMODE_FREE : GRPCAMERA_TARGETMODE_TARGET);
    // Updating after the deletion makes the camera work with what is left; a pointer kept to the
    // dead node would be followed here.
    camera->UpdateView();
    delete camera;
    delete (dying == 0 ? up : target);
  }
}

TEST(GrpCamera, OrbitKeepsTheDistanceToTheTarget)
{
  const float pi = 3.14159265f;
  struct CASE
  {
    float a, b;
    float expected[3];
  };
  // At distance 10 the expected place is 10 * (sin b cos a, sin b sin a, cos b): a is the turn
  // about z and b the angle from +z. For pi/4 and pi/3, x = y = 8.660 * 0.7071 = 6.1237 and z = 5.
  const CASE cases[] = {
    {0.0f, pi / 2, {10, 0, 0}},
    {pi, pi / 2, {-10, 0, 0}},
    {pi / 4, pi / 3, {6.1237244f, 6.1237244f, 5.0f}},
    {0.0f, 0.0f, {0, 0, 10}},
  };
  for (const CASE& c : cases)
  {
    GRPCAMERA camera;
    GRPNODE target;
    camera.SetPosition(0, 0, 10);
    camera.SetTarget(&target);
    // The return value is false even though the camera has moved, so it does not signal failure.
    EXPECT_FALSE(camera.Orbit(c.a, c.b));
    const GRPVECTOR* p = camera.GetPosition();
    EXPECT_NEAR(p->x, c.expected[0], 1e-4f);
    EXPECT_NEAR(p->y, c.expected[1], 1e-4f);
    EXPECT_NEAR(p->z, c.expected[2], 1e-4f);
  }
  // After an orbit to +x the camera looks back at the target.
  GRPCAMERA camera;
  GRPNODE target;
  // A target away from the origin shows that the orbit is centred on the target: the camera goes
  // from (1, 1, 11) to (11, 1, 1), still 10 away.
  target.SetPosition(1, 1, 1);
  camera.SetPosition(1, 1, 11);
  camera.SetTarget(&target);
  camera.Orbit(0.0f, pi / 2);
  camera.BuildViewMatrix();
  ExpectView(*camera.GetViewMatrix(), {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {1, -1, -11}});
}

TEST(GrpCamera, FocalLengthToFieldOfView)
{
  struct CASE
  {
    double focal, degrees, tolerance;
  };
  // The middle row expects 102.419163 + 1.595374 = 104.014537 degrees to within 1e-6, so it pins
  // the formula far more tightly than the row for 50.0, which allows 0.2.
  const CASE cases[] = {
    {35.0, 54.46, 0.01},
    {14.30451, 204.838326 / 2 + 1.595374, 1e-6},
    {50.0, 39.6, 0.2},
  };
  for (const CASE& c : cases)
    EXPECT_NEAR(GRPCAMERA::FocalLengthToFieldOfView(c.focal), c.degrees, c.tolerance) << c.focal;

  GRPCAMERA camera;
  camera.SetFocalLength(35.0f, true);
  camera.BuildViewMatrixFromFocalLength();
  EXPECT_NEAR(camera.GetFieldOfView(), 54.46f, 0.01f);
}

TEST(GrpCamera, AnimatedChannels)
{
  GRPCAMERA camera;
  // Channel 14 sets the field of view, while 15 and 16 are refused with false. Channel 1 with 3 as
  // the next argument sets the y position.
  EXPECT_TRUE(camera.SetAnimatedValue(nullptr, 14, 0, 70.0, 0.0));
  EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 70.0f);
  EXPECT_FALSE(camera.SetAnimatedValue(nullptr, 15, 0, 1.0, 0.0));
  EXPECT_FALSE(camera.SetAnimatedValue(nullptr, 16, 0, 1.0, 0.0));
  EXPECT_TRUE(camera.SetAnimatedValue(nullptr, 1, 3, 4.0, 0.0));
  EXPECT_FLOAT_EQ(camera.GetPosition()->y, 4.0f);
}

TEST(GrpCamera, RenderTextureOfZeroSizeIsRefused)
{
  GRPCAMERA camera;
  EXPECT_FALSE(camera.CreateDepthRenderTexture(0, 512));
  EXPECT_FALSE(camera.CreateColorRenderTexture(512, 0));
  // Either side being zero is enough for refusal, and a refused call leaves no render target or
  // depth texture behind.
  EXPECT_EQ(camera.GetRenderTarget(), nullptr);
  EXPECT_EQ(camera.GetDepthTexture(), nullptr);
}

namespace
{
struct FRUSTUMPOINT
{
  float p[3];
  int expected;
};

// The built camera's frustum (60 degrees, square, near 1, far 100) against
// the points.
void ExpectFrustumPoints(GRPCAMERA& camera, std::initializer_list<FRUSTUMPOINT> points, GRPFRUSTUM& frustum)
{
  // The frustum belongs to the caller, who can read its derived sizes after the points are tested.
  frustum.SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
  frustum.Build(camera.GetEye(), camera.GetLookPoint(), camera.GetWorldUp());
  for (const FRUSTUMPOINT& c : points)
    EXPECT_EQ(frustum.TestPoint(c.p[0], c.p[1], c.p[2]), c.expected) << c.p[0] << "," << c.p[1] << "," << c.p[2];
}
} // namespace

// A camera or a spot light looking along the world's up axis.
TEST(GrpFrustum, LookingStraightDownSeesOnlyWhatIsBelow)
{
  GRPCAMERA camera;
  GRPLIGHT spot;
  GRPNODE target;
  // A spot light is used through its camera base, so both viewers must pass the same points and
  // give the same matrix.
  for (GRPCAMERA* viewer : {&camera, static_cast<GRPCAMERA*>(&spot)})
  {
    viewer->SetPosition(0, 10, 0);
    viewer->SetTarget(&target);
    viewer->BuildViewMatrix();
    GRPFRUSTUM frustum;
    // At y = 0 the depth is 10 and the half width 10 * tan(30 degrees) = 5.77, so 2 is inside and
    // 50 outside. The point at y = -95 is 105 deep, past the far plane at 100.
    ExpectFrustumPoints(*viewer,
                        {{{0, 0, 0}, GRPFRUSTUM_INSIDE},
                         {{2, 0, 2}, GRPFRUSTUM_INSIDE},
                         {{0, 20, 0}, GRPFRUSTUM_OUTSIDE},
                         {{50, 0, 0}, GRPFRUSTUM_OUTSIDE},
                         {{0, 0, 50}, GRPFRUSTUM_OUTSIDE},
                         {{0, 0, -50}, GRPFRUSTUM_OUTSIDE},
                         {{0, -95, 0}, GRPFRUSTUM_OUTSIDE}},
                        frustum);
    ExpectView(*viewer->GetViewMatrix(), {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, -10}});
  }
}

TEST(GrpFrustum, EyeIsOutsideAndTheViewAxisInside)
{
  GRPCAMERA camera;
  camera.SetPosition(0, 0, 5);
  camera.BuildViewMatrix();
  GRPFRUSTUM frustum;
  ExpectFrustumPoints(camera,
                      {
                        {{0, 0, 5}, GRPFRUSTUM_OUTSIDE},   // the eye, behind the near plane
                        {{0, 0, 0}, GRPFRUSTUM_INSIDE},    // on the axis between near and far
                        {{0, 0, -94}, GRPFRUSTUM_INSIDE},
                        {{0, 0, -96}, GRPFRUSTUM_OUTSIDE}, // beyond the far plane
                        {{0, 0, 10}, GRPFRUSTUM_OUTSIDE},  // behind the camera
                        {{50, 0, 0}, GRPFRUSTUM_OUTSIDE},  // off to the side
                      },
                      frustum);
  // Half the 60 degree angle at near distance 1 gives 1 * tan(30 degrees) = 0.577.
  EXPECT_NEAR(frustum.nearHalfHeight, tanf(30.0f * 3.14159265f / 180.0f), 1e-5f);
}
