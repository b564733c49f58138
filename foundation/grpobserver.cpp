#include "foundation/grpobserver.h"

#include "foundation/grpsubject.h"

GRPOBSERVER::~GRPOBSERVER()
{
  ClearSubjects();
}

bool GRPOBSERVER::Subscribe(GRPSUBJECT* subject)
{
  if (!subject)
    return false;
  subject->AddObserver(this);
  subjects.Add(subject);
  return true;
}

bool GRPOBSERVER::Unsubscribe(GRPSUBJECT* subject)
{
  for (uint32_t i = 0; i < subjects.size; i++)
    if (subjects.data[i] == subject)
      subjects.data[i] = nullptr;
  return subject ? subject->RemoveObserver(this) : true;
}

uint32_t GRPOBSERVER::ClearSubjects()
{
  for (uint32_t i = 0; i < subjects.size; i++)
    subjects.data[i] = nullptr;
  return subjects.size;
}
