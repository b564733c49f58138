#include "graphics/grpobserving.h"

#include "foundation/grpobserver.h"
#include "foundation/grpsubject.h"

bool GRPOBSERVING::IsWatching(GRPOBSERVER* observer, GRPSUBJECT* subject)
{
  return subject && observer->FindSubject(subject) >= 0;
}

bool GRPOBSERVING::Watch(GRPOBSERVER* observer, GRPSUBJECT* subject)
{
  if (!subject)
    return false;
  if (observer->FindSubject(subject) >= 0)
    return true;
  observer->PutSubject(observer->FindFreeSlot(), subject);
  subject->AddObserver(observer);
  return true;
}

void GRPOBSERVING::Unwatch(GRPOBSERVER* observer, GRPSUBJECT* subject)
{
  if (IsWatching(observer, subject))
    observer->Unsubscribe(subject);
}

void GRPOBSERVING::LeaveAll(GRPOBSERVER* observer)
{
  observer->LeaveEachSubject();
}
