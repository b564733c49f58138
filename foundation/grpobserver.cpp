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
  if (index && subject)
  {
    // The index knows every place of the subject.
    for (int at = FindSubject(subject); at >= 0; at = FindSubject(subject))
      Vacate((uint32_t)at);
  }
  else
  {
    for (uint32_t i = 0; i < subjects.size; i++)
      if (subjects.data[i] == subject)
        Vacate(i);
  }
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
    PlaceAt(i, subjects.data[i]);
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
  uint32_t first = at->second.first;
  return first < subjects.size && subjects.data[first] == subject ? (int)first : subjects.Find(subject);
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
  PlaceAt(at, subject);
}

void GRPOBSERVER::PlaceAt(uint32_t slot, GRPSUBJECT* subject)
{
  if (!subject)
  {
    index->empty.insert(slot);
    return;
  }
  auto known = index->places.emplace(subject, PLACES{slot, 0});
  PLACES& places = known.first->second;
  if (slot < places.first)
    places.first = slot;
  places.count++;
}

void GRPOBSERVER::Vacate(uint32_t slot)
{
  GRPSUBJECT* subject = subjects.data[slot];
  subjects.data[slot] = nullptr;
  if (!index)
    return;
  index->empty.insert(slot);
  auto at = index->places.find(subject);
  if (at == index->places.end())
    return;
  PLACES& places = at->second;
  if (--places.count == 0)
  {
    index->places.erase(at);
    return;
  }
  // Listed more than once: its next place becomes the first.
  if (places.first == slot)
  {
    uint32_t next = slot + 1;
    while (next < subjects.size && subjects.data[next] != subject)
      next++;
    places.first = next;
  }
}
