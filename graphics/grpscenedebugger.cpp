/*
 * Keeps one process-wide maker function in an atomic, so that one thread may register it while
 * another makes a debugger.
 */
#include "graphics/grpscenedebugger.h"

#include <atomic>

namespace
{
std::atomic<GRPSCENEDEBUGGER::MAKER> maker{nullptr};
} // namespace

void GRPSCENEDEBUGGER::SetMaker(MAKER value)
{
  maker = value;
}

GRPSCENEDEBUGGER* GRPSCENEDEBUGGER::Make(GRPSCENE* scene)
{
  MAKER make = maker;
  return make ? make(scene) : nullptr;
}
