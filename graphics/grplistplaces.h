#ifndef MOPRA_GRAPHICS_GRPLISTPLACES_H
#define MOPRA_GRAPHICS_GRPLISTPLACES_H

#include <algorithm>  // sort, binary_search
#include <atomic>
#include <cstdint>
#include <functional> // greater
#include <new>        // std::bad_alloc
#include <vector>

#include "foundation/grpsubject.h"
#include "foundation/kflatmap.h"
#include "foundation/knomemory.h"
#include "foundation/kvector.h"

// Where each entry of one of a scene's lists is, so that a subject leaves
// the list in constant time (amortized) however long it is.
//
// The index is one flat table (a subject listed twice has two entries).
// An unordered list fills the gap with its last entry. An ordered list
// keeps its order: the gap holds null until more than half the list is
// gaps, or until Close; the scene's own walks skip nulls.
//
// The list is also reachable from outside its owner (Lend): the next
// operation then reads it again, as it does when its size is not the one
// recorded.
class GRPLISTPLACES
{
public:
  explicit GRPLISTPLACES(bool ordered) : ordered(ordered) {}

  template <typename T>
  bool Append(KVECTOR<T*>& list, T* item)
  {
    Check(list);
    if (!list.Add(item))
      return false;
    // Refused memory (std::bad_alloc) leaves the list as it was.
    try
    {
      places.Insert(static_cast<GRPSUBJECT*>(item), list.size - 1);
    }
    catch (const std::bad_alloc&)
    {
      list.data[--list.size] = nullptr;
      throw;
    }
    recorded = list.size;
    return true;
  }

  // Takes back the entry the last Append made; asks for nothing.
  template <typename T>
  void TakeLast(KVECTOR<T*>& list)
  {
    const uint32_t last = list.size - 1;
    places.EraseIf(static_cast<GRPSUBJECT*>(list.data[last]), [last](uint32_t slot) { return slot == last; }, true);
    list.data[last] = nullptr;
    list.size = last;
    recorded = list.size;
  }

  // Asks ahead for the index's lines of the subject.
  void Prefetch(GRPSUBJECT* subject) const { places.Prefetch(subject); }

  template <typename T>
  bool Contains(KVECTOR<T*>& list, GRPSUBJECT* subject)
  {
    Check(list);
    return subject && places.Find(subject);
  }

  // Entries that are not gaps.
  template <typename T>
  uint32_t Count(KVECTOR<T*>& list)
  {
    Check(list);
    return (uint32_t)places.Size();
  }

  // Takes every entry of the subject out of the list; asks for no memory
  // it cannot do without (the index is then made again at the next read).
  template <typename T>
  void Drop(KVECTOR<T*>& list, GRPSUBJECT* subject)
  {
    if (!KNOMEMORY::Run([&] { return DropIndexed(list, subject); }, [] { return false; }))
      DropInPlace(list, subject);
  }

  // The last entry after the gaps at the end are cut off; null when empty.
  template <typename T>
  T* Last(KVECTOR<T*>& list)
  {
    Check(list);
    while (list.size && !list.data[list.size - 1])
      list.data[--list.size] = nullptr;
    recorded = list.size;
    return list.size ? list.data[list.size - 1] : nullptr;
  }

