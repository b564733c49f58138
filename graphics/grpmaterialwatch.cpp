/*
 * Links each watch of a material into a doubly linked list whose head the material holds, so that
 * a watch can leave without a search. Set moves a watch between lists by Leave, then Join; Gone
 * empties the list of a material that goes. Each list change runs under that material's own spin
 * lock, and no two locks are held together.
 */
#include "graphics/grpmaterialwatch.h"

#include "graphics/grpmaterial.h"
#include "graphics/grppassdrawlist.h"

namespace
{
// A material's list of watches is changed by the nodes of a loader thread
// while the main thread's change it: a short hold of its own.
class HOLD
{
public:
  explicit HOLD(std::atomic<bool>& held) : held(held)
  {
    // Waits by loads alone and tries the exchange again once the flag reads false.
    while (held.exchange(true, std::memory_order_acquire))
      while (held.load(std::memory_order_relaxed))
        ;
  }
  ~HOLD() { held.store(false, std::memory_order_release); }
  HOLD(const HOLD&) = delete;
  HOLD& operator=(const HOLD&) = delete;

private:
  std::atomic<bool>& held;
};
} // namespace

void GRPMATERIALWATCH::Set(GRPMATERIAL* value)
{
  if (value == material)
    return;
  if (drawSorted)
    GRPPASSDRAWLIST::StateChanged();
  Leave();
  Join(value);
}

void GRPMATERIALWATCH::Join(GRPMATERIAL* value)
{
  material = value;
  if (!value)
    return;
  HOLD hold(value->watchesHeld);
  previous = nullptr;
  next = value->watches;
  if (next)
    next->previous = this;
  value->watches = this;
}

void GRPMATERIALWATCH::Leave()
{
  if (!material)
    return;
  HOLD hold(material->watchesHeld);
  // Without a previous watch this one is the head, so the material's pointer moves on.
  if (previous)
    previous->next = next;
  else
    material->watches = next;
  if (next)
    next->previous = previous;
  previous = next = nullptr;
  material = nullptr;
}

void GRPMATERIALWATCH::Gone(GRPMATERIAL* going)
{
  bool sorted = false;
  {
    HOLD hold(going->watchesHeld);
    while (GRPMATERIALWATCH* watch = going->watches)
    {
      going->watches = watch->next;
      sorted = sorted || watch->drawSorted;
      watch->material = nullptr;
      watch->previous = watch->next = nullptr;
    }
  }
  // Reported once for all the watches, after the spin lock is let go.
  if (sorted)
    GRPPASSDRAWLIST::StateChanged();
}
