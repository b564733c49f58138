/*
 * Finds buttons and cursors by linear search in the lists that a derived device supplies through
 * GetButtons and GetCursors. The base versions of those return null, so every search first handles
 * a device without a list. Most button lookups go through FindButton, which gives null for a
 * missing button; the public methods turn that into the shared absent button, its state or false.
 */
#include "platform/inpdevice.h"

#include "platform/inpcursor.h"

INPDEVICE::INPDEVICE()
{
  SetSubjectType(GRPSUBJECT_TYPE_INPDEVICE);
  // NextState never leaves the absent state, so a poll step cannot turn this button into a real
  // one.
  absentButton.SetState(INPBUTTON_STATE_ABSENT);
}

INPDEVICE::~INPDEVICE() = default;

bool INPDEVICE::AddButton(uint16_t keyCode, INPBUTTON::ID id)
{
  KVECTOR<INPBUTTON*>* buttons = GetButtons();
  // A device without a button list refuses the button before anything is allocated.
  if (!buttons)
    return false;
  INPBUTTON* button = new INPBUTTON();
  button->SetID(id);
  button->SetKeyCode(keyCode);
  return buttons->Add(button);
}

INPBUTTON* INPDEVICE::FindButton(INPBUTTON::ID id)
{
  KVECTOR<INPBUTTON*>* buttons = GetButtons();
  if (!buttons)
    return nullptr;
  for (uint32_t i = 0; i < buttons->size; i++)
  {
    INPBUTTON* button = buttons->data[i];
    // The first match in list order wins, so a second button added with the same id is not reached
    // by id.
    if (button && button->GetID() == id)
      return button;
  }
  return nullptr;
}

INPBUTTON* INPDEVICE::GetButtonByIndex(uint32_t index)
{
  KVECTOR<INPBUTTON*>* buttons = GetButtons();
  // An index past the end and an empty slot get the same answer, so callers can use the result
  // without a null check.
  if (!buttons || index >= buttons->size || !buttons->data[index])
    return &absentButton;
  return buttons->data[index];
}

INPBUTTON* INPDEVICE::GetButton(INPBUTTON::ID id)
{
  INPBUTTON* button = FindButton(id);
  return button ? button : &absentButton;
}

// A missing or empty list gives the absent button, but a code that no button has gives null, so
// the result needs a check.
INPBUTTON* INPDEVICE::GetButtonByKeyCode(uint16_t code)
{
  KVECTOR<INPBUTTON*>* buttons = GetButtons();
  if (!buttons || !buttons->size)
    return &absentButton;
  for (uint32_t i = 0; i < buttons->size; i++)
  {
    INPBUTTON* button = buttons->data[i];
    if (button && button->GetKeyCode() == code)
      return button;
  }
  return nullptr;
}

int INPDEVICE::GetButtonState(INPBUTTON::ID id)
{
  INPBUTTON* button = FindButton(id);
  return button ? button->GetState() : INPBUTTON_STATE_ABSENT;
}

bool INPDEVICE::IsButtonPressed(INPBUTTON::ID id)
{
  INPBUTTON* button = FindButton(id);
  // GetState marks the button read, so asking this question also changes what IsRead reports.
  return button && button->GetState() == INPBUTTON_STATE_PRESSED;
}

bool INPDEVICE::HasButton(INPBUTTON::ID id)
{
  return FindButton(id) != nullptr;
}

int INPDEVICE::GetFirstActiveButtonInRange(int first, int last)
{
  KVECTOR<INPBUTTON*>* buttons = GetButtons();
  if (!buttons)
    return INPBUTTON_STATE_ABSENT;
  for (uint32_t i = 0; i < buttons->size; i++)
  {
    INPBUTTON* button = buttons->data[i];
    if (!button)
      continue;
    int id = button->GetID();
    // The range test comes before GetState, so buttons outside the range are not marked read.
    if (id >= first && id <= last && button->GetState() != INPBUTTON_STATE_UP)
      return id - first;
  }
  // With nothing active the result is one past the last id, 51 for the range 41 to 50, and not one
  // past the last offset.
  return last + 1;
}

INPBUTTON* INPDEVICE::GetFirstPressedButton()
{
  KVECTOR<INPBUTTON*>* buttons = GetButtons();
  if (!buttons)
    return nullptr;
  for (uint32_t i = 0; i < buttons->size; i++)
  {
    INPBUTTON* button = buttons->data[i] ? buttons->data[i] : &absentButton;
    // IsPressed marks each button it asks as read and uses up a press that has already ended, so a
    // repeated call may give another button or null.
    if (button->IsPressed())
      return button;
  }
  return nullptr;
}

uint32_t INPDEVICE::GetButtonCount()
{
  KVECTOR<INPBUTTON*>* buttons = GetButtons();
  return buttons ? buttons->size : 0;
}

uint32_t INPDEVICE::GetCursorCount()
{
  KVECTOR<INPCURSOR*>* cursors = GetCursors();
  return cursors ? cursors->size : 0;
}

INPCURSOR* INPDEVICE::GetCursor(uint32_t index)
{
  KVECTOR<INPCURSOR*>* cursors = GetCursors();
  if (!cursors || index >= cursors->size)
    return nullptr;
  return cursors->data[index];
}

INPCURSOR* INPDEVICE::GetCursorByID(int id)
{
  KVECTOR<INPCURSOR*>* cursors = GetCursors();
  if (!cursors)
    return nullptr;
  for (uint32_t i = 0; i < cursors->size; i++)
  {
    INPCURSOR* cursor = cursors->data[i];
    if (cursor && cursor->GetID() == id)
      return cursor;
  }
  return nullptr;
}

INPCURSOR* INPDEVICE::GetChangedCursor()
{
  KVECTOR<INPCURSOR*>* cursors = GetCursors();
  if (!cursors)
    return nullptr;
  for (uint32_t i = 0; i < cursors->size; i++)
  {
    INPCURSOR* cursor = cursors->data[i];
    // The changed mark stays set, so the same cursor is found again until SetChanged(false) is
    // called on it.
    if (cursor && cursor->IsChanged())
      return cursor;
  }
  return nullptr;
}