  // Closes the gaps, keeping the order.
  template <typename T>
  void Close(KVECTOR<T*>& list)
  {
    Check(list);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < list.size; i++)
      if (list.data[i])
        list.data[kept++] = list.data[i];
    for (uint32_t i = kept; i < list.size; i++)
      list.data[i] = nullptr;
    if (kept != list.size)
    {
      list.size = kept;
      Place(list);
    }
  }

  // For an owner emptying the list from the end: from BeginStrikes until
  // Forget, Strike nulls every entry of a subject and leaves the index as
  // it is. The list may get shorter meanwhile, never moved behind the
  // index. An entry near the last one struck is found without the index;
  // its subject is noted, and StrikeAgain strikes any other entry of it
  // before the owner walks what is left (for a list whose entries go in
  // about their order, or the reverse: nearFirst).
  template <typename T>
  void BeginStrikes(KVECTOR<T*>& list, bool nearFirst)
  {
    // Without room for the index, strikes look along the list.
    if (!KNOMEMORY::Run([&] { Check(list); return true; }, [] { return false; }))
      Stale();
    near = list.size;
    nearby = nearFirst;
  }

  // Asks for no memory it cannot do without.
  template <typename T>
  void Strike(KVECTOR<T*>& list, GRPSUBJECT* subject)
  {
    if (lent.load(std::memory_order_relaxed) && lent.exchange(false) && !Describes(list) &&
        !KNOMEMORY::Run([&] { Place(list); return true; }, [] { return false; }))
      Stale();
    const int at =
      nearby ? list.FindNear(near, 8, [subject](T* entry) { return static_cast<GRPSUBJECT*>(entry) == subject; }) : -1;
    if (at >= 0)
    {
      list.data[at] = nullptr;
      near = (uint32_t)at;
      // With no room to note it, its other entries are struck now.
      if (!KNOMEMORY::Run([&] { struck.push_back(subject); return true; }, [] { return false; }))
        StrikeEvery(list, subject);
      return;
    }
    if (recorded == UINT32_MAX)
    {
      StrikeEvery(list, subject);
      return;
    }
    places.Each(subject, [&list, subject](uint32_t slot) {
      if (slot < list.size && static_cast<GRPSUBJECT*>(list.data[slot]) == subject)
        list.data[slot] = nullptr;
    });
  }

  // Ends the strikes near: the entries left whose subject was struck near
  // are struck too (a subject listed twice), by one sorted pass, or one
  // walk a subject without room for it.
  template <typename T>
  void StrikeAgain(KVECTOR<T*>& list)
  {
    nearby = false;
    if (!KNOMEMORY::Run([&] { StrikeAgainSorted(list); return true; }, [] { return false; }))
      for (GRPSUBJECT* subject : struck)
        StrikeEvery(list, subject);
    std::vector<GRPSUBJECT*>().swap(struck);
  }

  // Nulls every entry of the subject, looking along the list.
  template <typename T>
  static void StrikeEvery(KVECTOR<T*>& list, GRPSUBJECT* subject)
  {
    for (uint32_t i = 0; i < list.size; i++)
      if (static_cast<GRPSUBJECT*>(list.data[i]) == subject)
        list.data[i] = nullptr;
  }

  // The list is handed out: it may change behind the index.
  void Lend() { lent = true; }
  // For a list emptied by its owner.
  void Forget()
  {
    nearby = false;
    std::vector<GRPSUBJECT*>().swap(struck);
    places.Clear();
    recorded = 0;
    lent = false;
  }

