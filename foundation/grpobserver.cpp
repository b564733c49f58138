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
  PutSubject(-1, subject);
  return true;
}

bool GRPOBSERVER::Unsubscribe(GRPSUBJECT* subject)
{
  for (uint32_t i = 0; i < subjects.size; i++)
    if (subjects.data[i] == subject)
      Vacate(i);
  return subject ? subject->RemoveObserver(this) : true;
}

uint32_t GRPOBSERVER::ClearSubjects()
{
  for (uint32_t i = 0; i < subjects.size; i++)
    Vacate(i);
  return subjects.size;
}

//----------------------------------------------------------------------------
// Index
//----------------------------------------------------------------------------
void GRPOBSERVER::IndexSubjects()
{
  index.reset(new INDEX());
  for (uint32_t i = 0; i < subjects.size; i++)
  {
    if (subjects.data[i])
      index->places.emplace(subjects.data[i], i);
    else
      index->empty.insert(i);
  }
}

void GRPOBSERVER::ResetSubjectIndex()
{
  if (index)
    IndexSubjects();
}

int GRPOBSERVER::FindSubject(GRPSUBJECT* subject) const
{
  if (!index || !subject)
    return subjects.Find(subject);
  auto at = index->places.find(subject);
  if (at == index->places.end())
    return -1;
  return at->second < subjects.size && subjects.data[at->second] == subject ? (int)at->second : subjects.Find(subject);
}

int GRPOBSERVER::FindFreeSlot() const
{
  if (!index)
    return subjects.Find(nullptr);
  for (uint32_t slot : index->empty)
    if (slot < subjects.size && !subjects.data[slot])
      return (int)slot;
  return -1;
}

void GRPOBSERVER::PutSubject(int slot, GRPSUBJECT* subject)
{
  uint32_t at = slot >= 0 ? (uint32_t)slot : subjects.size;
  if (slot >= 0)
    subjects.data[at] = subject;
  else
    subjects.Add(subject);
  if (!index)
    return;
  index->empty.erase(at);
  if (subject)
    index->places.emplace(subject, at);
  else
    index->empty.insert(at);
}

void GRPOBSERVER::Vacate(uint32_t slot)
{
  GRPSUBJECT* subject = subjects.data[slot];
  subjects.data[slot] = nullptr;
  if (!index)
    return;
  index->empty.insert(slot);
  auto at = index->places.find(subject);
  if (at != index->places.end() && at->second == slot)
    index->places.erase(at);
}
