#ifndef MOPRA_PLATFORM_OS_OSMUTEX_H
#define MOPRA_PLATFORM_OS_OSMUTEX_H

// A recursive mutex of the operating system: the thread that holds it may
// lock it again and must unlock it as often.
class OSMUTEX
{
public:
  OSMUTEX();
  ~OSMUTEX();
  OSMUTEX(const OSMUTEX&) = delete;
  OSMUTEX& operator=(const OSMUTEX&) = delete;

  // True when the calling thread now holds the mutex.
  bool Lock();
  // Takes the mutex only when that needs no wait; true when the calling
  // thread now holds it.
  bool TryLock();
  // False when the calling thread does not hold it.
  bool Unlock();

private:
  struct IMPL;
  IMPL* impl;
};

#endif
