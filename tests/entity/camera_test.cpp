/*
 * Checks the camera against matrices and positions worked out independently with GLM, then its
 * movement, turning, picking rays, frustum and input handling, the last through a fake device. The
 * usual path is that setters store values, Update turns them into matrices and direction vectors
 * and leaves IsViewChanged false, and getters are read back. The order matters, since some checks
 * look at what has or has not changed before Update runs. ContainsBox takes no camera argument, so
 * its test has to make a camera current first and clear it afterwards.
 */
#include <cmath>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopranode.h"
#include "platform/inpbutton.h"
#include "platform/inpdevice.h"

namespace
{
// Both sides are compared as flat arrays in GLM's column-major order, so elements 12 to 14 are the
// translation. The tolerance is an absolute 1e-4, whatever the size of the element.
void ExpectMatrix(const GRPMATRIX& actual, const glm::mat4& expected, const char* what)
{
  const float* e = glm::value_ptr(expected);
  for (int i = 0; i < 16; i++)
    EXPECT_NEAR(actual.m[i], e[i], 1e-4f) << what << " element " << i;
}

// The reference for the camera's front vector, from angles in degrees. Yaw turns in the xz plane
// starting at +x, and positive pitch looks up: yaw -90 with pitch 0 gives (0, 0, -1), the default
// view.
glm::vec3 Direction(float yaw, float pitch)
{
  const float y = glm::radians(yaw);
  const float p = glm::radians(pitch);
  return glm::normalize(glm::vec3(std::cos(y) * std::cos(p), std::sin(p), std::sin(y) * std::cos(p)));
}

// A camera with a 640 x 480 viewport, updated.
struct VIEWED
{
  MOPRA::CAMERA camera;
  // Update is left to the caller, so position, target and distance can still be set before the
  // matrices are built.
  VIEWED(int32_t mode, float yaw, float pitch)
  {
    camera.SetViewport(640, 480);
    camera.SetMode(mode);
    camera.SetAngles(yaw, pitch, 0);
  }
};
} // namespace

TEST(Camera, DefaultLooksDownMinusZFromSix)
{
  MOPRA::CAMERA camera;
  camera.SetViewport(640, 480);
  camera.Update();
  ExpectMatrix(camera.GetViewMatrix(), glm::lookAt(glm::vec3(0, 0, 6), glm::vec3(0, 0, 5), glm::vec3(0, 1, 0)),
               "view");
  ExpectMatrix(camera.GetProjectionMatrix(), glm::perspective(glm::radians(45.0f), 640.0f / 480.0f, 0.1f, 10000.0f),
               "projection");
  EXPECT_NEAR(camera.GetFront().z, -1.0f, 1e-6f);
  EXPECT_NEAR(camera.GetRight().x, 1.0f, 1e-6f);
  EXPECT_FALSE(camera.IsViewChanged());
  // Element 14 is the z translation. The node has to carry the camera's placement, +6, and not the
  // view matrix, which holds -6 there.
  EXPECT_FLOAT_EQ(camera.GetNode()->GetWorldMatrix().m[14], 6.0f);
}

// Free mode (3) looks from its position along the direction; orbit mode (4) derives the eye from
// the target. For {4, -90, 0} the direction is (0, 0, -1), so the eye is (4, -1, 2) + (0, 0, 10) =
// (4, -1, 12).
TEST(Camera, FreeAndOrbitViewsAgainstLookAt)
{
  struct CASE
  {
    int32_t mode;
    float yaw, pitch;
  } cases[] = {{3, -90, 0}, {3, 30, 20}, {3, 200, -60}, {4, -90, 0}, {4, 45, -30}, {4, 120, 80}};
  for (const CASE& c : cases)
  {
    VIEWED v(c.mode, c.yaw, c.pitch);
    // Position, target and distance are set in both modes, so a mode that reads a value belonging
    // to the other one fails the matrix comparison.
    v.camera.SetPosition(1, 2, 3);
    v.camera.SetTarget(4, -1, 2);
    v.camera.SetDistance(10);
    v.camera.Update();
    glm::vec3 d = Direction(c.yaw, c.pitch);
    glm::mat4 expected;
    if (c.mode == 3)
      expected = glm::lookAt(glm::vec3(1, 2, 3), glm::vec3(1, 2, 3) + d, glm::vec3(0, 1, 0));
    else
    {
      glm::vec3 eye = glm::vec3(4, -1, 2) - d * 10.0f;
      expected = glm::lookAt(eye, glm::vec3(4, -1, 2), glm::vec3(0, 1, 0));
      // In orbit mode Update replaces the stored position: x was set to 1 above and must now be
      // the computed eye's.
      EXPECT_NEAR(v.camera.GetPosition().x, eye.x, 1e-4f);
      EXPECT_NEAR(v.camera.GetPosition().z, eye.z, 1e-4f);
    }
    ExpectMatrix(v.camera.GetViewMatrix(), expected, c.mode == 3 ? "free" : "orbit");
  }
}

