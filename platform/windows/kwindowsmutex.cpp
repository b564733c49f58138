#include "platform/windows/kwindowsmutex.h"

bool KWINDOWSMUTEX::Lock()
{
  return Taken(mutex.Lock());
}

bool KWINDOWSMUTEX::TryLock()
{
  return Taken(mutex.TryLock());
}

bool KWINDOWSMUTEX::Taken(bool taken)
{
  if (!taken)
    return false;
  // Written only by the holder: a plain store, not a fence.
  locked.store(true, std::memory_order_relaxed);
  return true;
}

bool KWINDOWSMUTEX::Unlock()
{
  // Cleared before the release, while this thread still holds the mutex.
  bool was = locked.load(std::memory_order_relaxed);
  locked.store(false, std::memory_order_relaxed);
  if (mutex.Unlock())
    return true;
  locked.store(was, std::memory_order_relaxed);
  return false;
}
