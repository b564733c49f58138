#ifndef MOPRA_FOUNDATION_KLIVESET_H
#define MOPRA_FOUNDATION_KLIVESET_H

#include <algorithm> // sort
#include <cstdint>
#include <functional> // less
#include <mutex>
#include <utility>
#include <vector>

// The live objects of one class, for any thread. Each object keeps its
// place in the set in a field of its own, so entering and leaving take
// constant time; leaving moves the last entry into the gap.
template <typename T>
class KLIVESET
{
public:
  static const uint32_t NOWHERE = UINT32_MAX;

  void Enter(const T* item, uint32_t* place)
  {
    std::lock_guard<std::mutex> guard(lock);
    *place = (uint32_t)entries.size();
    entries.emplace_back(item, place);
  }

  // A place that left holds NOWHERE.
  void Leave(uint32_t* place)
  {
    std::lock_guard<std::mutex> guard(lock);
    uint32_t at = *place;
    if (at >= entries.size() || entries[at].second != place)
      return;
    entries[at] = entries.back();
    *entries[at].second = at;
    entries.pop_back();
    *place = NOWHERE;
  }

  // Whether the pointer is live; it is never read.
  bool Contains(const T* item)
  {
    std::lock_guard<std::mutex> guard(lock);
    for (const ENTRY& entry : entries)
      if (entry.first == item)
        return true;
    return false;
  }

  uint32_t Count()
  {
    std::lock_guard<std::mutex> guard(lock);
    return (uint32_t)entries.size();
  }

  // The live objects ordered by address; the caller holds GetLock() for as
  // long as it reads them.
  std::vector<const T*> Sorted() const
  {
    std::vector<const T*> items;
    items.reserve(entries.size());
    for (const ENTRY& entry : entries)
      items.push_back(entry.first);
    std::sort(items.begin(), items.end(), std::less<const T*>());
    return items;
  }

  std::mutex& GetLock() { return lock; }

private:
  typedef std::pair<const T*, uint32_t*> ENTRY;
  std::mutex lock;
  std::vector<ENTRY> entries;
};

#endif
