// The heroine's move and fire targets from the mouse over the ground.
#include <gtest/gtest.h>

#include "entity/mopracamera.h"
#include "entity/mopranode.h"
#include "game/player.h"
#include "tests/game/gamerig.h"

namespace
{
const GRPVECTOR GROUND(0.0f, -1.0f, 0.0f, 0.0f);

// The arena camera of a round: orbiting the target at yaw -60, distance 10.
struct ARENACAMERA
{
  MOPRA::CAMERA camera;
  explicit ARENACAMERA(float pitch)
  {
    camera.SetViewport(640, 480);
    camera.SetMode(MOPRA::CAMERA::ORBIT);
    camera.SetAngles(-60.0f, pitch, 0.0f);
    camera.SetDistance(10.0f);
    camera.SetTarget(3.0f, 0.0f, 2.0f);
    camera.Update();
  }
};
} // namespace

TEST(PlayerTargets, GroundPointUnderTheCursor)
{
  ARENACAMERA arena(-30.0f);
  GRPVECTOR centre = PLAYER::GetGroundPoint(&arena.camera, 320.0f, 240.0f, GROUND);
  EXPECT_NEAR(centre.x, 3.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 0.0f, 1e-3f);
  EXPECT_NEAR(centre.z, 2.0f, 1e-3f);
  // Looking almost level, the top and bottom rows of the screen: one ray
  // above the horizon gives the origin, the other falls to the ground.
  ARENACAMERA level(-5.0f);
  GRPVECTOR top = PLAYER::GetGroundPoint(&level.camera, 320.0f, 479.0f, GROUND);
  GRPVECTOR bottom = PLAYER::GetGroundPoint(&level.camera, 320.0f, 0.0f, GROUND);
  bool topMissed = top.x == 0.0f && top.z == 0.0f;
  bool bottomMissed = bottom.x == 0.0f && bottom.z == 0.0f;
  EXPECT_NE(topMissed, bottomMissed);
  EXPECT_FLOAT_EQ(PLAYER::GetGroundPoint(nullptr, 1.0f, 1.0f, GROUND).x, 0.0f);
}

TEST(PlayerTargets, ButtonsSetTheTargets)
{
  ARENACAMERA arena(-30.0f);
  MOPRA::NODE node;
  node.SetPosition(-4.0f, 0.0f, 6.0f);
  node.UpdateLocalMatrix();
  node.UpdateWorldMatrix();
  TESTDEVICE mouse;
  mouse.SetCursor(320.0f, 240.0f);
  PLAYER player;
  player.node = &node;

  mouse.Set(INPBUTTON::MOUSE_RIGHT_BUTTON, INPBUTTON_STATE_HELD);
  mouse.Set(INPBUTTON::MOUSE_LEFT_BUTTON, INPBUTTON_STATE_HELD);
  player.UpdateTargets(&arena.camera, &mouse, GROUND);
  EXPECT_NEAR(player.moveTarget.x, 3.0f, 1e-3f);
  EXPECT_NEAR(player.fireTarget.z, 2.0f, 1e-3f);
  EXPECT_TRUE(player.firing);

  // Released: she stops where she is and stops firing.
  mouse.Set(INPBUTTON::MOUSE_RIGHT_BUTTON, INPBUTTON_STATE_RELEASED);
  mouse.Set(INPBUTTON::MOUSE_LEFT_BUTTON, INPBUTTON_STATE_UP);
  player.UpdateTargets(&arena.camera, &mouse, GROUND);
  EXPECT_FLOAT_EQ(player.moveTarget.x, -4.0f);
  EXPECT_FLOAT_EQ(player.moveTarget.z, 6.0f);
  EXPECT_FALSE(player.firing);

  // Held, but less than one round left.
  player.ammo = 0.5f;
  mouse.Set(INPBUTTON::MOUSE_LEFT_BUTTON, INPBUTTON_STATE_HELD);
  player.UpdateTargets(&arena.camera, &mouse, GROUND);
  EXPECT_FALSE(player.firing);
}
