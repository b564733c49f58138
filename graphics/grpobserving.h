#ifndef MOPRA_GRAPHICS_GRPOBSERVING_H
#define MOPRA_GRAPHICS_GRPOBSERVING_H

#include "foundation/grpobserver.h"
#include "foundation/knomemory.h"

class GRPSUBJECT;

// Subscriptions that are made once per subject and undone in full: the
// observer's subject list reuses its free slots, and leaving tells every
// subject, so that a subject outliving its observer never calls it.
namespace GRPOBSERVING
{
// Subscribes unless already subscribed; false for a null subject, and
// false with neither side changed when memory is refused.
bool Watch(GRPOBSERVER* observer, GRPSUBJECT* subject);
// Unsubscribes when subscribed.
void Unwatch(GRPOBSERVER* observer, GRPSUBJECT* subject);
// Leaves every subject (each removes the observer) and empties the list.
void LeaveAll(GRPOBSERVER* observer);

// Runs list(), which may answer false or throw std::bad_alloc; unless it
// answers true, undo() takes back what was made for it. False then.
template <class LIST, class UNDO>
bool ListedOrUndone(LIST list, UNDO undo)
{
  if (KNOMEMORY::Run(list, [] { return false; }))
    return true;
  undo();
  return false;
}

// Watches the subject (unless already watched), then lists it with list():
// true with both, false with neither (a watch made here is taken back).
template <class LIST>
bool WatchListed(GRPOBSERVER* observer, GRPSUBJECT* subject, LIST list)
{
  const bool watched = subject && observer->FindSubject(subject) >= 0;
  if (!Watch(observer, subject))
    return false;
  return ListedOrUndone(list, [&] {
    if (!watched)
      Unwatch(observer, subject);
  });
}
} // namespace GRPOBSERVING

#endif
