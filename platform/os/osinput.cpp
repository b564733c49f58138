/*
 * Translates engine key codes into SDL scancodes and mouse buttons and answers polls about them.
 * Live state comes from SDL at the moment of the query, while the "went down" facts come from the
 * file's flag arrays, which TakeEvent sets and GetKeyState clears. TakeEvent also keeps one press
 * position, which TakePressPosition hands out once. Until SDL's video subsystem is up, pointer and
 * window queries answer false and no key reads as held.
 */
#include "platform/os/osinput.h"

#include <SDL2/SDL.h>


namespace
{
struct KEYMAP
{
  uint16_t key;
  SDL_Scancode scancode;
};

// Letters and F1 to F12 are missing here because ScancodeOf computes them. The digits need entries
// of their own: SDL places 0 after 9, so no single offset fits both numberings.
const KEYMAP keyMap[] = {
  {OSKEY_BACK, SDL_SCANCODE_BACKSPACE}, {OSKEY_TAB, SDL_SCANCODE_TAB},
  {OSKEY_RETURN, SDL_SCANCODE_RETURN}, {OSKEY_PAUSE, SDL_SCANCODE_PAUSE},
  {OSKEY_CAPITAL, SDL_SCANCODE_CAPSLOCK}, {OSKEY_ESCAPE, SDL_SCANCODE_ESCAPE},
  {OSKEY_SPACE, SDL_SCANCODE_SPACE}, {OSKEY_PRIOR, SDL_SCANCODE_PAGEUP},
  {OSKEY_NEXT, SDL_SCANCODE_PAGEDOWN}, {OSKEY_END, SDL_SCANCODE_END}, {OSKEY_HOME, SDL_SCANCODE_HOME},
  {OSKEY_LEFT, SDL_SCANCODE_LEFT}, {OSKEY_UP, SDL_SCANCODE_UP}, {OSKEY_RIGHT, SDL_SCANCODE_RIGHT},
  {OSKEY_DOWN, SDL_SCANCODE_DOWN}, {OSKEY_SNAPSHOT, SDL_SCANCODE_PRINTSCREEN},
  {OSKEY_INSERT, SDL_SCANCODE_INSERT}, {OSKEY_DELETE, SDL_SCANCODE_DELETE},
  {OSKEY_0, SDL_SCANCODE_0}, {OSKEY_0 + 1, SDL_SCANCODE_1}, {OSKEY_0 + 2, SDL_SCANCODE_2},
  {OSKEY_0 + 3, SDL_SCANCODE_3}, {OSKEY_0 + 4, SDL_SCANCODE_4}, {OSKEY_0 + 5, SDL_SCANCODE_5},
  {OSKEY_0 + 6, SDL_SCANCODE_6}, {OSKEY_0 + 7, SDL_SCANCODE_7}, {OSKEY_0 + 8, SDL_SCANCODE_8},
  {OSKEY_0 + 9, SDL_SCANCODE_9},
  {OSKEY_NUMPAD0, SDL_SCANCODE_KP_0}, {OSKEY_NUMPAD0 + 1, SDL_SCANCODE_KP_1},
  {OSKEY_NUMPAD0 + 2, SDL_SCANCODE_KP_2}, {OSKEY_NUMPAD0 + 3, SDL_SCANCODE_KP_3},
  {OSKEY_NUMPAD0 + 4, SDL_SCANCODE_KP_4}, {OSKEY_NUMPAD0 + 5, SDL_SCANCODE_KP_5},
  {OSKEY_NUMPAD0 + 6, SDL_SCANCODE_KP_6}, {OSKEY_NUMPAD0 + 7, SDL_SCANCODE_KP_7},
  {OSKEY_NUMPAD0 + 8, SDL_SCANCODE_KP_8}, {OSKEY_NUMPAD0 + 9, SDL_SCANCODE_KP_9},
  {OSKEY_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY}, {OSKEY_ADD, SDL_SCANCODE_KP_PLUS},
  {OSKEY_SUBTRACT, SDL_SCANCODE_KP_MINUS}, {OSKEY_DECIMAL, SDL_SCANCODE_KP_PERIOD},
  {OSKEY_DIVIDE, SDL_SCANCODE_KP_DIVIDE}, {OSKEY_NUMLOCK, SDL_SCANCODE_NUMLOCKCLEAR},
  {OSKEY_SCROLL, SDL_SCANCODE_SCROLLLOCK}, {OSKEY_LSHIFT, SDL_SCANCODE_LSHIFT},
  {OSKEY_RSHIFT, SDL_SCANCODE_RSHIFT}, {OSKEY_LCONTROL, SDL_SCANCODE_LCTRL},
  {OSKEY_RCONTROL, SDL_SCANCODE_RCTRL}, {OSKEY_LMENU, SDL_SCANCODE_LALT},
  {OSKEY_RMENU, SDL_SCANCODE_RALT}, {OSKEY_OEM_COMMA, SDL_SCANCODE_COMMA},
  {OSKEY_OEM_MINUS, SDL_SCANCODE_MINUS}, {OSKEY_OEM_PERIOD, SDL_SCANCODE_PERIOD},
};

struct KEYCHARACTER
{
  uint16_t key;
  char16_t character;
};

// Characters that keys type without modifiers on the US layout, besides
// digits and letters.
const KEYCHARACTER keyCharacters[] = {
  {OSKEY_BACK, 8}, {OSKEY_TAB, 9}, {OSKEY_RETURN, 13},
  {OSKEY_ESCAPE, 27}, {OSKEY_SPACE, ' '},
  {OSKEY_MULTIPLY, '*'}, {OSKEY_ADD, '+'},
  {OSKEY_SUBTRACT, '-'}, {OSKEY_DECIMAL, '.'},
  {OSKEY_DIVIDE, '/'}, {OSKEY_OEM_COMMA, ','},
  {OSKEY_OEM_MINUS, '-'}, {OSKEY_OEM_PERIOD, '.'},
};

// "Went down since the last query": per scancode, and per SDL mouse button.
bool keyWentDown[SDL_NUM_SCANCODES];
// Indexed by SDL's button number, which starts at 1, so slot 0 stays unused.
bool buttonWentDown[8];
// The desktop position of the latest press not yet taken.
bool pressWaiting = false;
int pressX = 0;
int pressY = 0;

// Tries the two computed ranges first, then searches the table from its start.
SDL_Scancode ScancodeOf(uint16_t key)
{
  // Both numberings run from A to Z without gaps: 0x43 is OSKEY_A + 2 and gives SDL_SCANCODE_A +
  // 2, the C key.
  if (key >= OSKEY_A && key < OSKEY_A + 26)
    return (SDL_Scancode)(SDL_SCANCODE_A + (key - OSKEY_A));
  // Stops at F12 (0x7B), since SDL's scancodes for F13 and above do not follow on from F12.
  if (key >= OSKEY_F1 && key < OSKEY_F1 + 12)
    return (SDL_Scancode)(SDL_SCANCODE_F1 + (key - OSKEY_F1));
  for (const KEYMAP& entry : keyMap)
  {
    if (entry.key == key)
      return entry.scancode;
  }
  return SDL_SCANCODE_UNKNOWN;
}

// SDL mouse button of a mouse key code, 0 when it is none.
int MouseButtonOf(uint16_t key)
{
  switch (key)
  {
  case OSKEY_LBUTTON: return SDL_BUTTON_LEFT;
  case OSKEY_RBUTTON: return SDL_BUTTON_RIGHT;
  case OSKEY_MBUTTON: return SDL_BUTTON_MIDDLE;
  default: return 0;
  }
}
} // namespace

