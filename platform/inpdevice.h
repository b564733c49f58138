#ifndef MOPRA_PLATFORM_INPDEVICE_H
#define MOPRA_PLATFORM_INPDEVICE_H

#include <cstdint>

#include "foundation/grpsubject.h"
#include "foundation/kvector.h"
#include "platform/inpbutton.h"

class GRPSCREENAREA;
class INPCURSOR;
class INPMANAGER;

// Device types.
const int INPDEVICE_TYPE_KEYBOARD = 1;
const int INPDEVICE_TYPE_MOUSE = 2;

// Subject type of every input device.
const int GRPSUBJECT_TYPE_INPDEVICE = 50;

// An input device with its buttons and, for a pointer, its cursors. Lookups
// of buttons it lacks give the absent button (state 4) rather than null.
class INPDEVICE : public GRPSUBJECT
{
public:
  INPDEVICE();
  ~INPDEVICE() override;

  // The window the device reads.
  virtual bool SetScreen(GRPSCREENAREA* screen) = 0;
  // Pointer offset from the window centre (pointer devices).
  virtual bool GetCursorMotion(int* dx, int* dy) { return false; }
  virtual bool CenterCursor() { return false; }
  virtual KVECTOR<INPBUTTON*>* GetButtons() { return nullptr; }
  virtual KVECTOR<INPCURSOR*>* GetCursors() { return nullptr; }
  virtual bool ReleaseAll() { return false; }
  // One poll of the platform.
  virtual bool Update() { return true; }
  virtual bool SetCursorPosition(int x, int y, int a, int b) { return false; }

  bool AddButton(uint16_t keyCode, INPBUTTON::ID id);
  INPBUTTON* GetButtonByIndex(uint32_t index);
  INPBUTTON* GetButton(INPBUTTON::ID id);
  INPBUTTON* GetButtonByKeyCode(uint16_t code);
  int GetButtonState(INPBUTTON::ID id);
  bool IsButtonPressed(INPBUTTON::ID id);
  bool HasButton(INPBUTTON::ID id);
  int GetFirstActiveButtonInRange(int first, int last);
  INPBUTTON* GetFirstPressedButton();
  uint32_t GetButtonCount();
  uint32_t GetCursorCount();
  INPCURSOR* GetCursor(uint32_t index);
  INPCURSOR* GetCursorByID(int id);
  INPCURSOR* GetChangedCursor();

  int GetType() const { return type; }
  void SetType(int value) { type = value; }
  bool IsActive() const { return active; }
  void SetActive(bool value) { active = value; }
  INPMANAGER* GetManager() const { return manager; }
  void SetManager(INPMANAGER* value) { manager = value; }

protected:
  INPBUTTON* FindButton(INPBUTTON::ID id);

  INPMANAGER* manager = nullptr;
  bool active = false;
  int32_t type = 0;
  INPBUTTON absentButton;
};

#endif
