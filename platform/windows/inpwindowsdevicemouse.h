#ifndef MOPRA_PLATFORM_WINDOWS_INPWINDOWSDEVICEMOUSE_H
#define MOPRA_PLATFORM_WINDOWS_INPWINDOWSDEVICEMOUSE_H

#include "foundation/kvector.h"
#include "platform/inpdevice.h"

class GRPSCREENAREA;
class INPCURSOR;

// The mouse: right, left and middle button, each with a cursor that follows
// the pointer in the window's client area.
class INPWINDOWSDEVICEMOUSE : public INPDEVICE
{
public:
  explicit INPWINDOWSDEVICEMOUSE(GRPSCREENAREA* screen);
  ~INPWINDOWSDEVICEMOUSE() override;

  bool SetScreen(GRPSCREENAREA* value) override;
  // Mouse-look: the pointer's offset from the window centre (dy positive
  // above it), then the pointer goes back to the centre. Returns false.
  bool GetCursorMotion(int* dx, int* dy) override;
  bool CenterCursor() override;
  KVECTOR<INPBUTTON*>* GetButtons() override { return &buttons; }
  KVECTOR<INPCURSOR*>* GetCursors() override { return &cursors; }
  bool Update() override;
  // Desktop pixels.
  bool SetCursorPosition(int x, int y, int a, int b) override;

  // Client area in desktop pixels: left and bottom edge, width and height.
  bool GetClientArea(int* left, int* bottom, int* width, int* height);
  bool CreateButtons();
  bool CreateCursors();
  bool DeleteAllButtons();
  bool DeleteAllCursors();

private:
  void UpdateFirstCursor(float* localX, float* localY);

  GRPSCREENAREA* screen = nullptr;
  KVECTOR<INPBUTTON*> buttons;
  KVECTOR<INPCURSOR*> cursors;
};

#endif
