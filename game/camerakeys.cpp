/*
 * Steers a camera from held keys and cursor motion. Apply moves first, limits the distance, then
 * turns and limits the pitch, so both limits hold whatever the input was.
 */
#include "game/camerakeys.h"

#include "entity/mopracamera.h"
#include "game/gameinput.h"
#include "platform/inpdevice.h"

void CAMERAKEYS::Start(INPDEVICE* mouse)
{
  int dx = 0;
  int dy = 0;
  if (mouse)
    mouse->GetCursorMotion(&dx, &dy);
}

void CAMERAKEYS::Apply(MOPRA::CAMERA* camera, INPDEVICE* keyboard, INPDEVICE* mouse, float frameMs)
{
  if (!camera)
    return;
  static const struct
  {
    INPBUTTON::ID key;
    int direction;
  } keys[] = {{INPBUTTON::KEY_W, 0}, {INPBUTTON::KEY_S, 1}, {INPBUTTON::KEY_A, 2},
              {INPBUTTON::KEY_D, 3}, {INPBUTTON::KEY_Q, 6}, {INPBUTTON::KEY_E, 7}};
  for (const auto& k : keys)
    if (GAMEINPUT::IsDown(keyboard, k.key))
      camera->Move(k.direction, frameMs);
  // Checked once after all the keys, so several held together share one limit: 0.05 becomes 0.2,
  // 45 becomes 40.
  if (camera->GetDistance() < MIN_DISTANCE)
    camera->SetDistance(MIN_DISTANCE);
  if (camera->GetDistance() > MAX_DISTANCE)
    camera->SetDistance(MAX_DISTANCE);
  // The offset from the window centre; the mouse puts the cursor back.
  int dx = 0;
  int dy = 0;
  if (mouse)
    mouse->GetCursorMotion(&dx, &dy);
  camera->Turn(dx, dy, 0);
  GRPVECTOR angles = camera->GetAngles();
  // Only the upper side is limited here: -0.5 becomes -0.7, while -1.2 stays.
  if (angles.y > MAX_PITCH)
    angles.y = MAX_PITCH;
  camera->SetAngles(angles.x, angles.y, angles.z);
}
