/*
 * Wraps a recursive pthread mutex whose setup result is kept in a flag, so that after a failed
 * setup Lock, TryLock and Unlock answer false without touching it.
 */
#include "platform/os/osmutex.h"

#include <pthread.h>

struct OSMUTEX::IMPL
{
  pthread_mutex_t mutex;
  bool valid = false;
};

OSMUTEX::OSMUTEX() : impl(new IMPL)
{
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0)
    return;
  if (pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0)
    impl->valid = pthread_mutex_init(&impl->mutex, &attributes) == 0;
  // The mutex no longer needs the attributes once it is initialized.
  pthread_mutexattr_destroy(&attributes);
}

OSMUTEX::~OSMUTEX()
{
  if (impl->valid)
    pthread_mutex_destroy(&impl->mutex);
  delete impl;
}

bool OSMUTEX::Lock()
{
  return impl->valid && pthread_mutex_lock(&impl->mutex) == 0;
}

bool OSMUTEX::TryLock()
{
  return impl->valid && pthread_mutex_trylock(&impl->mutex) == 0;
}

bool OSMUTEX::Unlock()
{
  return impl->valid && pthread_mutex_unlock(&impl->mutex) == 0;
}
