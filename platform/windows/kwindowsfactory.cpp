#include "platform/windows/kwindowsfactory.h"

#include <new> // std::nothrow

#include "foundation/kjsonfile.h"
#include "platform/grpsettings.h"
#include "platform/windows/grpwindowsdir.h"
#include "platform/windows/grpwindowsfile.h"
#include "platform/windows/inpwindowsfactory.h"
#include "platform/windows/kwindowsmutex.h"
#include "platform/windows/kwindowssystem.h"
#include "platform/windows/kwindowsthread.h"
#include "platform/windows/kwindowstimer.h"
#include "platform/os/osfile.h"

namespace
{
// A JSON file read whole through the system's handle: special files (a
// FIFO, a device) are refused at open instead of waited on.
bool ReadJsonFile(const std::string& path, size_t maxBytes, std::string& text, std::string& why)
{
  OSFILE file;
  int code = file.Open(path.c_str(), OSFILE::MODE_READ);
  if (code != 0)
  {
    why = code == OSFILE::NOT_REGULAR ? "not a regular file" : "cannot open: " + OSFILE::GetErrorText(code);
    return false;
  }
  int64_t size = file.QuerySize();
  if (size < 0 || (uint64_t)size > maxBytes)
  {
    why = "size unknown or above the limit";
    return false;
  }
  text.assign((size_t)size, '\0');
  uint32_t read = size ? file.Read(&text[0], (uint32_t)size) : 0;
  if (file.GetLastError() != 0)
  {
    why = "cannot read: " + OSFILE::GetErrorText(file.GetLastError());
    return false;
  }
  text.resize(read);
  return true;
}
} // namespace

KWINDOWSFACTORY::KWINDOWSFACTORY()
{
  KJSONFILE::SetReader(ReadJsonFile);
}

KWINDOWSFACTORY::~KWINDOWSFACTORY()
{
  KJSONFILE::SetReader(nullptr);
}

GRPFILE* KWINDOWSFACTORY::CreateFile()
{
  return new (std::nothrow) GRPWINDOWSFILE();
}

GRPDIR* KWINDOWSFACTORY::CreateDir()
{
  return new (std::nothrow) GRPWINDOWSDIR();
}

KTHREAD* KWINDOWSFACTORY::CreateThread(const char* name, KTHREAD::ROUTINE routine, void* argument)
{
  return new (std::nothrow) KWINDOWSTHREAD(name, routine, argument);
}

KMUTEX* KWINDOWSFACTORY::CreateMutex()
{
  return new (std::nothrow) KWINDOWSMUTEX();
}

MOPRA::TIMER* KWINDOWSFACTORY::CreateTimer()
{
  return new (std::nothrow) KWINDOWSTIMER();
}

KSYSTEM* KWINDOWSFACTORY::CreateSystem()
{
  return new (std::nothrow) KWINDOWSSYSTEM();
}

GRPFACTORY* KWINDOWSFACTORY::CreateGraphicsFactory()
{
  if (graphicsMaker)
    return graphicsMaker();
  return new (std::nothrow) GRPFACTORY();
}

SNDFACTORY* KWINDOWSFACTORY::CreateSoundFactory()
{
  if (GRPAPPLICATION_SOUNDENABLED && soundMaker)
    return soundMaker();
  return new (std::nothrow) SNDFACTORY();
}

INPFACTORY* KWINDOWSFACTORY::CreateInputFactory()
{
  return new (std::nothrow) INPWINDOWSFACTORY();
}

VIDEOFACTORY* KWINDOWSFACTORY::CreateVideoFactory()
{
  return videoMaker ? videoMaker() : nullptr;
}
