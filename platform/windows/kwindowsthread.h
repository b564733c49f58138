#ifndef MOPRA_PLATFORM_WINDOWS_KWINDOWSTHREAD_H
#define MOPRA_PLATFORM_WINDOWS_KWINDOWSTHREAD_H

#include "platform/kthread.h"
#include "platform/os/osthread.h"

// The platform thread over a system thread; its system name is the name cut
// to the kernel's 15 characters.
class KWINDOWSTHREAD : public KTHREAD
{
public:
  KWINDOWSTHREAD(const char* name, ROUTINE routine, void* argument);
  // A thread still running is asked to stop and waited for, so that its
  // routine never outlives the object; deleted from its own routine, the
  // thread is let go instead.
  ~KWINDOWSTHREAD() override;

  bool Start() override;
  bool Wait(uint32_t milliseconds) override;
  bool Terminate() override;
  [[noreturn]] void Exit() override;

private:
  OSTHREAD thread;

  static void Run(void* self);
};

#endif
