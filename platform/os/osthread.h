#ifndef MOPRA_PLATFORM_OS_OSTHREAD_H
#define MOPRA_PLATFORM_OS_OSTHREAD_H

#include <cstdint>
#include <string>

// A thread of the operating system running one entry with one argument.
// Threads are never killed: their owner asks them to stop and joins them.
class OSTHREAD
{
public:
  typedef void (*ENTRY)(void* argument);
  // The kernel keeps at most this many characters of a thread's name.
  static const size_t NAME_LIMIT = 15;

  OSTHREAD();
  // A thread still running is detached, not ended.
  ~OSTHREAD();
  OSTHREAD(const OSTHREAD&) = delete;
  OSTHREAD& operator=(const OSTHREAD&) = delete;

  // Starts the thread and gives it the name, cut to NAME_LIMIT characters.
  // False when the thread cannot be made or one was started already.
  bool Start(const char* name, ENTRY entry, void* argument);
  // Waits for the end of the thread; 0 milliseconds waits without limit.
  // True when the thread has ended (also when it was joined before).
  bool Join(uint32_t milliseconds);
  // Lets the thread run on its own; it can no longer be joined.
  void Detach();
  bool IsStarted() const;
  bool IsJoined() const;
  // True when called on this thread itself.
  bool IsCurrent() const;

  // Ends the calling thread (its stack is unwound, destructors run).
  [[noreturn]] static void ExitCurrent();
  // The name as the kernel keeps it.
  static std::string CutName(const char* name);
  // The kernel's name of the calling thread.
  static std::string GetCurrentName();

private:
  struct IMPL;
  IMPL* impl;
};

#endif