// The live state and the stored flag are separate facts: a key pressed and released between two
// polls gives down false but wentDown true. Unknown codes leave both false.
void OSINPUT::GetKeyState(uint16_t key, bool* down, bool* wentDown)
{
  *down = false;
  *wentDown = false;
  int button = MouseButtonOf(key);
  if (button)
  {
    // SDL_BUTTON turns the number into a bit of the state mask: the right button is 3, so its bit
    // is 1 << 2 = 4.
    if (SDL_WasInit(SDL_INIT_VIDEO))
      *down = (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(button)) != 0;
    *wentDown = buttonWentDown[button];
    buttonWentDown[button] = false;
    return;
  }
  SDL_Scancode scancode = ScancodeOf(key);
  if (scancode == SDL_SCANCODE_UNKNOWN)
    return;
  if (SDL_WasInit(SDL_INIT_VIDEO))
  {
    int count = 0;
    // SDL owns this array and reports its length in count, which bounds the index below.
    const Uint8* state = SDL_GetKeyboardState(&count);
    *down = state && scancode < count && state[scancode];
  }
  *wentDown = keyWentDown[scancode];
  // Cleared even when the key is still held, so the next query reports a new press only after
  // another key-down event.
  keyWentDown[scancode] = false;
}

char16_t OSINPUT::GetKeyCharacter(uint16_t key)
{
  // Digit and letter codes equal their ASCII values, so the code is the character itself: 0x41
  // gives 'A'.
  if ((key >= OSKEY_0 && key < OSKEY_0 + 10) || (key >= OSKEY_A && key < OSKEY_A + 26))
    return key;
  // Keypad digits need shifting: 0x65 is OSKEY_NUMPAD0 + 5 and gives '5'.
  if (key >= OSKEY_NUMPAD0 && key < OSKEY_NUMPAD0 + 10)
    return (char16_t)(u'0' + (key - OSKEY_NUMPAD0));
  for (const KEYCHARACTER& entry : keyCharacters)
  {
    if (entry.key == key)
      return entry.character;
  }
  return 0;
}

