#include "foundation/grpobserver.h"

#include <algorithm> // sort, equal_range, find

#include "foundation/grpsubject.h"
#include "foundation/knomemory.h"
#include "foundation/kprefetch.h"

GRPOBSERVER::~GRPOBSERVER()
{
  LeaveSubjectsSetAside();
  for (uint32_t i = 0; i < subjects.size; i++)
  {
    GRPSUBJECT* subject = subjects.data[i];
    if (!subject)
      continue;
    Forget(subject);
    // Listed there once per subscription.
    while (subject->Lists(this))
      subject->RemoveObserver(this);
  }
}

bool GRPOBSERVER::Subscribe(GRPSUBJECT* subject)
{
  return subject && SubscribeAt(-1, subject);
}

bool GRPOBSERVER::SubscribeInFreeSlot(GRPSUBJECT* subject)
{
  if (!subject)
    return false;
  // An index refused now is made at a later call.
  KNOMEMORY::Run([this] { IndexSubjectsWhenLong(); return true; }, [] { return false; });
  return SubscribeAt(FindFreeSlot(), subject);
}

bool GRPOBSERVER::SubscribeAt(int free, GRPSUBJECT* subject)
{
  // Listed here first; a subject that cannot list this has it taken back:
  // both sides or neither.
  uint32_t slot = 0;
  if (!KNOMEMORY::Run([&] { slot = PutSubject(free, subject); return true; }, [] { return false; }))
    return false;
  if (KNOMEMORY::Run([&] { return subject->AddObserver(this); }, [] { return false; }))
    return true;
  TakeBackSubject(slot);
  return false;
}

void GRPOBSERVER::SubscribeOrThrow(GRPSUBJECT* subject)
{
  if (subject && !Subscribe(subject))
    throw std::bad_alloc();
}

bool GRPOBSERVER::Unsubscribe(GRPSUBJECT* subject)
{
  if (!subject)
    return true;
  // One subscription undone on both sides: a pair subscribed twice stays
  // subscribed once, each side listing the other as often.
  int slot = FindSubject(subject);
  if (slot >= 0)
    Vacate((uint32_t)slot);
  return subject->RemoveObserver(this);
}

bool GRPOBSERVER::UnsubscribeAt(uint32_t slot, GRPSUBJECT* subject)
{
  Vacate(slot);
  // Listed no more here (and no list set aside), the subject has nothing
  // to make this forget.
  const bool listed = index ? index->asideOpen || index->slots.Places(subject) : subjects.Find(subject) >= 0;
  return subject->DropObserver(this, listed);
}

void GRPOBSERVER::Forget(GRPSUBJECT* subject)
{
  if (index && subject)
  {
    // Noted only when its entry set aside may still be there; with no
    // room to note it, every entry of it set aside is struck now.
    if (index->asideOpen && (!StrikeNear(subject) || !index->single) &&
        !KNOMEMORY::Run([&] { index->left.push_back(subject); return true; }, [] { return false; }))
      StrikeEvery(subject);
    if (!index->slots.Empty())
      index->slots.VacateAll(subjects, subject);
    return;
  }
  for (uint32_t i = 0; i < subjects.size; i++)
    if (subjects.data[i] == subject)
      Vacate(i);
}

uint32_t GRPOBSERVER::ClearSubjects()
{
  if (index)
  {
    index->slots.VacateEvery(subjects);
    return subjects.size;
  }
  for (uint32_t i = 0; i < subjects.size; i++)
    Vacate(i);
  return subjects.size;
}

void GRPOBSERVER::LeaveEachSubject()
{
  // The list and the index are empty before the first subject is told, so
  // that its forgetting this observer finds nothing to look for.
  const uint32_t count = subjects.size;
  subjects.size = 0;
  if (index)
    index->slots.Clear();
  for (uint32_t i = 0; i < count; i++)
  {
    GRPSUBJECT* subject = subjects.data[i];
    subjects.data[i] = nullptr;
    if (subject)
      subject->RemoveObserver(this);
  }
}

void GRPOBSERVER::SetSubjectsAside()
{
  if (!index || index->asideOpen)
    return;
  // The list's array changes hands; the old index goes now, while few
  // blocks wait to be merged by the allocator.
  KVECTOR<GRPSUBJECT*>& aside = index->aside;
  aside.Swap(subjects);
  // Each subject listed once: as many entries as subjects indexed.
  size_t listed = 0;
  for (uint32_t i = 0; i < aside.size; i++)
    listed += aside.data[i] != nullptr;
  index->single = listed == index->slots.Items();
  index->slots = KSLOTINDEX<GRPSUBJECT*>();
  CopySpots();
  index->near = aside.size;
  index->asideOpen = true;
}

// Subjects mostly go in about the order they were subscribed in, or the
// reverse (an owner deleting its lists from the end): a few entries on
// each side of the last one found, nearest first, are enough to find most.
bool GRPOBSERVER::StrikeNear(GRPSUBJECT* subject)
{
  const int at = index->aside.FindNear(index->near, 8, [subject](GRPSUBJECT* entry) { return entry == subject; });
  if (at < 0)
    return false;
  index->aside.data[at] = nullptr;
  index->near = (uint32_t)at;
  return true;
}

void GRPOBSERVER::StrikeEvery(GRPSUBJECT* subject)
{
  KVECTOR<GRPSUBJECT*>& aside = index->aside;
  for (uint32_t i = 0; i < aside.size; i++)
    if (aside.data[i] == subject)
      aside.data[i] = nullptr;
}

