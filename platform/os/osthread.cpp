/*
 * Runs one entry function on a pthread and tracks whether it can still be joined. Start passes a
 * heap block to Run, which frees it, names the thread and calls the entry. Join and Detach each
 * end the joinable state, and the destructor detaches whatever was not joined.
 */
#include "platform/os/osthread.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>

struct OSTHREAD::IMPL
{
  pthread_t thread{};
  bool started = false;
  bool joinable = false;
  bool joined = false;
};

namespace
{
// Owned by the new thread, so that the thread object may go first.
struct START
{
  OSTHREAD::ENTRY entry;
  void* argument;
  std::string name;
};

void* Run(void* start)
{
  // Copied and freed before the entry runs, because the entry may end the thread through
  // ExitCurrent and never return here.
  START copy = *(START*)start;
  delete (START*)start;
  // Named by itself, so that the name holds before the entry runs.
  pthread_setname_np(pthread_self(), copy.name.c_str());
  copy.entry(copy.argument);
  return nullptr;
}
} // namespace

OSTHREAD::OSTHREAD() : impl(new IMPL)
{
}

OSTHREAD::~OSTHREAD()
{
  Detach();
  delete impl;
}

bool OSTHREAD::Start(const char* name, ENTRY entry, void* argument)
{
  if (impl->started || !entry)
    return false;
  START* start = new START{entry, argument, CutName(name)};
  if (pthread_create(&impl->thread, nullptr, Run, start) != 0)
  {
    // Run never started, so the block still belongs to this call.
    delete start;
    return false;
  }
  impl->started = true;
  impl->joinable = true;
  return true;
}

bool OSTHREAD::Join(uint32_t milliseconds)
{
  if (impl->joined)
    return true;
  // A thread waiting for its own end would never finish.
  if (!impl->joinable || IsCurrent())
    return false;
  int result;
  if (milliseconds == 0)
    result = pthread_join(impl->thread, nullptr);
  else
  {
    timespec until;
    // The timed join takes an absolute time. Waiting 2500 ms from a clock at 700000000 ns adds 2 s
    // and 500000000 ns; the sum of 1200000000 ns carries into a third second and leaves 200000000.
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += milliseconds / 1000;
    until.tv_nsec += (long)(milliseconds % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L)
    {
      until.tv_sec++;
      until.tv_nsec -= 1000000000L;
    }
    result = pthread_timedjoin_np(impl->thread, nullptr, &until);
  }
  // After a timeout the thread stays joinable, so Join may be called again.
  if (result != 0)
    return false;
  impl->joinable = false;
  impl->joined = true;
  return true;
}

void OSTHREAD::Detach()
{
  if (!impl->joinable)
    return;
  pthread_detach(impl->thread);
  impl->joinable = false;
}

bool OSTHREAD::IsStarted() const
{
  return impl->started;
}

bool OSTHREAD::IsJoined() const
{
  return impl->joined;
}

bool OSTHREAD::IsCurrent() const
{
  return impl->started && pthread_equal(impl->thread, pthread_self());
}

void OSTHREAD::ExitCurrent()
{
  pthread_exit(nullptr);
}

std::string OSTHREAD::CutName(const char* name)
{
  std::string cut = name ? name : "";
  // Linux refuses a longer name outright instead of shortening it.
  if (cut.size() > NAME_LIMIT)
    cut.resize(NAME_LIMIT);
  return cut;
}

std::string OSTHREAD::GetCurrentName()
{
  char name[NAME_LIMIT + 1] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof(name)) != 0)
    return std::string();
  return name;
}
