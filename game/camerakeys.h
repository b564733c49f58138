#ifndef MOPRA_GAME_CAMERAKEYS_H
#define MOPRA_GAME_CAMERAKEYS_H

class INPDEVICE;

namespace MOPRA
{
class CAMERA;
}

// Steering of the arena camera while ALT LEFT is held: W/S/Q/E closer and
// farther, A/D round, the mouse turns it. It never looks up or level.
class CAMERAKEYS
{
public:
  static constexpr float MIN_DISTANCE = 0.2f;
  static constexpr float MAX_DISTANCE = 40.0f;
  static constexpr float MAX_PITCH = -0.7f;

  // Alt went down: the pointer's offset so far is not motion; it is taken
  // and dropped, so that motion counts from here.
  static void Start(INPDEVICE* mouse);
  static void Apply(MOPRA::CAMERA* camera, INPDEVICE* keyboard, INPDEVICE* mouse, float frameMs);
};

#endif
