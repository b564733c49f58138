#ifndef MOPRA_PLATFORM_WINDOWS_INPWINDOWSFACTORY_H
#define MOPRA_PLATFORM_WINDOWS_INPWINDOWSFACTORY_H

#include "platform/inpfactory.h"

// Makes the keyboard for "keyboard" and the mouse for "mouse" (exact,
// case-sensitive names); null for any other name.
class INPWINDOWSFACTORY : public INPFACTORY
{
public:
  INPWINDOWSFACTORY() = default;
  ~INPWINDOWSFACTORY() override = default;

  INPDEVICE* CreateDevice(const char16_t* name, GRPSCREENAREA* screen) override;
};

#endif
