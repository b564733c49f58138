#ifndef MOPRA_FOUNDATION_KSLOTINDEX_H
#define MOPRA_FOUNDATION_KSLOTINDEX_H

#include <algorithm>  // max, push_heap, pop_heap
#include <functional> // greater
#include <new>        // std::bad_alloc
#include <vector>

#include "foundation/kflatmap.h"
#include "foundation/kvector.h"

// Index of a long list of pointers with empty (null) slots: where each item
// is first listed and how often, and every empty slot, so that finding an
// item or the first empty slot needs no scan. The list stays the caller's;
// each change to it is told here.
//
// A slot may also be struck: its item is gone and the slot is not empty
// either, but waits to be closed up (the caller's list moving later items
// down), so that a run of removals costs one move of the list, not one each.
template <typename T>
class KSLOTINDEX
{
public:
  // Where an item is listed: its first place and how many times.
  struct PLACES
  {
    uint32_t first;
    uint32_t count;
  };

  // Indexes the list as it stands.
  void Build(const KVECTOR<T>& list)
  {
    Clear();
    for (uint32_t i = 0; i < list.size; i++)
      PlaceAt(list, i, list.data[i]);
  }

  void Clear()
  {
    places.Clear();
    empty.clear();
    struck.clear();
    strikes = 0;
  }

  const PLACES* Places(T item) const { return places.Find(item); }
  bool Empty() const { return places.Empty(); }
  // How many different items are listed.
  size_t Items() const { return places.Size(); }
  void Prefetch(T item) const { places.Prefetch(item); }
  void CopySpots(KFLATMAPSPOTS& spots) const { places.CopySpots(spots); }

  // The item's first place in the list, or -1.
  int Find(const KVECTOR<T>& list, T item) const
  {
    if (!item)
      return list.Find(item);
    const PLACES* at = places.Find(item);
    if (!at)
      return -1;
    uint32_t first = at->first;
    return first < list.size && list.data[first] == item ? (int)first : list.Find(item);
  }

  // The first empty slot of the list, or -1.
  int FreeSlot(const KVECTOR<T>& list)
  {
    TrimEmpty(list);
    return empty.empty() ? -1 : (int)empty.front();
  }

  // Records what the slot now holds.
  void PlaceAt(const KVECTOR<T>& list, uint32_t slot, T item)
  {
    if (IsStruck(slot))
    {
      struck[slot] = false;
      strikes--;
    }
    if (!item)
    {
      PushEmpty(list, slot);
      return;
    }
    TrimEmpty(list);
    PLACES& at = *places.Emplace(item, PLACES{slot, 0}).first;
    if (slot < at.first)
      at.first = slot;
    at.count++;
  }

  // Puts the item into the slot (an empty one, or -1 for the list's end)
  // and records it; the slot. Refused memory (std::bad_alloc) leaves the
  // list and the index as they were.
  uint32_t Put(KVECTOR<T>& list, int slot, T item)
  {
    if (slot >= 0)
    {
      // Recorded while the slot still reads empty: it stays among the
      // empty ones until filled.
      PlaceAt(list, (uint32_t)slot, item);
      list.data[slot] = item;
      return (uint32_t)slot;
    }
    list.Add(item);
    try
    {
      PlaceAt(list, list.size - 1, item);
    }
    catch (const std::bad_alloc&)
    {
      list.data[--list.size] = T();
      throw;
    }
    return list.size - 1;
  }

  // Undoes the Put into the slot just made, asking for no memory: the slot
  // is empty again (or gone, at the list's end).
  void TakeBack(KVECTOR<T>& list, uint32_t slot)
  {
    T item = list.data[slot];
    list.data[slot] = T();
    Unplace(list, slot, item);
    if (slot + 1 == list.size)
      list.size--;
  }

  // Nulls the slot, which becomes empty.
  void Vacate(KVECTOR<T>& list, uint32_t slot)
  {
    T item = list.data[slot];
    list.data[slot] = nullptr;
    if (!item)
      return;
    PushEmpty(list, slot);
    Unplace(list, slot, item);
  }