TEST(Camera, ProjectionFollowsTheViewportOnlyWhenMarked)
{
  MOPRA::CAMERA camera;
  camera.SetViewport(800, 400);
  camera.Update();
  EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
  camera.SetViewport(400, 400);
  camera.Update();
  EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f) << "the viewport alone does not rebuild";
  // Changing the zoom marks the projection, and the rebuild then picks up the viewport stored
  // earlier: 400 / 400 = 1.
  camera.SetZoom(30);
  camera.Update();
  EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
  ExpectMatrix(camera.GetProjectionMatrix(), glm::perspective(glm::radians(30.0f), 1.0f, 0.1f, 10000.0f), "zoom");
  // A minimised window keeps the last aspect.
  camera.SetViewport(0, 0);
  // SetFar forces a rebuild while the viewport is 0 x 0. Taking the aspect from it would be 0 / 0,
  // and the NaN would reach element 0 of the projection.
  camera.SetFar(100);
  camera.Update();
  EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
  EXPECT_TRUE(std::isfinite(camera.GetProjectionMatrix().m[0]));
}

// Expected values are absolute, starting from position (0, 0, 6), zoom 45, distance 5 and yaw -90.
// An amount of 100 moves by 1 unit or turns by 1 degree, so {4, 7, 600} gives distance 5 + 6 = 11.
TEST(Camera, MoveTable)
{
  struct CASE
  {
    int32_t mode, code;
    float amount;
    float x, y, z, zoom, distance, yaw;
    bool changed;
  } cases[] = {
    {3, 0, 100, 0, 0, 5, 45, 5, -90, true},   // forward along front
    {3, 1, 100, 0, 0, 7, 45, 5, -90, true},
    {3, 2, 100, -1, 0, 6, 45, 5, -90, true},  // left
    {3, 3, 100, 1, 0, 6, 45, 5, -90, true},
    {3, 4, 100, 0, 0, 6, 45, 5, -90, true},   // up x right is (0, 0, -1) here
    {3, 6, 100, 0, 0, 6, 44.5f, 5, -90, true},
    {3, 7, 100, 0, 0, 6, 45, 5, -90, true},   // stops at 45
    {2, 0, 100, 0, 0, 5, 45, 5, -90, true},
    {4, 0, 100, 0, 0, 6, 45, 4, -90, true},   // orbit: closer
    {4, 7, 600, 0, 0, 6, 45, 11, -90, true},
    {4, 3, 100, 0, 0, 6, 45, 5, -89, true},
    {4, 6, 600, 0, 0, 6, 45, -1, -90, true},  // the distance is not limited
    {1, 0, 100, 0, 0, 6, 45, 5, -90, false},  // fixed: nothing
    {3, 9, 100, 0, 0, 6, 45, 5, -90, true},   // unknown code
  };
  for (const CASE& c : cases)
  {
    MOPRA::CAMERA camera;
    camera.SetViewport(640, 480);
    camera.SetMode(3);
    camera.Update();
    // The tested mode is set only after an Update in free mode, so every row starts from the same
    // direction vectors. No Update follows Move, which is why the orbit rows still show the old
    // position at z = 6.
    camera.SetMode(c.mode);
    camera.Move(c.code, c.amount);
    const GRPVECTOR& p = camera.GetPosition();
    const std::string what = "mode " + std::to_string(c.mode) + " code " + std::to_string(c.code);
    EXPECT_NEAR(p.x, c.x, 1e-5f) << what;
    EXPECT_NEAR(p.y, c.y, 1e-5f) << what;
    // The row for code 4 lists z = 6, but its up vector points along -z, so 1 is taken off here
    // and 5 is expected.
    EXPECT_NEAR(p.z, c.z + (c.code == 4 && c.mode == 3 ? -1.0f : 0.0f), 1e-5f) << what;
    EXPECT_FLOAT_EQ(camera.GetZoom(), c.zoom) << what;
    EXPECT_FLOAT_EQ(camera.GetDistance(), c.distance) << what;
    EXPECT_FLOAT_EQ(camera.GetAngles().x, c.yaw) << what;
    // The fixed row expects false, so switching the mode must not mark the view by itself. The
    // unknown code expects true although nothing moved.
    EXPECT_EQ(camera.IsViewChanged(), c.changed) << what;
  }
  MOPRA::CAMERA camera;
  // The zoom step does not scale with the amount: one call with 100 took off 0.5 in the table, yet
  // 100 calls with 1 must reach the bottom. At 0.5 a call that is 50, more than the 45 available,
  // so this also checks the stop at 0.
  for (int i = 0; i < 100; i++)
    camera.Move(6, 1);
  EXPECT_FLOAT_EQ(camera.GetZoom(), 0.0f);
}

