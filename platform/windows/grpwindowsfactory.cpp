#include "platform/windows/grpwindowsfactory.h"

#include <new> // std::nothrow

#include "platform/windows/grpwindowsdir.h"
#include "platform/windows/grpwindowsfile.h"

GRPWINDOWSFACTORY::GRPWINDOWSFACTORY()
{
  dpi = 96.0f;
}

GRPFILE* GRPWINDOWSFACTORY::CreateFile()
{
  return new (std::nothrow) GRPWINDOWSFILE();
}

GRPDIR* GRPWINDOWSFACTORY::CreateDir()
{
  return new (std::nothrow) GRPWINDOWSDIR();
}
