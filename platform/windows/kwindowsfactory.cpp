#include "platform/windows/kwindowsfactory.h"

#include <new> // std::nothrow

#include "platform/grpsettings.h"
#include "platform/windows/grpwindowsdir.h"
#include "platform/windows/grpwindowsfile.h"
#include "platform/windows/inpwindowsfactory.h"
#include "platform/windows/kwindowsmutex.h"
#include "platform/windows/kwindowssystem.h"
#include "platform/windows/kwindowsthread.h"
#include "platform/windows/kwindowstimer.h"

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
