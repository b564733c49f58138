#include "platform/windows/inpwindowsfactory.h"

#include <new> // std::nothrow

#include "foundation/grpstring.h"
#include "platform/windows/inpwindowsdevicekeyboard.h"
#include "platform/windows/inpwindowsdevicemouse.h"

INPDEVICE* INPWINDOWSFACTORY::CreateDevice(const char16_t* name, GRPSCREENAREA* screen)
{
  if (!name)
    return nullptr;
  GRPSTRING text(name);
  if (text == u"keyboard")
    return new (std::nothrow) INPWINDOWSDEVICEKEYBOARD(screen);
  if (text == u"mouse")
    return new (std::nothrow) INPWINDOWSDEVICEMOUSE(screen);
  return nullptr;
}
