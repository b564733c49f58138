#include "platform/windows/inpwindowsdevicemouse.h"

#include <cstdlib> // abs

#include "platform/grpscreenarea.h"
#include "platform/inpcursor.h"
#include "platform/os/osinput.h"

INPWINDOWSDEVICEMOUSE::INPWINDOWSDEVICEMOUSE(GRPSCREENAREA* value) : screen(value)
{
  SetType(INPDEVICE_TYPE_MOUSE);
  CreateButtons();
  CreateCursors();
  SetActive(true);
}

INPWINDOWSDEVICEMOUSE::~INPWINDOWSDEVICEMOUSE()
{
  DeleteAllButtons();
  DeleteAllCursors();
  SetActive(false);
  screen = nullptr;
}

bool INPWINDOWSDEVICEMOUSE::CreateButtons()
{
  AddButton(OSKEY_RBUTTON, INPBUTTON::MOUSE_RIGHT_BUTTON);
  AddButton(OSKEY_LBUTTON, INPBUTTON::MOUSE_LEFT_BUTTON);
  AddButton(OSKEY_MBUTTON, INPBUTTON::MOUSE_MIDDLE_BUTTON);
  return true;
}

bool INPWINDOWSDEVICEMOUSE::CreateCursors()
{
  for (uint32_t i = 0; i < buttons.size; i++)
  {
    INPCURSOR* cursor = new INPCURSOR();
    cursor->SetID(1);
    cursors.Add(cursor);
  }
  return true;
}

bool INPWINDOWSDEVICEMOUSE::DeleteAllButtons()
{
  for (uint32_t i = 0; i < buttons.size; i++)
    delete buttons.data[i];
  buttons.Resize(0);
  return true;
}

bool INPWINDOWSDEVICEMOUSE::DeleteAllCursors()
{
  for (uint32_t i = 0; i < cursors.size; i++)
    delete cursors.data[i];
  cursors.Resize(0);
  return true;
}

bool INPWINDOWSDEVICEMOUSE::SetScreen(GRPSCREENAREA* value)
{
  screen = value;
  return true;
}

bool INPWINDOWSDEVICEMOUSE::SetCursorPosition(int x, int y, int a, int b)
{
  return OSINPUT::SetCursorPosition(x, y);
}

bool INPWINDOWSDEVICEMOUSE::CenterCursor()
{
  if (!screen)
    return false;
  int32_t px = 0, py = 0;
  screen->GetPosition(&px, &py);
  int x = (int)(float)(px + screen->GetWidth() * 0.5);
  int y = (int)(float)(py + screen->GetHeight() * 0.5);
  SetCursorPosition(x, y, 0, 0);
  return true;
}

bool INPWINDOWSDEVICEMOUSE::GetCursorMotion(int* dx, int* dy)
{
  Update();
  INPCURSOR* cursor = GetCursor(0);
  if (!screen || !cursor)
    return false;
  *dx = (int)(cursor->GetX() - screen->GetWidth() * 0.5f);
  *dy = (int)(cursor->GetY() - screen->GetHeight() * 0.5f);
  CenterCursor();
  return false;
}

bool INPWINDOWSDEVICEMOUSE::GetClientArea(int* left, int* bottom, int* width, int* height)
{
  if (!screen)
    return false;
  int l = 0, t = 0, r = 0, b = 0;
  if (!OSINPUT::GetClientRect(screen->GetHandle(), &l, &t, &r, &b))
    return false;
  *left = l;
  *bottom = b;
  *width = std::abs(r - l);
  *height = std::abs(b - t);
  return true;
}

void INPWINDOWSDEVICEMOUSE::UpdateFirstCursor(float* localX, float* localY)
{
  *localX = 0.0f;
  *localY = 0.0f;
  INPCURSOR* c0 = GetCursor(0);
  if (!c0)
    return;
  c0->previousScreenPosition.x = c0->screenPosition.x;
  c0->previousScreenPosition.y = c0->screenPosition.y;
  int cx = 0, cy = 0;
  // A press taken in this poll counts where it was made, not where the
  // pointer has gone since.
  if (!OSINPUT::TakePressPosition(&cx, &cy) && !OSINPUT::GetCursorPosition(&cx, &cy))
    return;
  c0->screenPosition.x = (float)cx;
  c0->screenPosition.y = (float)cy;
  int l = 0, t = 0, r = 0, b = 0;
  if (!screen || !OSINPUT::GetClientRect(screen->GetHandle(), &l, &t, &r, &b))
    return;
  float width = (float)std::abs(r - l);
  float height = (float)std::abs(b - t);
  *localX = (float)(cx - l);
  *localY = (float)(b - cy);
  c0->clientPosition.x = *localX;
  c0->clientPosition.y = height - *localY;
  c0->motion.x = c0->screenPosition.x - c0->previousScreenPosition.x;
  c0->motion.y = c0->screenPosition.y - c0->previousScreenPosition.y;
  if (width > 0.0f && height > 0.0f)
  {
    c0->normalisedPosition.x = *localX / width;
    c0->normalisedPosition.y = (height - *localY) / height;
  }
}

bool INPWINDOWSDEVICEMOUSE::Update()
{
  if (!IsActive())
    return false;
  float localX = 0.0f, localY = 0.0f;
  UpdateFirstCursor(&localX, &localY);
  uint32_t count = buttons.size;
  for (uint32_t i = 0; i < count; i++)
  {
    INPBUTTON* button = buttons.data[i];
    INPCURSOR* cursor = i < cursors.size ? cursors.data[i] : nullptr;
    if (!button)
      continue;
    if (cursor)
    {
      bool moved = localX != cursor->GetX() || localY != cursor->GetY();
      cursor->SetChanged(moved);
      if (moved)
      {
        cursor->SetX(localX);
        cursor->SetY(localY);
      }
    }
    bool down = false;
    bool wentDown = false;
    OSINPUT::GetKeyState(button->GetKeyCode(), &down, &wentDown);
    int state = INPBUTTON::NextState(button->PeekState(), down, wentDown);
    bool seenDown = state == INPBUTTON_STATE_PRESSED || state == INPBUTTON_STATE_HELD;
    // The hold timer runs from the poll that saw the press.
    if (!down || wentDown)
      button->UpdateHoldTimer(false);
    button->SetState(state);
    if (cursor)
      cursor->SetPressed(seenDown);
  }
  return true;
}
