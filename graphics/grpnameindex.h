#ifndef MOPRA_GRAPHICS_GRPNAMEINDEX_H
#define MOPRA_GRAPHICS_GRPNAMEINDEX_H

#include <algorithm> // sort
#include <cstdint>
#include <functional> // std::hash
#include <new>        // std::bad_alloc
#include <string_view>
#include <vector>

#include "foundation/grpstring.h"
#include "foundation/kflatmap.h"

// Objects filed by name beside a list that keeps them in order, so that the
// earliest listed object of a name is found without walking the list. Each
// entry keeps the place it was filed in: entries of one name stay in list
// order through renames and removals. An object listed twice has two
// entries, both under its one name.
//
// Entries are filed in flat tables under the hash of the name (no copy of
// a name, no block per entry): a look-up may meet an object of another name
// of the same hash, which the caller's accept tells apart by its name.
template <typename T>
class GRPNAMEINDEX
{
public:
  // Files the object under the name, after every entry filed before. A
  // refusal (std::bad_alloc) files nothing.
  void Add(T* object, const GRPSTRING& name)
  {
    const uint64_t* known = keys.Find(object);
    const uint64_t key = known ? *known : Hash(name.Get() ? name.Get() : u"");
    const uint64_t order = next;
    entries.Insert(key, {order, object});
    if (!known)
    {
      try
      {
        keys.Insert(object, key);
      }
      catch (const std::bad_alloc&)
      {
        entries.EraseIf(key, [order](ENTRY& entry) { return entry.order == order; }, true);
        throw;
      }
    }
    next++;
  }

  // Takes out the object's earliest entry; false when it has none.
  bool Remove(T* object)
  {
    const uint64_t* known = keys.Find(object);
    if (!known)
      return false;
    const uint64_t key = *known;
    uint64_t earliest = UINT64_MAX;
    size_t count = 0;
    entries.Each(key, [&](const ENTRY& entry) {
      if (entry.object != object)
        return;
      earliest = std::min(earliest, entry.order);
      count++;
    });
    entries.EraseIf(key, [earliest](ENTRY& entry) { return entry.order == earliest; }, true);
    if (count <= 1)
      keys.Erase(object);
    return true;
  }

  // Files the object's entries under its new name, each in its place.
  void Rename(T* object, const GRPSTRING& name)
  {
    uint64_t* known = keys.Find(object);
    const uint64_t key = Hash(name.Get() ? name.Get() : u"");
    if (!known || *known == key)
      return;
    // Room for the moving entries first; then as many go as come: the
    // table does not grow, and nothing is refused.
    SMALL moving;
    size_t count = 0;
    entries.Each(*known, [&](const ENTRY& entry) { count += entry.object == object; });
    if (count > SMALL::HELD)
      moving.more.reserve(count - SMALL::HELD);
    entries.EraseIf(*known, [&](ENTRY& entry) {
      if (entry.object != object)
        return false;
      moving.Push(entry);
      return true;
    });
    for (size_t k = 0; k < moving.count; k++)
      entries.Insert(key, moving.At(k));
    *known = key;
  }

  // The earliest object filed under the name that accept(object) takes, or
  // null.
  template <class ACCEPT>
  T* Find(const char16_t* name, ACCEPT accept) const
  {
    if (!name)
      return nullptr;
    SMALL filed;
    entries.Each(Hash(name), [&](const ENTRY& entry) { filed.Push(entry); });
    filed.Sort();
    for (size_t k = 0; k < filed.count; k++)
      if (accept(filed.At(k).object))
        return filed.At(k).object;
    return nullptr;
  }

  bool Lists(T* object) const { return keys.Find(object) != nullptr; }

  void Clear()
  {
    entries.Clear();
    keys.Clear();
  }

private:
  struct ENTRY
  {
    uint64_t order;
    T* object;
  };

  // A few entries in place, more on the heap.
  struct SMALL
  {
    static const size_t HELD = 8;
    ENTRY held[HELD];
    std::vector<ENTRY> more;
    size_t count = 0;

    void Push(const ENTRY& entry)
    {
      if (count < HELD)
        held[count] = entry;
      else
        more.push_back(entry);
      count++;
    }
    const ENTRY& At(size_t k) const { return k < HELD ? held[k] : more[k - HELD]; }
    void Sort()
    {
      if (count <= 1)
        return;
      if (count > HELD)
      {
        more.insert(more.begin(), held, held + HELD);
        std::sort(more.begin(), more.end(), [](const ENTRY& a, const ENTRY& b) { return a.order < b.order; });
        std::copy(more.begin(), more.begin() + HELD, held);
        more.erase(more.begin(), more.begin() + HELD);
        return;
      }
      std::sort(held, held + count, [](const ENTRY& a, const ENTRY& b) { return a.order < b.order; });
    }
  };

  static uint64_t Hash(const char16_t* name)
  {
    return std::hash<std::u16string_view>{}(std::u16string_view(name));
  }

  KFLATMAP<uint64_t, ENTRY> entries;
  // The hash each listed object is filed under.
  KFLATMAP<T*, uint64_t> keys;
  uint64_t next = 0;
};

#endif