private:
  template <typename T>
  void StrikeAgainSorted(KVECTOR<T*>& list)
  {
    std::vector<GRPSUBJECT*> left;
    for (uint32_t i = 0; i < list.size && !struck.empty(); i++)
      if (list.data[i])
        left.push_back(static_cast<GRPSUBJECT*>(list.data[i]));
    std::sort(left.begin(), left.end());
    for (GRPSUBJECT* subject : struck)
      if (std::binary_search(left.begin(), left.end(), subject))
        StrikeEvery(list, subject);
  }

  // Drop through the index: false, the list as it was, when its lines were
  // not all had (std::bad_alloc).
  template <typename T>
  bool DropIndexed(KVECTOR<T*>& list, GRPSUBJECT* subject)
  {
    Check(list);
    if (!Holds(list, subject))
      Place(list);
    if (!places.Find(subject))
      return true;
    if (ordered)
    {
      places.Each(subject, [&list](uint32_t slot) { list.data[slot] = nullptr; });
      places.EraseIf(subject, [](uint32_t) { return true; });
      if (2 * places.Size() < list.size)
        Close(list);
    }
    else
    {
      // Each gap, from the last down, takes the last entry, which is then
      // never the subject. One gap (the usual case) needs no list of them.
      size_t found = 0;
      uint32_t single = 0;
      std::vector<uint32_t> gaps;
      places.Each(subject, [&](uint32_t slot) {
        if (found++ == 0)
          single = slot;
        else
        {
          if (found == 2)
            gaps.push_back(single);
          gaps.push_back(slot);
        }
      });
      places.EraseIf(subject, [](uint32_t) { return true; });
      if (found == 1)
        FillGap(list, single);
      std::sort(gaps.begin(), gaps.end(), std::greater<uint32_t>());
      for (uint32_t gap : gaps)
        FillGap(list, gap);
    }
    recorded = list.size;
    return true;
  }

  // Drop without the index, which is made again at the next read.
  template <typename T>
  void DropInPlace(KVECTOR<T*>& list, GRPSUBJECT* subject)
  {
    for (uint32_t i = list.size; i-- > 0;)
    {
      if (static_cast<GRPSUBJECT*>(list.data[i]) != subject)
        continue;
      // An unordered list fills the gap with its last entry.
      list.data[i] = ordered ? nullptr : list.data[list.size - 1];
      if (!ordered)
        list.data[--list.size] = nullptr;
    }
    Stale();
  }

  // The index no longer describes the list: read again at the next use.
  void Stale()
  {
    places.Clear();
    recorded = UINT32_MAX;
  }

  // A list lent out is read again, but the index is built anew only when
  // the list is no longer what it records.
  template <typename T>
  void Check(KVECTOR<T*>& list)
  {
    const bool wasLent = lent.exchange(false);
    if (list.size != recorded || (wasLent && !Describes(list)))
      Place(list);
  }

  // Whether every entry is recorded at its slot and nothing else is.
  template <typename T>
  bool Describes(KVECTOR<T*>& list)
  {
    size_t listed = 0;
    for (uint32_t i = 0; i < list.size; i++)
    {
      if (!list.data[i])
        continue;
      listed++;
      if (!RecordedAt(static_cast<GRPSUBJECT*>(list.data[i]), i))
        return false;
    }
    return listed == places.Size();
  }

  bool RecordedAt(GRPSUBJECT* subject, uint32_t slot)
  {
    bool found = false;
    places.Each(subject, [&found, slot](uint32_t at) { found = found || at == slot; });
    return found;
  }

  // Whether the places recorded for the subject still hold it.
  template <typename T>
  bool Holds(KVECTOR<T*>& list, GRPSUBJECT* subject)
  {
    bool holds = true;
    places.Each(subject, [&](uint32_t at) {
      holds = holds && at < list.size && static_cast<GRPSUBJECT*>(list.data[at]) == subject;
    });
    return holds;
  }

  template <typename T>
  void Place(KVECTOR<T*>& list)
  {
    // Read again next time should refused memory stop this half way.
    recorded = UINT32_MAX;
    places.Clear();
    for (uint32_t i = 0; i < list.size; i++)
      if (list.data[i])
        places.Insert(static_cast<GRPSUBJECT*>(list.data[i]), i);
    recorded = list.size;
  }

  template <typename T>
  void FillGap(KVECTOR<T*>& list, uint32_t gap)
  {
    uint32_t last = list.size - 1;
    if (gap != last)
    {
      T* moved = list.data[last];
      list.data[gap] = moved;
      bool moving = true;
      places.Each(static_cast<GRPSUBJECT*>(moved), [&moving, last, gap](uint32_t& slot) {
        if (moving && slot == last)
        {
          slot = gap;
          moving = false;
        }
      });
    }
    list.data[last] = nullptr;
    list.size--;
  }

  KFLATMAP<GRPSUBJECT*, uint32_t> places;
  uint32_t recorded = 0; // the list's size when last read or changed here
  bool ordered;
  std::atomic<bool> lent{false};
  // Strikes near the last one (see BeginStrikes), and the subjects struck
  // there.
  bool nearby = false;
  uint32_t near = 0;
  std::vector<GRPSUBJECT*> struck;
};

#endif
