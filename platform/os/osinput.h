#ifndef MOPRA_PLATFORM_OS_OSINPUT_H
#define MOPRA_PLATFORM_OS_OSINPUT_H

#include <cstdint>

union SDL_Event;

// Engine key codes: the Windows virtual-key numbering, which the keyboard's
// key table and the mouse's buttons are written in.
enum OSKEY : uint16_t
{
  OSKEY_LBUTTON = 0x01, OSKEY_RBUTTON = 0x02, OSKEY_MBUTTON = 0x04,
  OSKEY_BACK = 0x08, OSKEY_TAB = 0x09, OSKEY_RETURN = 0x0D, OSKEY_PAUSE = 0x13,
  OSKEY_CAPITAL = 0x14, OSKEY_ESCAPE = 0x1B, OSKEY_SPACE = 0x20, OSKEY_PRIOR = 0x21,
  OSKEY_NEXT = 0x22, OSKEY_END = 0x23, OSKEY_HOME = 0x24, OSKEY_LEFT = 0x25, OSKEY_UP = 0x26,
  OSKEY_RIGHT = 0x27, OSKEY_DOWN = 0x28, OSKEY_SNAPSHOT = 0x2C, OSKEY_INSERT = 0x2D,
  OSKEY_DELETE = 0x2E, OSKEY_0 = 0x30, OSKEY_A = 0x41, OSKEY_NUMPAD0 = 0x60,
  OSKEY_MULTIPLY = 0x6A, OSKEY_ADD = 0x6B, OSKEY_SUBTRACT = 0x6D, OSKEY_DECIMAL = 0x6E,
  OSKEY_DIVIDE = 0x6F, OSKEY_F1 = 0x70, OSKEY_NUMLOCK = 0x90, OSKEY_SCROLL = 0x91,
  OSKEY_LSHIFT = 0xA0, OSKEY_RSHIFT = 0xA1, OSKEY_LCONTROL = 0xA2, OSKEY_RCONTROL = 0xA3,
  OSKEY_LMENU = 0xA4, OSKEY_RMENU = 0xA5, OSKEY_OEM_COMMA = 0xBC, OSKEY_OEM_MINUS = 0xBD,
  OSKEY_OEM_PERIOD = 0xBE,
};

// Keyboard and mouse state, polled. The message pump (OSMESSAGES) feeds the
// "went down since the last query" flag of every key and mouse button.
class OSINPUT
{
public:
  // Whether the key is down now, and whether it went down since the previous
  // query of this key; the query clears the second fact.
  static void GetKeyState(uint16_t key, bool* down, bool* wentDown);
  // The character the key types without modifiers on the US layout (capital
  // letters), 0 when it types none.
  static char16_t GetKeyCharacter(uint16_t key);

  // Pointer position in desktop pixels.
  static bool GetCursorPosition(int* x, int* y);
  static bool SetCursorPosition(int x, int y);
  // Where the latest mouse button press not yet taken was made, in desktop
  // pixels; the call takes it. False when no press is waiting. A poll that
  // lags behind the pointer sees the press where it happened.
  static bool TakePressPosition(int* x, int* y);
  // The client area of a window (an SDL window handle) in desktop pixels.
  static bool GetClientRect(void* window, int* left, int* top, int* right, int* bottom);

  // Called by the message pump for every event it takes.
  static void TakeEvent(const SDL_Event& event);
};

#endif
