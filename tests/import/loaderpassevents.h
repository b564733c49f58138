#ifndef MOPRA_TESTS_IMPORT_LOADERPASSEVENTS_H
#define MOPRA_TESTS_IMPORT_LOADERPASSEVENTS_H

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "foundation/grpobserver.h"
#include "import/grploaderpass.h"

// The loader pass's end events, written on the worker thread and read after
// it ends.
class PASSEVENTS : public GRPOBSERVER
{
public:
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    (void)subject;
    if (event == GRPLOADERPASS_EVENT_FINISHED || event == GRPLOADERPASS_EVENT_FAILED)
      events.push_back(event);
    return true;
  }
  std::vector<int> events;
};

// Waits (at most a minute) until done answers true; answers done().
inline bool WaitFor(const std::function<bool()>& done)
{
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

#endif
