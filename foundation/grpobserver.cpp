#include "foundation/grpobserver.h"

#include <algorithm> // max, min, push_heap, pop_heap, sort, equal_range
#include <functional> // greater

#include "foundation/grpsubject.h"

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
    while (subject->GetObservers()->Find(this) >= 0)
      subject->RemoveObserver(this);
  }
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
  if (!subject)
    return true;
  // One subscription undone on both sides: a pair subscribed twice stays
  // subscribed once, each side listing the other as often.
  int slot = FindSubject(subject);
  if (slot >= 0)
    Vacate((uint32_t)slot);
  return subject->RemoveObserver(this);
}

void GRPOBSERVER::Forget(GRPSUBJECT* subject)
{
  if (index && subject)
  {
    // Noted only when its entry set aside may still be there.
    if (index->asideOpen && (!StrikeNear(subject) || !index->single))
      index->left.push_back(subject);
    if (!index->places.Empty())
      VacateAll(subject);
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
    // Every slot empty: the ascending slots are a heap already.
    for (uint32_t i = 0; i < subjects.size; i++)
      subjects.data[i] = nullptr;
    index->places.Clear();
    index->empty.resize(subjects.size);
    for (uint32_t i = 0; i < subjects.size; i++)
      index->empty[i] = i;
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
  {
    index->places.Clear();
    index->empty.clear();
  }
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
  index->single = listed == index->places.Size();
  index->places = KFLATMAP<GRPSUBJECT*, PLACES>();
  std::vector<uint32_t>().swap(index->empty);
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

void GRPOBSERVER::LeaveSubjectsSetAside()
{
  if (!index || !index->asideOpen)
    return;
  index->asideOpen = false;
  KVECTOR<GRPSUBJECT*> aside;
  aside.Swap(index->aside);
  std::vector<GRPSUBJECT*> left;
  left.swap(index->left);
  // The entries not struck (usually few), sorted; those whose subject is
  // among the ones that left are struck now, and the rest are left.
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

void GRPOBSERVER::LeaveDownTo(GRPSUBJECT* subject, uint32_t entries)
{
  const PLACES* at = index->places.Find(subject);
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
  const PLACES* at = index->places.Find(subject);
  if (!at)
    return -1;
  uint32_t first = at->first;
  return first < subjects.size && subjects.data[first] == subject ? (int)first : subjects.Find(subject);
}

void GRPOBSERVER::PrefetchSubject(GRPSUBJECT* subject) const
{
  if (index)
    index->places.Prefetch(subject);
}

int GRPOBSERVER::FindFreeSlot() const
{
  if (!index)
    return subjects.Find(nullptr);
  TrimEmpty();
  return index->empty.empty() ? -1 : (int)index->empty.front();
}

void GRPOBSERVER::TrimEmpty() const
{
  std::vector<uint32_t>& empty = index->empty;
  while (!empty.empty() && (empty.front() >= subjects.size || subjects.data[empty.front()]))
  {
    std::pop_heap(empty.begin(), empty.end(), std::greater<uint32_t>());
    empty.pop_back();
  }
}

void GRPOBSERVER::PushEmpty(uint32_t slot)
{
  std::vector<uint32_t>& empty = index->empty;
  // Filled slots left in the heap are dropped once they outnumber the list.
  const size_t limit = 2 * (size_t)subjects.size + 16;
  if (empty.size() > limit)
  {
    empty.clear();
    for (uint32_t i = 0; i < subjects.size; i++)
      if (!subjects.data[i] && i != slot)
        empty.push_back(i);
  }
  // Room for every slot and the filled ones the heap may keep, taken at
  // once: a heap grown a step at a time during a run of removals would ask
  // the allocator for memory while it is busiest.
  if (empty.size() == empty.capacity())
    empty.reserve(std::max(2 * empty.capacity(), limit + 1));
  empty.push_back(slot);
  std::push_heap(empty.begin(), empty.end(), std::greater<uint32_t>());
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
  TrimEmpty();
  PlaceAt(at, subject);
}

void GRPOBSERVER::PlaceAt(uint32_t slot, GRPSUBJECT* subject)
{
  if (!subject)
  {
    PushEmpty(slot);
    return;
  }
  PLACES& places = *index->places.Emplace(subject, PLACES{slot, 0}).first;
  if (slot < places.first)
    places.first = slot;
  places.count++;
}

// The index knows the first place of the subject and how many it has.
void GRPOBSERVER::VacateAll(GRPSUBJECT* subject)
{
  const PLACES* at = index->places.Find(subject);
  if (!at)
    return;
  uint32_t first = at->first;
  uint32_t left = at->count;
  index->places.Erase(subject);
  if (first >= subjects.size || subjects.data[first] != subject)
    first = 0;
  for (uint32_t i = first; left && i < subjects.size; i++)
    if (subjects.data[i] == subject)
    {
      subjects.data[i] = nullptr;
      PushEmpty(i);
      left--;
    }
}

void GRPOBSERVER::Vacate(uint32_t slot)
{
  GRPSUBJECT* subject = subjects.data[slot];
  subjects.data[slot] = nullptr;
  if (!index || !subject)
    return;
  PushEmpty(slot);
  PLACES* at = index->places.Find(subject);
  if (!at)
    return;
  PLACES& places = *at;
  if (--places.count == 0)
  {
    index->places.Erase(subject);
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
