/*
 * Checks how CAMERAKEYS::Apply changes an orbiting camera from key states, mouse motion and frame
 * time. Each test puts a camera in a known orbit, feeds it a scripted device and reads back
 * distance and angles. The device not under test is passed as null.
 */
#include <gtest/gtest.h>

#include "entity/mopracamera.h"
#include "game/camerakeys.h"
#include "tests/game/gamerig.h"

namespace
{
void Orbit(MOPRA::CAMERA& camera)
{
  camera.SetMode(MOPRA::CAMERA::ORBIT);
  camera.SetAngles(-60.0f, -30.0f, 0.0f);
  camera.SetDistance(10.0f);
}
} // namespace

// Orbit moves scale the frame time by 0.01; the distance stays in [0.2, 40].
TEST(CameraKeys, KeysMoveTheOrbitWithinItsLimits)
{
  struct ROW
  {
    INPBUTTON::ID key;
    int state;
    float frameMs;
    float distance;
    float yaw;
  };
  // Pressed, held and released all move the camera; only up does not. 100 ms gives 1 unit or 1
  // degree, while 5000 ms would take 10 to -40 or 60, so the limits show.
  const ROW rows[] = {
      {INPBUTTON::KEY_W, INPBUTTON_STATE_HELD, 100.0f, 9.0f, -60.0f},
      {INPBUTTON::KEY_Q, INPBUTTON_STATE_PRESSED, 100.0f, 9.0f, -60.0f},
      {INPBUTTON::KEY_S, INPBUTTON_STATE_RELEASED, 100.0f, 11.0f, -60.0f},
      {INPBUTTON::KEY_E, INPBUTTON_STATE_HELD, 100.0f, 11.0f, -60.0f},
      {INPBUTTON::KEY_A, INPBUTTON_STATE_HELD, 100.0f, 10.0f, -61.0f},
      {INPBUTTON::KEY_D, INPBUTTON_STATE_HELD, 100.0f, 10.0f, -59.0f},
      {INPBUTTON::KEY_W, INPBUTTON_STATE_UP, 100.0f, 10.0f, -60.0f},
      {INPBUTTON::KEY_W, INPBUTTON_STATE_HELD, 5000.0f, 0.2f, -60.0f},
      {INPBUTTON::KEY_S, INPBUTTON_STATE_HELD, 5000.0f, 40.0f, -60.0f},
  };
  for (const ROW& row : rows)
  {
    // A new camera for each row, since moves add up and the expected values count from 10 and -60.
    MOPRA::CAMERA camera;
    Orbit(camera);
    TESTDEVICE keyboard;
    keyboard.Set(row.key, row.state);
    CAMERAKEYS::Apply(&camera, &keyboard, nullptr, row.frameMs);
    EXPECT_FLOAT_EQ(camera.GetDistance(), row.distance) << row.key << " " << row.frameMs;
    EXPECT_FLOAT_EQ(camera.GetAngles().x, row.yaw) << row.key;
  }
}

TEST(CameraKeys, NeverLooksUpOrLevel)
{
  MOPRA::CAMERA camera;
  Orbit(camera);
  camera.SetAngles(10.0f, 20.0f, 0.0f);
  TESTDEVICE mouse;
  CAMERAKEYS::Apply(&camera, nullptr, &mouse, 16.0f);
  // A pitch of 20 is pulled down to -0.7 even with the mouse still; -45 is already below that and
  // stays.
  EXPECT_FLOAT_EQ(camera.GetAngles().y, -0.7f);
  EXPECT_FLOAT_EQ(camera.GetAngles().x, 10.0f);
  camera.SetAngles(10.0f, -45.0f, 0.0f);
  CAMERAKEYS::Apply(&camera, nullptr, &mouse, 16.0f);
  EXPECT_FLOAT_EQ(camera.GetAngles().y, -45.0f);
}

TEST(CameraKeys, MouseMotionTurnsTheCamera)
{
  MOPRA::CAMERA camera;
  Orbit(camera);
  TESTDEVICE mouse;
  mouse.motionX = 20;
  CAMERAKEYS::Apply(&camera, nullptr, &mouse, 16.0f);
  EXPECT_GT(camera.GetAngles().x, -60.0f);
  // Without a camera the call just has to return.
  CAMERAKEYS::Apply(nullptr, nullptr, &mouse, 16.0f);
}
