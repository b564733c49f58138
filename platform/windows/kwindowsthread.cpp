#include "platform/windows/kwindowsthread.h"

KWINDOWSTHREAD::KWINDOWSTHREAD(const char* name, ROUTINE routine, void* argument)
    : KTHREAD(name, routine, argument)
{
}

KWINDOWSTHREAD::~KWINDOWSTHREAD()
{
  if (thread.IsStarted() && !thread.IsCurrent())
    Terminate();
}

void KWINDOWSTHREAD::Run(void* self)
{
  KWINDOWSTHREAD* owner = (KWINDOWSTHREAD*)self;
  owner->routine(owner->argument);
}

bool KWINDOWSTHREAD::Start()
{
  if (!routine)
    return false;
  return thread.Start(name.c_str(), Run, this);
}

bool KWINDOWSTHREAD::Wait(uint32_t milliseconds)
{
  return thread.Join(milliseconds);
}

bool KWINDOWSTHREAD::Terminate()
{
  RequestStop();
  if (!thread.IsStarted())
    return true;
  return thread.Join(0);
}

void KWINDOWSTHREAD::Exit()
{
  OSTHREAD::ExitCurrent();
}
