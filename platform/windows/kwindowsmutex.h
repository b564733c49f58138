#ifndef MOPRA_PLATFORM_WINDOWS_KWINDOWSMUTEX_H
#define MOPRA_PLATFORM_WINDOWS_KWINDOWSMUTEX_H

#include "platform/kmutex.h"
#include "platform/os/osmutex.h"

// The platform mutex over a recursive system mutex.
class KWINDOWSMUTEX : public KMUTEX
{
public:
  bool Lock() override;
  bool TryLock() override;
  bool Unlock() override;

private:
  OSMUTEX mutex;

  // Marks the mutex held when the system's lock was taken; passes it on.
  bool Taken(bool taken);
};

#endif
