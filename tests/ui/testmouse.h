#ifndef MOPRA_TESTS_UI_TESTMOUSE_H
#define MOPRA_TESTS_UI_TESTMOUSE_H

#include "foundation/kvector.h"
#include "platform/inpbutton.h"
#include "platform/inpcursor.h"
#include "platform/inpdevice.h"

// A mouse with one cursor and a left button the test moves and presses.
class TESTMOUSE : public INPDEVICE
{
public:
  TESTMOUSE()
  {
    SetType(INPDEVICE_TYPE_MOUSE);
    AddButton(1, INPBUTTON::MOUSE_LEFT_BUTTON);
    cursors.Add(&cursor);
  }
  bool SetScreen(GRPSCREENAREA* screen) override { return true; }
  KVECTOR<INPCURSOR*>* GetCursors() override { return &cursors; }
  // The pointer at page pixel (x, y).
  void MoveTo(float x, float y)
  {
    cursor.SetX(x);
    cursor.clientPosition.y = y;
  }
  void SetLeft(bool pressed)
  {
    GetButton(INPBUTTON::MOUSE_LEFT_BUTTON)->SetState(pressed ? INPBUTTON_STATE_PRESSED : INPBUTTON_STATE_UP);
  }
  INPCURSOR cursor;
  KVECTOR<INPCURSOR*> cursors;
};

#endif
