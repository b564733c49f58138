#ifndef MOPRA_PLATFORM_WINDOWS_INPWINDOWSDEVICEKEYBOARD_H
#define MOPRA_PLATFORM_WINDOWS_INPWINDOWSDEVICEKEYBOARD_H

#include "foundation/kvector.h"
#include "platform/inpkeyboard.h"

class GRPSCREENAREA;

// The keyboard: 92 key buttons, polled once per frame.
class INPWINDOWSDEVICEKEYBOARD : public INPKEYBOARD
{
public:
  explicit INPWINDOWSDEVICEKEYBOARD(GRPSCREENAREA* screen);
  ~INPWINDOWSDEVICEKEYBOARD() override;

  bool SetScreen(GRPSCREENAREA* value) override;
  KVECTOR<INPBUTTON*>* GetButtons() override { return &buttons; }
  bool ReleaseAll() override;
  bool Update() override;

  bool DeleteAllButtons();
  void ForgetScreen() { screen = nullptr; }

private:
  bool CreateButtons();

  KVECTOR<INPBUTTON*> buttons;
  GRPSCREENAREA* screen = nullptr;
};

#endif
