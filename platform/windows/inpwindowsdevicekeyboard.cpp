#include "platform/windows/inpwindowsdevicekeyboard.h"

#include "platform/inpmanager.h"
#include "platform/os/osinput.h"

namespace
{
struct KEYROW
{
  INPBUTTON::ID id;
  uint16_t key;
};

// The key table in list order; digits, letters, the keypad digits and the
// function keys are added by loops at their places.
const KEYROW firstKeys[] = {
  {INPBUTTON::BACKSPACE, OSKEY_BACK}, {INPBUTTON::TAB, OSKEY_TAB},
  {INPBUTTON::RETURN, OSKEY_RETURN}, {INPBUTTON::ESCAPE, OSKEY_ESCAPE},
  {INPBUTTON::CAPS_LOCK, OSKEY_CAPITAL}, {INPBUTTON::SHIFT_RIGHT, OSKEY_RSHIFT},
  {INPBUTTON::SHIFT_LEFT, OSKEY_LSHIFT}, {INPBUTTON::CONTROL_RIGHT, OSKEY_RCONTROL},
  {INPBUTTON::CONTROL_LEFT, OSKEY_LCONTROL}, {INPBUTTON::ALT_RIGHT, OSKEY_RMENU},
  {INPBUTTON::ALT_LEFT, OSKEY_LMENU}, {INPBUTTON::COMMA, OSKEY_OEM_COMMA},
  {INPBUTTON::MINUS, OSKEY_OEM_MINUS}, {INPBUTTON::POINT, OSKEY_OEM_PERIOD},
  {INPBUTTON::SPACE, OSKEY_SPACE}, {INPBUTTON::PAGE_UP, OSKEY_PRIOR},
  {INPBUTTON::PAGE_DOWN, OSKEY_NEXT}, {INPBUTTON::END, OSKEY_END}, {INPBUTTON::HOME, OSKEY_HOME},
  {INPBUTTON::LEFT, OSKEY_LEFT}, {INPBUTTON::UP, OSKEY_UP}, {INPBUTTON::RIGHT, OSKEY_RIGHT},
  {INPBUTTON::DOWN, OSKEY_DOWN}, {INPBUTTON::INSERT, OSKEY_INSERT},
  {INPBUTTON::DELETE, OSKEY_DELETE},
};

const KEYROW padKeys[] = {
  {INPBUTTON::KEY_MULTIPLY, OSKEY_MULTIPLY}, {INPBUTTON::KEY_ADD, OSKEY_ADD},
  {INPBUTTON::KEY_SUBTRACT, OSKEY_SUBTRACT}, {INPBUTTON::KEY_DECIMAL, OSKEY_DECIMAL},
  {INPBUTTON::KEY_DIVIDE, OSKEY_DIVIDE},
};

const KEYROW lastKeys[] = {
  {INPBUTTON::PRINT_SCREEN, OSKEY_SNAPSHOT}, {INPBUTTON::SCROLL_LOCK, OSKEY_SCROLL},
  {INPBUTTON::PAUSE, OSKEY_PAUSE},
};
} // namespace

INPWINDOWSDEVICEKEYBOARD::INPWINDOWSDEVICEKEYBOARD(GRPSCREENAREA* value) : screen(value)
{
  SetType(INPDEVICE_TYPE_KEYBOARD);
  SetActive(CreateButtons());
}

INPWINDOWSDEVICEKEYBOARD::~INPWINDOWSDEVICEKEYBOARD()
{
  DeleteAllButtons();
  SetActive(false);
  screen = nullptr;
}

bool INPWINDOWSDEVICEKEYBOARD::CreateButtons()
{
  for (const KEYROW& row : firstKeys)
    AddButton(row.key, row.id);
  for (int i = 0; i < 10; i++)
    AddButton((uint16_t)(OSKEY_0 + i), (INPBUTTON::ID)(INPBUTTON::KEY_0 + i));
  for (int i = 0; i < 26; i++)
    AddButton((uint16_t)(OSKEY_A + i), (INPBUTTON::ID)(INPBUTTON::KEY_A + i));
  AddButton(OSKEY_NUMLOCK, INPBUTTON::NUMLOCK);
  for (int i = 0; i < 10; i++)
    AddButton((uint16_t)(OSKEY_NUMPAD0 + i), (INPBUTTON::ID)(INPBUTTON::PAD_0 + i));
  for (const KEYROW& row : padKeys)
    AddButton(row.key, row.id);
  for (int i = 0; i < 12; i++)
    AddButton((uint16_t)(OSKEY_F1 + i), (INPBUTTON::ID)(INPBUTTON::KEY_F1 + i));
  for (const KEYROW& row : lastKeys)
    AddButton(row.key, row.id);

  INPMANAGER* manager = INPMANAGER::GetInstance();
  for (uint32_t i = 0; i < buttons.size; i++)
  {
    INPBUTTON* button = buttons.data[i];
    button->SetCharacter(OSINPUT::GetKeyCharacter(button->GetKeyCode()));
    *button->GetName() = manager->GetButtonName(button->GetID());
  }
  return true;
}

bool INPWINDOWSDEVICEKEYBOARD::DeleteAllButtons()
{
  for (uint32_t i = 0; i < buttons.size; i++)
    delete buttons.data[i];
  buttons.Resize(0);
  return true;
}

bool INPWINDOWSDEVICEKEYBOARD::SetScreen(GRPSCREENAREA* value)
{
  screen = value;
  return true;
}

bool INPWINDOWSDEVICEKEYBOARD::ReleaseAll()
{
  for (uint32_t i = 0; i < buttons.size; i++)
  {
    if (!buttons.data[i])
      continue;
    buttons.data[i]->SetPressed(false);
    buttons.data[i]->SetPressedAndReleased(true);
  }
  return true;
}

bool INPWINDOWSDEVICEKEYBOARD::Update()
{
  if (!IsActive())
    return false;
  uint32_t count = buttons.size;
  for (uint32_t i = 0; i < count; i++)
  {
    INPBUTTON* button = buttons.data[i];
    if (!button)
      continue;
    bool down = false;
    bool wentDown = false;
    OSINPUT::GetKeyState(button->GetKeyCode(), &down, &wentDown);
    button->SetState(INPBUTTON::NextState(button->PeekState(), down, wentDown));
  }
  return true;
}
