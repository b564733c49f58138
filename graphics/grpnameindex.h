#ifndef MOPRA_GRAPHICS_GRPNAMEINDEX_H
#define MOPRA_GRAPHICS_GRPNAMEINDEX_H

#include <algorithm> // upper_bound
#include <cstdint>
#include <new> // std::bad_alloc
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/grpstring.h"

// Objects filed by name beside a list that keeps them in order, so that the
// earliest listed object of a name is found without walking the list. Each
// entry keeps the place it was filed in: entries of one name stay in list
// order through renames and removals. An object listed twice has two
// entries, both under its one name.
template <typename T>
class GRPNAMEINDEX
{
public:
  // Files the object under the name, after every entry filed before. A
  // refusal (std::bad_alloc) files nothing.
  void Add(T* object, const GRPSTRING& name)
  {
    auto known = keys.find(object);
    std::u16string key = known != keys.end() ? known->second : Key(name);
    std::vector<ENTRY>& filed = entries[key];
    bool pushed = false;
    try
    {
      filed.push_back({next, object});
      pushed = true;
      if (known == keys.end())
        keys.emplace(object, key);
    }
    catch (const std::bad_alloc&)
    {
      if (pushed)
        filed.pop_back();
      if (filed.empty())
        entries.erase(key);
      throw;
    }
    next++;
  }

  // Takes out the object's earliest entry; false when it has none.
  bool Remove(T* object)
  {
    auto known = keys.find(object);
    if (known == keys.end())
      return false;
    auto bucket = entries.find(known->second);
    std::vector<ENTRY>& filed = bucket->second;
    size_t at = 0;
    while (filed[at].object != object)
      at++;
    filed.erase(filed.begin() + (ptrdiff_t)at);
    bool more = false;
    for (size_t i = at; i < filed.size() && !more; i++)
      more = filed[i].object == object;
    if (filed.empty())
      entries.erase(bucket);
    if (!more)
      keys.erase(known);
    return true;
  }

  // Files the object's entries under its new name, each in its place.
  void Rename(T* object, const GRPSTRING& name)
  {
    auto known = keys.find(object);
    std::u16string key = Key(name);
    if (known == keys.end() || known->second == key)
      return;
    auto bucket = entries.find(known->second);
    std::vector<ENTRY> moving;
    std::vector<ENTRY>& filed = bucket->second;
    for (size_t i = 0; i < filed.size();)
    {
      if (filed[i].object != object)
      {
        i++;
        continue;
      }
      moving.push_back(filed[i]);
      filed.erase(filed.begin() + (ptrdiff_t)i);
    }
    if (filed.empty())
      entries.erase(bucket);
    std::vector<ENTRY>& target = entries[key];
    for (const ENTRY& entry : moving)
      target.insert(std::upper_bound(target.begin(), target.end(), entry,
                                     [](const ENTRY& a, const ENTRY& b) { return a.order < b.order; }),
                    entry);
    known->second = key;
  }

  // The earliest object filed under the name that accept(object) takes, or
  // null.
  template <class ACCEPT>
  T* Find(const char16_t* name, ACCEPT accept) const
  {
    if (!name)
      return nullptr;
    auto bucket = entries.find(std::u16string(name));
    if (bucket == entries.end())
      return nullptr;
    for (const ENTRY& entry : bucket->second)
      if (accept(entry.object))
        return entry.object;
    return nullptr;
  }

  bool Lists(T* object) const { return keys.count(object) != 0; }

  void Clear()
  {
    entries.clear();
    keys.clear();
  }

private:
  struct ENTRY
  {
    uint64_t order;
    T* object;
  };

  static std::u16string Key(const GRPSTRING& name)
  {
    return std::u16string(name.Get() ? name.Get() : u"");
  }

  std::unordered_map<std::u16string, std::vector<ENTRY>> entries;
  // The name each listed object is filed under.
  std::unordered_map<T*, std::u16string> keys;
  uint64_t next = 0;
};

#endif