// Turn adds a tenth of a degree per unit: dx 10 takes yaw from -90 to -89, dy 20 takes pitch to 2.
// It limits the pitch as it changes it, so 89 + 10 ends at 89.9. With dy 0 a pitch of 120 stays
// until Update limits it.
TEST(Camera, TurnAndClampTable)
{
  struct CASE
  {
    float pitch;
    int32_t dx, dy, dz;
    float yaw, turned, updated;
  } cases[] = {
    {0, 10, 20, 0, -89, 2, 2},
    {0, 0, 0, 5, -90, 0, 0},
    {89, 0, 100, 0, -90, 89.9f, 89.9f},
    {-89, 0, -100, 0, -90, -89.9f, -89.9f},
    {120, 0, 0, 0, -90, 120, 89.9f}, // set values wait for the update
  };
  for (const CASE& c : cases)
  {
    MOPRA::CAMERA camera;
    camera.SetViewport(10, 10);
    camera.Update();
    camera.SetAngles(-90, c.pitch, 0);
    EXPECT_TRUE(camera.IsViewChanged());
    camera.Turn(c.dx, c.dy, c.dz);
    EXPECT_NEAR(camera.GetAngles().x, c.yaw, 1e-5f);
    EXPECT_NEAR(camera.GetAngles().y, c.turned, 1e-4f);
    camera.Update();
    EXPECT_NEAR(camera.GetAngles().y, c.updated, 1e-4f);
  }
  MOPRA::CAMERA still;
  still.Update();
  // A turn by nothing must not mark the view, while a dz alone must, even though yaw and pitch
  // stay as they were.
  still.Turn(0, 0, 0);
  EXPECT_FALSE(still.IsViewChanged());
  still.Turn(0, 0, 5);
  EXPECT_TRUE(still.IsViewChanged());
}

// A round trip: the origin is projected to a pixel, and the ray built from that pixel must lead
// back through the origin.
TEST(Camera, RayThroughTheOriginsPixelPassesTheOrigin)
{
  struct CASE
  {
    int32_t mode;
    float yaw, pitch;
  } cases[] = {{4, -90, 0}, {4, -60, -35}, {4, 10, 45}, {3, -90, 0}};
  for (const CASE& c : cases)
  {
    VIEWED v(c.mode, c.yaw, c.pitch);
    v.camera.SetDistance(12);
    v.camera.Update();
    // Where the origin is drawn, y from the bottom.
    GRPVECTOR clip = (v.camera.GetProjectionMatrix() * v.camera.GetViewMatrix()).Transform(0, 0, 0, 1);
    // Clip space runs from -1 to 1 after the division by w. In the free row the origin lies on the
    // view axis, so px = (0 + 0.5) x 640 = 320.
    float px = (clip.x / clip.w * 0.5f + 0.5f) * 640.0f;
    float py = (clip.y / clip.w * 0.5f + 0.5f) * 480.0f;
    GRPRAY ray;
    v.camera.GetRay(ray, px, py);
    glm::vec3 o(ray.origin.x, ray.origin.y, ray.origin.z);
    glm::vec3 d(ray.direction.x, ray.direction.y, ray.direction.z);
    // Distance along the ray to the point nearest the origin. This needs a direction of unit
    // length; what remains of o + d * along is the miss distance.
    float along = glm::dot(-o, d);
    EXPECT_LT(glm::length(o + d * along), 1e-3f) << "mode " << c.mode << " yaw " << c.yaw;
    EXPECT_GT(ray.length, 9000.0f);
  }
}

// The ray goes in with origin y = 2 and direction y = 0, so the expected 0 and -1 show that GetRay
// overwrites the caller's values even when there is no viewport to compute from.
TEST(Camera, RayWithoutViewportKeepsItsDefaults)
{
  MOPRA::CAMERA camera;
  camera.Update();
  GRPRAY ray(1, 2, 3, 1, 0, 0);
  camera.GetRay(ray, 10, 10);
  EXPECT_FLOAT_EQ(ray.origin.y, 0.0f);
  EXPECT_FLOAT_EQ(ray.direction.y, -1.0f);
}

