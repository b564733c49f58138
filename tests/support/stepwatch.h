#ifndef MOPRA_TESTS_SUPPORT_STEPWATCH_H
#define MOPRA_TESTS_SUPPORT_STEPWATCH_H

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib> // abort
#include <string>
#include <thread>

// Watches a step that may never end (threads waiting for each other, a loop
// without end): when the step has not ended (End) within a minute, the kind
// of fault and the step are reported and the program ends, since nothing
// can free the thread stuck in it.
class STEPWATCH
{
public:
  STEPWATCH(const char* kind, const std::string& what)
    : watcher([this, kind, what] {
        for (int i = 0; i < 6000 && !ended; i++)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (ended)
          return;
        fprintf(stderr, "%s: %s\n", kind, what.c_str());
        std::abort();
      })
  {
  }
  ~STEPWATCH() { End(); }
  STEPWATCH(const STEPWATCH&) = delete;
  STEPWATCH& operator=(const STEPWATCH&) = delete;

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
