#ifndef MOPRA_GRAPHICS_GRPLISTPLACES_H
#define MOPRA_GRAPHICS_GRPLISTPLACES_H

#include <algorithm>  // sort
#include <atomic>
#include <cstdint>
#include <functional> // greater
#include <unordered_map>
#include <vector>

#include "foundation/grpsubject.h"
#include "foundation/kvector.h"

// Where each entry of one of a scene's lists is, so that a subject leaves
// the list in constant time (amortized) however long it is.
//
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
    list.GrowGeometrically();
    if (!list.Add(item))
      return false;
    places.emplace(static_cast<GRPSUBJECT*>(item), list.size - 1);
    recorded = list.size;
    return true;
  }

  template <typename T>
  bool Contains(KVECTOR<T*>& list, GRPSUBJECT* subject)
  {
    Check(list);
    return subject && places.count(subject);
  }

  // Entries that are not gaps.
  template <typename T>
  uint32_t Count(KVECTOR<T*>& list)
  {
    Check(list);
    return (uint32_t)places.size();
  }

  // Takes every entry of the subject out of the list.
  template <typename T>
  void Drop(KVECTOR<T*>& list, GRPSUBJECT* subject)
  {
    Check(list);
    if (!Holds(list, subject))
      Place(list);
    auto range = places.equal_range(subject);
    if (range.first == range.second)
      return;
    if (ordered)
    {
      for (auto at = range.first; at != range.second; ++at)
        list.data[at->second] = nullptr;
      places.erase(range.first, range.second);
      if (2 * places.size() < list.size)
        Close(list);
    }
    else
    {
      // Each gap, from the last down, takes the last entry, which is then
      // never the subject.
      std::vector<uint32_t> gaps;
      for (auto at = range.first; at != range.second; ++at)
        gaps.push_back(at->second);
      places.erase(range.first, range.second);
      std::sort(gaps.begin(), gaps.end(), std::greater<uint32_t>());
      for (uint32_t gap : gaps)
        FillGap(list, gap);
    }
    recorded = list.size;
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

  // The list is handed out: it may change behind the index.
  void Lend() { lent = true; }
  // For a list emptied by its owner.
  void Forget()
  {
    places.clear();
    recorded = 0;
    lent = false;
  }

private:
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
    return listed == places.size();
  }

  bool RecordedAt(GRPSUBJECT* subject, uint32_t slot)
  {
    auto range = places.equal_range(subject);
    for (auto at = range.first; at != range.second; ++at)
      if (at->second == slot)
        return true;
    return false;
  }

  // Whether the places recorded for the subject still hold it.
  template <typename T>
  bool Holds(KVECTOR<T*>& list, GRPSUBJECT* subject)
  {
    auto range = places.equal_range(subject);
    for (auto at = range.first; at != range.second; ++at)
      if (at->second >= list.size || static_cast<GRPSUBJECT*>(list.data[at->second]) != subject)
        return false;
    return true;
  }

  template <typename T>
  void Place(KVECTOR<T*>& list)
  {
    places.clear();
    for (uint32_t i = 0; i < list.size; i++)
      if (list.data[i])
        places.emplace(static_cast<GRPSUBJECT*>(list.data[i]), i);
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
      auto range = places.equal_range(static_cast<GRPSUBJECT*>(moved));
      for (auto at = range.first; at != range.second; ++at)
        if (at->second == last)
        {
          at->second = gap;
          break;
        }
    }
    list.data[last] = nullptr;
    list.size--;
  }

  std::unordered_multimap<GRPSUBJECT*, uint32_t> places;
  uint32_t recorded = 0; // the list's size when last read or changed here
  bool ordered;
  std::atomic<bool> lent{false};
};

#endif