bool OSINPUT::GetCursorPosition(int* x, int* y)
{
  // On false the caller's x and y are left unwritten.
  if (!SDL_WasInit(SDL_INIT_VIDEO))
    return false;
  SDL_GetGlobalMouseState(x, y);
  return true;
}

bool OSINPUT::TakePressPosition(int* x, int* y)
{
  if (!pressWaiting)
    return false;
  pressWaiting = false;
  *x = pressX;
  *y = pressY;
  return true;
}

bool OSINPUT::SetCursorPosition(int x, int y)
{
  if (!SDL_WasInit(SDL_INIT_VIDEO))
    return false;
  return SDL_WarpMouseGlobal(x, y) == 0;
}

bool OSINPUT::GetClientRect(void* window, int* left, int* top, int* right, int* bottom)
{
  if (!window || !SDL_WasInit(SDL_INIT_VIDEO))
    return false;
  SDL_Window* sdlWindow = (SDL_Window*)window;
  int x = 0, y = 0, w = 0, h = 0;
  // SDL's position and size exclude the window's borders, so they describe the client area. Right
  // and bottom lie one past the last pixel: x = 100 and w = 640 give right = 740.
  SDL_GetWindowPosition(sdlWindow, &x, &y);
  SDL_GetWindowSize(sdlWindow, &w, &h);
  *left = x;
  *top = y;
  *right = x + w;
  *bottom = y + h;
  return true;
}

void OSINPUT::TakeEvent(const SDL_Event& event)
{
  // Auto-repeat events are skipped, otherwise a held key would keep reporting fresh presses.
  if (event.type == SDL_KEYDOWN && !event.key.repeat)
  {
    SDL_Scancode scancode = event.key.keysym.scancode;
    if (scancode > SDL_SCANCODE_UNKNOWN && scancode < SDL_NUM_SCANCODES)
      keyWentDown[scancode] = true;
  }
  else if (event.type == SDL_MOUSEBUTTONDOWN)
  {
    // A bool takes one byte, so sizeof equals the number of slots. A higher button number sets no
    // flag, but its position is still recorded below.
    if (event.button.button < sizeof(buttonWentDown))
      buttonWentDown[event.button.button] = true;
    SDL_Window* window = SDL_GetWindowFromID(event.button.windowID);
    if (window)
    {
      // Event coordinates are relative to the window: a window at (100, 50) pressed at (20, 30)
      // gives (120, 80). Adding the position now keeps the result right if the window moves before
      // the poll. A newer press replaces one not yet taken.
      SDL_GetWindowPosition(window, &pressX, &pressY);
      pressX += event.button.x;
      pressY += event.button.y;
      pressWaiting = true;
    }
  }
}