  // Nulls the slot, which is struck (see above).
  // Refused memory (std::bad_alloc) leaves the list and the index as they
  // were.
  void Strike(KVECTOR<T>& list, uint32_t slot)
  {
    if (struck.size() <= slot)
      struck.resize(std::max<size_t>(list.size, slot + 1));
    T item = list.data[slot];
    list.data[slot] = nullptr;
    if (!struck[slot])
      strikes++;
    struck[slot] = true;
    if (item)
      Unplace(list, slot, item);
  }

  bool IsStruck(uint32_t slot) const { return slot < struck.size() && struck[slot]; }
  uint32_t Strikes() const { return strikes; }

  // Empties every slot the item holds.
  void VacateAll(KVECTOR<T>& list, T item)
  {
    const PLACES* at = places.Find(item);
    if (!at)
      return;
    uint32_t first = at->first;
    uint32_t left = at->count;
    places.Erase(item);
    if (first >= list.size || list.data[first] != item)
      first = 0;
    for (uint32_t i = first; left && i < list.size; i++)
      if (list.data[i] == item)
      {
        list.data[i] = nullptr;
        PushEmpty(list, i);
        left--;
      }
  }

  // Every slot empty: the ascending slots are a heap already.
  void VacateEvery(KVECTOR<T>& list)
  {
    Clear();
    empty.resize(list.size);
    for (uint32_t i = 0; i < list.size; i++)
    {
      list.data[i] = nullptr;
      empty[i] = i;
    }
  }

  // Closes up the struck slots, later items moving down, and indexes the
  // list again.
  void CloseUp(KVECTOR<T>& list)
  {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < list.size; i++)
      if (!IsStruck(i))
        list.data[kept++] = list.data[i];
    for (uint32_t i = kept; i < list.size; i++)
      list.data[i] = nullptr;
    list.size = kept;
    Build(list);
  }

  // Drops struck slots from the end of the list.
  void TrimStruck(KVECTOR<T>& list)
  {
    while (list.size && IsStruck(list.size - 1))
    {
      list.size--;
      struck[list.size] = false;
      strikes--;
    }
  }

private:
  KFLATMAP<T, PLACES> places;
  // Every empty slot, lowest on top (a min-heap); a slot filled or struck
  // since it was pushed stays until it reaches the top.
  std::vector<uint32_t> empty;
  std::vector<bool> struck;
  uint32_t strikes = 0;

  void Unplace(const KVECTOR<T>& list, uint32_t slot, T item)
  {
    PLACES* at = places.Find(item);
    if (!at)
      return;
    if (--at->count == 0)
    {
      places.Erase(item);
      return;
    }
    // Listed more than once: its next place becomes the first.
    if (at->first == slot)
    {
      uint32_t next = slot + 1;
      while (next < list.size && list.data[next] != item)
        next++;
      at->first = next;
    }
  }

  // Drops filled or struck slots from the top of the empty heap.
  void TrimEmpty(const KVECTOR<T>& list)
  {
    while (!empty.empty() &&
           (empty.front() >= list.size || list.data[empty.front()] || IsStruck(empty.front())))
    {
      std::pop_heap(empty.begin(), empty.end(), std::greater<uint32_t>());
      empty.pop_back();
    }
  }

  // Asks for no memory it may be refused (an entry taken out never fails):
  // a slot the heap has no room for is not offered again.
  void PushEmpty(const KVECTOR<T>& list, uint32_t slot)
  {
    // Filled slots left in the heap are dropped once they outnumber the list.
    const size_t limit = 2 * (size_t)list.size + 16;
    if (empty.size() > limit)
    {
      empty.clear();
      for (uint32_t i = 0; i < list.size && empty.size() < empty.capacity(); i++)
        if (!list.data[i] && i != slot && !IsStruck(i))
          empty.push_back(i);
    }
    // Room for every slot and the filled ones the heap may keep, taken at
    // once: a heap grown a step at a time during a run of removals would ask
    // the allocator for memory while it is busiest.
    if (empty.size() == empty.capacity())
    {
      try
      {
        empty.reserve(std::max(2 * empty.capacity(), limit + 1));
      }
      catch (const std::bad_alloc&)
      {
        return;
      }
    }
    empty.push_back(slot);
    std::push_heap(empty.begin(), empty.end(), std::greater<uint32_t>());
  }
};

#endif
