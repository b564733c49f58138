#ifndef MOPRA_PLATFORM_KMUTEXLOCK_H
#define MOPRA_PLATFORM_KMUTEXLOCK_H

#include "platform/kmutex.h"

// Holds a mutex for the span of a block. A null mutex guards nothing. Only a
// lock that succeeded is released.
class KMUTEXLOCK
{
public:
  explicit KMUTEXLOCK(KMUTEX* mutex) : mutex(mutex) { Lock(); }
  ~KMUTEXLOCK() { Unlock(); }
  KMUTEXLOCK(const KMUTEXLOCK&) = delete;
  KMUTEXLOCK& operator=(const KMUTEXLOCK&) = delete;

  // True when the mutex is held (or there is none).
  bool Lock()
  {
    if (mutex && !held)
      held = mutex->Lock();
    return !mutex || held;
  }
  void Unlock()
  {
    if (mutex && held)
      mutex->Unlock();
    held = false;
  }
  bool IsHeld() const { return held; }

private:
  KMUTEX* mutex;
  bool held = false;
};

#endif
