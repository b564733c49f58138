/*
 * Owns a voice's play handle and keeps an atomic count of the voices that exist across all
 * threads.
 */
#include "platform/sndsource.h"

#include <atomic>

#include "platform/sndinstance.h"

namespace
{
std::atomic<int32_t> live{0};
} // namespace

SNDSOURCE::SNDSOURCE()
{
  live++;
}

SNDSOURCE::~SNDSOURCE()
{
  SetInstance(nullptr);
  live--;
}

void SNDSOURCE::SetInstance(SNDINSTANCE* value)
{
  // Setting the same handle again must not delete it.
  if (instance && instance != value)
    delete instance;
  instance = value;
}

bool SNDSOURCE::HasLiveInstance()
{
  return instance && instance->IsPlaying();
}

int32_t SNDSOURCE::GetLiveCount()
{
  return live;
}
