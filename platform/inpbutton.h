#ifndef MOPRA_PLATFORM_INPBUTTON_H
#define MOPRA_PLATFORM_INPBUTTON_H

#include <cstdint>

#include "foundation/grpstring.h"

namespace MOPRA { class TIMER; }

// Button states.
const int INPBUTTON_STATE_UP = 0;       // not down
const int INPBUTTON_STATE_RELEASED = 1; // came up since the previous poll
const int INPBUTTON_STATE_PRESSED = 2;  // went down since the previous poll
const int INPBUTTON_STATE_HELD = 3;     // kept down
const int INPBUTTON_STATE_ABSENT = 4;   // the device has no such button

// One logical button of an input device, bound to one platform key code.
// Its state moves one step per poll of its device (NextState).
class INPBUTTON
{
public:
  // The logical buttons; every id has a name in the input manager.
  enum ID : int32_t
  {
    NONE = 0, VOLUME_UP, VOLUME_DOWN, BACKSPACE, TAB, RETURN, INTRO, ESCAPE, CAPS_LOCK,
    SHIFT_RIGHT, SHIFT_LEFT, CONTROL_RIGHT, CONTROL_LEFT, ALT_RIGHT, ALT_LEFT, MENU,
    WINDOWS_LEFT, WINDOWS_RIGHT, NN, OPEN_BRANCH, CLOSE_BRANCH, ARROWS, COMMA, MINUS, POINT,
    SLASH, BACKQUOTE, OPEN_BRACKET, CLOSE_BRACKET, QUOTE, SPACE, PAGE_UP, PAGE_DOWN, END,
    HOME, LEFT, UP, RIGHT, DOWN, INSERT, DELETE,
    KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
    KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
    KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
    NUMLOCK, PAD_0, PAD_1, PAD_2, PAD_3, PAD_4, PAD_5, PAD_6, PAD_7, PAD_8, PAD_9,
    KEY_MULTIPLY, KEY_ADD, KEY_SUBTRACT, KEY_DECIMAL, KEY_DIVIDE, KEY_EQUAL,
    KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11,
    KEY_F12, PRINT_SCREEN, SCROLL_LOCK, PAUSE,
    MOUSE_RIGHT_BUTTON, MOUSE_LEFT_BUTTON, MOUSE_MIDDLE_BUTTON,
    SMARTPHONE_A, SMARTPHONE_B, SMARTPHONE_C, SMARTPHONE_START, SMARTPHONE_SELECT,
    WIIMOTE_A, WIIMOTE_B, WIIMOTE_MINUS, WIIMOTE_HOME, WIIMOTE_PLUS, WIIMOTE_ONE, WIIMOTE_TWO,
    WIIMOTE_UP, WIIMOTE_DOWN, WIIMOTE_LEFT, WIIMOTE_RIGHT, WIIMOTE_C, WIIMOTE_Z,
    TOUCH,
    ID_COUNT
  };

  INPBUTTON();
  INPBUTTON(const INPBUTTON&) = delete;
  INPBUTTON& operator=(const INPBUTTON&) = delete;
  virtual ~INPBUTTON();

  // The state after one poll, from what the platform reports for the key:
  // whether it is down now and whether it went down since the previous poll.
  // A press that came and went between two polls counts as a press, so that
  // the next poll reports the release.
  static int NextState(int state, bool down, bool wentDown);

  // Reading the state marks it read.
  int GetState();
  // The state without marking it read (the device's poll).
  int PeekState() const { return state; }
  void SetState(int value) { state = value; }
  // Milliseconds since the hold timer last restarted; 0 without a timer.
  uint64_t GetHoldTime() const;

  bool IsPressed();
  bool TakePress();
  void SetPressed(bool value);
  bool SetPressedAndReleased(bool value);
  bool UpdateHoldTimer(bool down);
  bool ResetHoldTimer();

  ID GetID() const { return id; }
  void SetID(ID value) { id = value; }
  uint16_t GetKeyCode() const { return keyCode; }
  void SetKeyCode(uint16_t value) { keyCode = value; }
  float GetValue() const { return value; }
  void SetValue(float v) { value = v; }
  bool IsPressedAndReleased() const { return pressedAndReleased; }
  bool IsRead() const { return read; }
  char16_t GetCharacter() const { return character; }
  void SetCharacter(char16_t c) { character = c; }
  GRPSTRING* GetName() { return &name; }

private:
  void RestartTimer();

  int32_t state = INPBUTTON_STATE_UP;
  char16_t character = 0;
  GRPSTRING name;
  ID id = NONE;
  uint16_t keyCode = 0;
  float value = 0.0f;
  bool pressed = false;
  bool read = true;
  bool pressedAndReleased = false;
  MOPRA::TIMER* holdTimer = nullptr;
};

#endif
