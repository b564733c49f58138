#include "platform/windows/kwindowsmutex.h"

bool KWINDOWSMUTEX::Lock()
{
  if (!mutex.Lock())
    return false;
  locked = true;
  return true;
}

bool KWINDOWSMUTEX::Unlock()
{
  // Cleared before the release, while this thread still holds the mutex.
  bool was = locked.exchange(false);
  if (mutex.Unlock())
    return true;
  locked = was;
  return false;
}
