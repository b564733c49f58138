/*
 * Looks for the subject in the observer's list before acting, so that watching twice makes one
 * subscription and unwatching a subject that is not watched does nothing.
 */
#include "graphics/grpobserving.h"

#include "foundation/grpobserver.h"
#include "foundation/grpsubject.h"

bool GRPOBSERVING::Watch(GRPOBSERVER* observer, GRPSUBJECT* subject)
{
  if (!subject)
    return false;
  return observer->FindSubject(subject) >= 0 || observer->SubscribeInFreeSlot(subject);
}

void GRPOBSERVING::Unwatch(GRPOBSERVER* observer, GRPSUBJECT* subject)
{
  const int slot = subject ? observer->FindSubject(subject) : -1;
  if (slot >= 0)
    observer->UnsubscribeAt((uint32_t)slot, subject);
}

void GRPOBSERVING::LeaveAll(GRPOBSERVER* observer)
{
  observer->LeaveEachSubject();
}