TEST(Camera, FrustumPlanesAndFraming)
{
  MOPRA::CAMERA camera;
  camera.SetViewport(640, 480);
  camera.Update();
  MOPRA::FRUSTUM* frustum = camera.GetFrustum();
  EXPECT_TRUE(frustum->ContainsPoint(GRPVECTOR(0, 0, 0)));
  EXPECT_FALSE(frustum->ContainsPoint(GRPVECTOR(0, 0, 7)));
  EXPECT_FALSE(frustum->ContainsPoint(GRPVECTOR(100, 0, 0)));
  // With the eye at z = 6 and far at 10000, this point lies 10001 ahead, one unit past the far
  // plane.
  EXPECT_FALSE(frustum->ContainsPoint(GRPVECTOR(0, 0, 6 - 10001.0f)));
  // Addresses are compared, not values: an index outside the planes, above or below, has to return
  // plane 5 itself.
  EXPECT_EQ(&frustum->GetPlane(5), &frustum->GetPlane(7));
  EXPECT_EQ(&frustum->GetPlane(-1), &frustum->GetPlane(5));
  EXPECT_NEAR(frustum->GetPlane(5).normal.z, -1.0f, 1e-6f);
  EXPECT_NE(frustum->ToString().find("\nnear    : ("), std::string::npos);

  MOPRA::ENTITY part;
  part.SetMesh(MOPRA::MESH::CreateBox(false));
  camera.FrameEntity(&part);
  // The box is 2 high, so it fills a 45 degree view from 1 / tan(22.5 degrees), about 2.414 away.
  EXPECT_NEAR(camera.GetPosition().z, 2.0f / (2.0f * std::tan(45.0f * 0.017453333f / 2.0f)), 1e-4f);
  MOPRA::MESH::DeleteAll();
}

namespace
{
// A device with the controller's keys (or one mouse button) whose states
// the test sets, and a fixed cursor motion.
class TESTDEVICE : public INPDEVICE
{
public:
  explicit TESTDEVICE(bool keys)
  {
    if (!keys)
    {
      AddButton(1, INPBUTTON::MOUSE_LEFT_BUTTON);
      return;
    }
    for (INPBUTTON::ID id : {INPBUTTON::SPACE, INPBUTTON::KEY_W, INPBUTTON::KEY_S, INPBUTTON::KEY_A,
                             INPBUTTON::KEY_D, INPBUTTON::KEY_Q, INPBUTTON::KEY_E, INPBUTTON::SHIFT_LEFT})
      AddButton((uint16_t)id, id);
  }
  // The buttons added in the constructor are freed here, so a pointer to one must not outlive the
  // device.
  ~TESTDEVICE() override { buttons.DeleteContents(); }
  bool SetScreen(GRPSCREENAREA*) override { return true; }
  KVECTOR<INPBUTTON*>* GetButtons() override { return &buttons; }
  bool GetCursorMotion(int* dx, int* dy) override
  {
    *dx = 10;
    *dy = -20;
    return true;
  }
  // The button is used without a check, so the id has to be one that the constructor added.
  void Hold(INPBUTTON::ID id) { GetButton(id)->SetState(INPBUTTON_STATE_HELD); }
  KVECTOR<INPBUTTON*> buttons;
};
} // namespace

