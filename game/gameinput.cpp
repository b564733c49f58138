/*
 * Turns a null device or an absent button into up and passes other states through.
 */
#include "game/gameinput.h"

#include "platform/inpdevice.h"

int GAMEINPUT::GetState(INPDEVICE* device, INPBUTTON::ID id)
{
  if (!device)
    return INPBUTTON_STATE_UP;
  int state = device->GetButtonState(id);
  return state == INPBUTTON_STATE_ABSENT ? INPBUTTON_STATE_UP : state;
}
