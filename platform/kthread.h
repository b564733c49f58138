#ifndef MOPRA_PLATFORM_KTHREAD_H
#define MOPRA_PLATFORM_KTHREAD_H

#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/grpstring.h"

// A named thread of the platform that runs one routine with one argument.
// Made by the platform factory (not started), owned by the caller.
//
// A thread is never killed: Terminate sets the stop flag, which a long
// routine checks (IsStopRequested) to return early, and then waits for the
// routine's end. So a stopped thread never leaves a lock held.
class KTHREAD
{
public:
  typedef uint32_t (*ROUTINE)(void* argument);

  KTHREAD(const char* name, ROUTINE routine, void* argument);
  virtual ~KTHREAD();
  KTHREAD(const KTHREAD&) = delete;
  KTHREAD& operator=(const KTHREAD&) = delete;

  // False when the thread cannot be made (or was started before).
  virtual bool Start() = 0;
  // Waits for the routine's end, 0 meaning no limit; true when it has ended.
  virtual bool Wait(uint32_t milliseconds) = 0;
  // Asks the routine to stop, then waits for its end.
  virtual bool Terminate() = 0;
  // Ends the calling thread; called by the routine on its own thread.
  [[noreturn]] virtual void Exit() = 0;

  void RequestStop() { stop = true; }
  bool IsStopRequested() const { return stop; }
  const std::string& GetName() const { return name; }

protected:
  GRPSTRING text;
  ROUTINE routine;
  void* argument;
  std::string name;
  std::atomic<bool> stop{false};
};

#endif
