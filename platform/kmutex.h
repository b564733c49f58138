#ifndef MOPRA_PLATFORM_KMUTEX_H
#define MOPRA_PLATFORM_KMUTEX_H

#include <atomic>

// A re-entrant lock of the platform: the thread that holds it may lock it
// again and must unlock it as often. Made by the platform factory, owned by
// the caller.
class KMUTEX
{
public:
  KMUTEX() = default;
  virtual ~KMUTEX() = default;
  KMUTEX(const KMUTEX&) = delete;
  KMUTEX& operator=(const KMUTEX&) = delete;

  // True when the calling thread now holds the mutex.
  virtual bool Lock() = 0;
  // Takes the mutex only when that needs no wait (the holder takes it
  // again); true when the calling thread now holds it.
  virtual bool TryLock() = 0;
  // False when the calling thread does not hold it.
  virtual bool Unlock() = 0;
  // A single flag, not a count: a nested Unlock clears it although the outer
  // lock is still held.
  bool IsLocked() const { return locked; }

protected:
  std::atomic<bool> locked{false};
};

#endif