// The last five columns are differences from the state before the call, with distance 5, yaw -90
// and zoom 45 as the starting values. The same key acts differently by mode: W moves a free camera
// forward but brings an orbiting one closer.
TEST(Camera, HandleInputKeysByMode)
{
  struct CASE
  {
    int mode;
    INPBUTTON::ID key;
    bool shift;
    float dx, dz, dDistance, dYaw, dZoom;
  } cases[] = {
    // free camera looks along -z; s = 100 x 0.01 = 1 (5 with shift)
    {3, INPBUTTON::KEY_W, false, 0, -1, 0, 0, 0},
    {3, INPBUTTON::KEY_S, true, 0, 5, 0, 0, 0},
    {3, INPBUTTON::KEY_D, false, 1, 0, 0, 0, 0},
    {3, INPBUTTON::KEY_Q, false, 0, 0, 0, 0, -0.5f},
    {3, INPBUTTON::KEY_E, false, 0, 0, 0, 0, 0}, // already at 45
    {3, INPBUTTON::SPACE, false, 0, 0, 0, 0, 0},
    {4, INPBUTTON::KEY_W, false, 0, 0, -1, 0, 0},
    {4, INPBUTTON::KEY_E, true, 0, 0, 5, 0, 0},
    {4, INPBUTTON::KEY_A, false, 0, 0, 0, -1, 0},
    {2, INPBUTTON::KEY_A, false, -1, 0, 0, 0, 0},
    {2, INPBUTTON::KEY_Q, false, 0, 1, 0, 0, 0},
    {1, INPBUTTON::KEY_W, false, 0, 0, 0, 0, 0},
  };
  for (const CASE& c : cases)
  {
    MOPRA::CAMERA camera;
    camera.SetMode(c.mode);
    camera.Update();
    TESTDEVICE keys(true);
    keys.Hold(c.key);
    if (c.shift)
      keys.Hold(INPBUTTON::SHIFT_LEFT);
    // Taken as a copy, so the movement below cannot change the value it is compared with.
    const GRPVECTOR before = camera.GetPosition();
    camera.HandleInput(&keys, nullptr, 100);
    EXPECT_NEAR(camera.GetPosition().x - before.x, c.dx, 1e-5f) << c.mode << " " << c.key;
    EXPECT_NEAR(camera.GetPosition().z - before.z, c.dz, 1e-5f) << c.mode << " " << c.key;
    EXPECT_NEAR(camera.GetDistance() - 5.0f, c.dDistance, 1e-5f) << c.mode << " " << c.key;
    EXPECT_NEAR(camera.GetAngles().x + 90.0f, c.dYaw, 1e-5f) << c.mode << " " << c.key;
    EXPECT_NEAR(camera.GetZoom() - 45.0f, c.dZoom, 1e-5f) << c.mode << " " << c.key;
  }
  // Space in the pan mode puts the camera over the origin; keys the
  // keyboard lacks are up.
  MOPRA::CAMERA pan;
  pan.SetMode(MOPRA::CAMERA::PAN);
  TESTDEVICE keys(true);
  keys.Hold(INPBUTTON::SPACE);
  pan.HandleInput(&keys, nullptr, 1);
  EXPECT_FLOAT_EQ(pan.GetPosition().y, 20.0f);
  MOPRA::CAMERA still;
  TESTDEVICE mouseOnly(false);
  // This device has no keys at all, so every key lookup misses and the camera must stay at its
  // default place.
  still.HandleInput(&mouseOnly, nullptr, 100);
  EXPECT_FLOAT_EQ(still.GetPosition().z, 6.0f);
}

// The device reports the same motion (10, -20) in both calls, so the held button alone makes the
// difference: yaw -90 + 1, pitch 0 - 2.
TEST(Camera, HandleInputMouseTurnsOnlyWhileHeld)
{
  MOPRA::CAMERA camera;
  TESTDEVICE mouse(false);
  camera.HandleInput(nullptr, &mouse, 1);
  EXPECT_FLOAT_EQ(camera.GetAngles().x, -90.0f);
  mouse.Hold(INPBUTTON::MOUSE_LEFT_BUTTON);
  camera.HandleInput(nullptr, &mouse, 1);
  EXPECT_NEAR(camera.GetAngles().x, -89.0f, 1e-5f);
  EXPECT_NEAR(camera.GetAngles().y, -2.0f, 1e-5f);
}

// The far plane lies at 6 - 100 = -94, so the box placed there spans z -95 to -93 and counts as
// inside although only half of it is. At x = 30, scale 40 stretches the box to x -10 to 70, across
// the view.
TEST(Frustum, ContainsBoxTable)
{
  MOPRA::CAMERA camera;
  MOPRA::CAMERA::SetCurrent(&camera);
  camera.SetViewport(100, 100);
  camera.SetFar(100);
  camera.Update();
  const float box[6] = {-1, 1, -1, 1, -1, 1};
  struct CASE
  {
    float x, y, z, scale;
    bool inside;
  } cases[] = {
    {0, 0, 0, 1, true},     // in front of the eye at z = 6
    {0, 0, 10, 1, false},   // behind the eye
    {0, 0, -200, 1, false}, // past the far plane
    {0, 0, -94, 1, true},   // straddles the far plane (z = -94)
    {30, 0, 0, 1, false},   // far to the right
    {30, 0, 0, 40, true},   // the same place, scaled until it reaches in
  };
  for (const CASE& c : cases)
  {
    GRPMATRIX placement(1);
    placement.m[0] = placement.m[5] = placement.m[10] = c.scale;
    placement.m[12] = c.x;
    placement.m[13] = c.y;
    placement.m[14] = c.z;
    EXPECT_EQ(MOPRA::FRUSTUM::ContainsBox(box, placement), c.inside) << c.x << " " << c.z << " " << c.scale;
  }
  // The camera is a local object; without this the current camera would point to a destroyed one
  // once the test ends.
  MOPRA::CAMERA::SetCurrent(nullptr);
}
