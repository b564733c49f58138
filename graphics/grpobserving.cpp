#include "graphics/grpobserving.h"

#include "foundation/grpobserver.h"
#include "foundation/grpsubject.h"

bool GRPOBSERVING::IsWatching(GRPOBSERVER* observer, GRPSUBJECT* subject)
{
  return subject && observer->GetSubjects()->Find(subject) >= 0;
}

bool GRPOBSERVING::Watch(GRPOBSERVER* observer, GRPSUBJECT* subject)
{
  if (!subject)
    return false;
  KVECTOR<GRPSUBJECT*>* subjects = observer->GetSubjects();
  if (subjects->Find(subject) >= 0)
    return true;
  int slot = subjects->Find(nullptr);
  if (slot >= 0)
    subjects->data[slot] = subject;
  else
    subjects->Add(subject);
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
  KVECTOR<GRPSUBJECT*>* subjects = observer->GetSubjects();
  for (uint32_t i = 0; i < subjects->size; i++)
  {
    GRPSUBJECT* subject = subjects->data[i];
    subjects->data[i] = nullptr;
    if (subject)
      subject->RemoveObserver(observer);
  }
  subjects->size = 0;
}
