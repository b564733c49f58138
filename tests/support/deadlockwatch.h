#ifndef MOPRA_TESTS_SUPPORT_DEADLOCKWATCH_H
#define MOPRA_TESTS_SUPPORT_DEADLOCKWATCH_H

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib> // abort
#include <thread>

// Watches a step that two threads may deadlock in: when the step has not
// ended (End) within a minute, what it waits for is reported and the
// program ends, since the threads stuck in it cannot be freed.
class DEADLOCKWATCH
{
public:
  explicit DEADLOCKWATCH(const char* what)
    : watcher([this, what] {
        for (int i = 0; i < 6000 && !ended; i++)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (ended)
          return;
        fprintf(stderr, "deadlock: %s\n", what);
        std::abort();
      })
  {
  }
  ~DEADLOCKWATCH() { End(); }
  DEADLOCKWATCH(const DEADLOCKWATCH&) = delete;
  DEADLOCKWATCH& operator=(const DEADLOCKWATCH&) = delete;

  void End()
  {
    ended = true;
    if (watcher.joinable())
      watcher.join();
  }

private:
  std::atomic<bool> ended{false};
  std::thread watcher;
};

#endif
