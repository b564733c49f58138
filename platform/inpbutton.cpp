/*
 * Keeps two views of one button: a state that NextState advances poll by poll, and a press flag
 * that callers read or consume. SetPressedAndReleased marks a press that is already over, so
 * IsPressed reports it once and then drops it. The button owns its hold timer, which restarts
 * whenever the press flag changes.
 */
#include "platform/inpbutton.h"

#include "platform/moprafactory.h"
#include "platform/mopratimer.h"

INPBUTTON::INPBUTTON()
{
  holdTimer = MOPRA::FACTORY::GetInstance()->CreateTimer();
}

INPBUTTON::~INPBUTTON()
{
  delete holdTimer;
}

int INPBUTTON::NextState(int state, bool down, bool wentDown)
{
  if (state == INPBUTTON_STATE_ABSENT)
    return state;
  bool wasDown = state == INPBUTTON_STATE_PRESSED || state == INPBUTTON_STATE_HELD;
  if (down)
  {
    // A fresh press seen while pressed reports pressed again, but held stays held: with both flags
    // true, state 2 gives 2 and state 3 gives 3.
    if (wentDown && state != INPBUTTON_STATE_HELD)
      return INPBUTTON_STATE_PRESSED;
    return INPBUTTON_STATE_HELD;
  }
  // Pressed and released again between two polls: seen as a press when the
  // button was up, as the release when it was down.
  if (wentDown && !wasDown)
    return INPBUTTON_STATE_PRESSED;
  return wasDown ? INPBUTTON_STATE_RELEASED : INPBUTTON_STATE_UP;
}

int INPBUTTON::GetState()
{
  read = true;
  return state;
}

uint64_t INPBUTTON::GetHoldTime() const
{
  return holdTimer ? holdTimer->GetElapsedMilliseconds() : 0;
}

void INPBUTTON::RestartTimer()
{
  if (holdTimer)
    holdTimer->Reset();
}

bool INPBUTTON::IsPressed()
{
  read = true;
  bool result = pressed;
  if (pressedAndReleased)
  {
    if (pressed)
      RestartTimer();
    pressed = false;
    pressedAndReleased = false;
  }
  return result;
}

// Ends the press at once, where IsPressed keeps reporting it until the release.
bool INPBUTTON::TakePress()
{
  read = true;
  bool result = pressed;
  if (pressed)
    RestartTimer();
  pressed = false;
  pressedAndReleased = false;
  return result;
}

void INPBUTTON::SetPressed(bool v)
{
  if (v != pressed)
    RestartTimer();
  pressed = v;
  // Setting the flag to false leaves the read mark as it was.
  if (v)
    read = false;
}

bool INPBUTTON::SetPressedAndReleased(bool v)
{
  pressedAndReleased = v;
  return true;
}

bool INPBUTTON::UpdateHoldTimer(bool down)
{
  if (!holdTimer)
    return false;
  if (!down)
    holdTimer->Reset();
  return true;
}

bool INPBUTTON::ResetHoldTimer()
{
  RestartTimer();
  return true;
}