void GRPOBSERVER::LeaveSubjectsSetAside()
{
  if (!index || !index->asideOpen)
    return;
  index->asideOpen = false;
  KVECTOR<GRPSUBJECT*> aside;
  aside.Swap(index->aside);
  std::vector<GRPSUBJECT*> left;
  left.swap(index->left);
  // Leaving needs no memory: with no room to sort, the entries are matched
  // where they stand.
  if (!KNOMEMORY::Run([&] { LeaveSorted(aside, left); return true; }, [] { return false; }))
    LeaveInPlace(aside, left);
}

void GRPOBSERVER::LeaveSorted(const KVECTOR<GRPSUBJECT*>& aside, const std::vector<GRPSUBJECT*>& left)
{
  // The entries not struck (usually few), sorted; those whose subject is
  // among the ones that left are struck now, and the rest are left. Room
  // is had before anything is left.
  std::vector<GRPSUBJECT*> still;
  for (uint32_t i = 0; i < aside.size; i++)
    if (aside.data[i])
      still.push_back(aside.data[i]);
  if (still.empty())
    return;
  std::sort(still.begin(), still.end());
  std::vector<bool> dropped(still.size(), false);
  for (GRPSUBJECT* subject : left)
  {
    auto run = std::equal_range(still.begin(), still.end(), subject);
    for (auto at = run.first; at != run.second; ++at)
      dropped[at - still.begin()] = true;
  }
  // Each subject drops this observer once per entry, but never below the
  // entries listed since: a subscription undone meanwhile (from either
  // side) may have taken one of the set-aside entries' places there.
  for (size_t i = 0; i < still.size();)
  {
    size_t end = i + 1;
    while (end < still.size() && still[end] == still[i])
      end++;
    if (!dropped[i])
      LeaveDownTo(still[i], (uint32_t)(end - i));
    i = end;
  }
}

void GRPOBSERVER::LeaveInPlace(KVECTOR<GRPSUBJECT*>& aside, const std::vector<GRPSUBJECT*>& left)
{
  // Each subject's entries counted and struck at its first; one that left
  // is not told.
  for (uint32_t i = 0; i < aside.size; i++)
  {
    GRPSUBJECT* subject = aside.data[i];
    if (!subject)
      continue;
    uint32_t entries = 0;
    for (uint32_t j = i; j < aside.size; j++)
      if (aside.data[j] == subject)
      {
        aside.data[j] = nullptr;
        entries++;
      }
    if (std::find(left.begin(), left.end(), subject) == left.end())
      LeaveDownTo(subject, entries);
  }
}

void GRPOBSERVER::LeaveDownTo(GRPSUBJECT* subject, uint32_t entries)
{
  const KSLOTINDEX<GRPSUBJECT*>::PLACES* at = index->slots.Places(subject);
  const uint32_t keep = at ? at->count : 0;
  const KVECTOR<GRPOBSERVER*>& observers = *subject->GetObservers();
  uint32_t listed = 0;
  for (uint32_t i = 0; i < observers.size; i++)
    listed += observers.data[i] == this;
  for (; entries && listed > keep; entries--, listed--)
    subject->RemoveObserver(this);
}

//----------------------------------------------------------------------------
// Index
//----------------------------------------------------------------------------
void GRPOBSERVER::IndexSubjects()
{
  LeaveSubjectsSetAside();
  // Made aside: refused memory leaves the list as it was indexed, or not.
  std::unique_ptr<INDEX> made(new INDEX());
  made->slots.Build(subjects);
  index = std::move(made);
  CopySpots();
}

int GRPOBSERVER::FindSubject(GRPSUBJECT* subject) const
{
  return index ? index->slots.Find(subjects, subject) : subjects.Find(subject);
}

void GRPOBSERVER::PrefetchSubject(GRPSUBJECT* subject) const
{
  if (index)
    index->slots.Prefetch(subject);
}

void GRPOBSERVER::PrefetchSubjectEntry(GRPSUBJECT* subject) const
{
  if (!index)
    return;
  const KSLOTINDEX<GRPSUBJECT*>::PLACES* at = index->slots.Places(subject);
  if (at && at->first < subjects.size)
    KPREFETCH::Line(&subjects.data[at->first]);
}

int GRPOBSERVER::FindFreeSlot() const
{
  return index ? index->slots.FreeSlot(subjects) : subjects.Find(nullptr);
}

uint32_t GRPOBSERVER::PutSubject(int slot, GRPSUBJECT* subject)
{
  if (index)
  {
    const uint32_t at = index->slots.Put(subjects, slot, subject);
    CopySpots();
    return at;
  }
  if (slot >= 0)
    subjects.data[slot] = subject;
  else
    subjects.Add(subject);
  return slot >= 0 ? (uint32_t)slot : subjects.size - 1;
}

void GRPOBSERVER::TakeBackSubject(uint32_t slot)
{
  if (index)
  {
    index->slots.TakeBack(subjects, slot);
    return;
  }
  subjects.data[slot] = nullptr;
  if (slot + 1 == subjects.size)
    subjects.size--;
}

void GRPOBSERVER::CopySpots()
{
  if (index)
    index->slots.CopySpots(subjectSpots);
  else
    subjectSpots.Clear();
}

void GRPOBSERVER::Vacate(uint32_t slot)
{
  if (index)
    index->slots.Vacate(subjects, slot);
  else
    subjects.data[slot] = nullptr;
}
