#ifndef MOPRA_GAME_GAMEINPUT_H
#define MOPRA_GAME_GAMEINPUT_H

#include "platform/inpbutton.h"

class INPDEVICE;

// Button states as the game reads them: a missing device or button is up.
class GAMEINPUT
{
public:
  static int GetState(INPDEVICE* device, INPBUTTON::ID id);
  // Any state but up: released this frame, pressed or held.
  static bool IsDown(INPDEVICE* device, INPBUTTON::ID id) { return GetState(device, id) != INPBUTTON_STATE_UP; }
};

#endif
