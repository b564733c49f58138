#ifndef MOPRA_GRAPHICS_GRPLISTNAMES_H
#define MOPRA_GRAPHICS_GRPLISTNAMES_H

#include <cstdint>
#include <functional> // std::hash
#include <string>     // char_traits
#include <string_view>

#include "foundation/grpstring.h"
#include "foundation/kflatmap.h"
#include "foundation/kvector.h"

// The newest entry of each name in a list, so that a run of look-ups finds
// what a walk of the list from its end would, without the walk. The entries
// are filed by the hash of their names (no copy of a name); each look-up
// first files the entries the list gained since the one before, so that a
// run of look-ups and appends reads every entry once. A list that shrank is
// filed anew.
//
// Meant for one run of work that renames nothing it has filed (a load's
// build step): an entry renamed after it was filed is found by its old name.
template <typename T>
class GRPLISTNAMES
{
public:
  // The name an entry is found by; null for one that has none.
  using NAMEOF = const GRPSTRING* (*)(T* entry);

  GRPLISTNAMES(const KVECTOR<T*>* list, NAMEOF nameOf)
    : list(list)
    , nameOf(nameOf)
  {
  }
  GRPLISTNAMES(const GRPLISTNAMES&) = delete;
  GRPLISTNAMES& operator=(const GRPLISTNAMES&) = delete;

  // The newest entry of the name, or null.
  T* Find(const GRPSTRING& name)
  {
    return Find(name.Get(), name.GetSize());
  }
  // The same for a zero-terminated name (null finds nothing).
  T* Find(const char16_t* name)
  {
    return name ? Find(name, (uint32_t)std::char_traits<char16_t>::length(name)) : nullptr;
  }

private:
  T* Find(const char16_t* units, uint32_t size)
  {
    Follow();
    T* found = nullptr;
    table.Each(Hash(units, size), [&](T* entry) {
      const GRPSTRING* named = found ? nullptr : nameOf(entry);
      if (named && Equal(*named, units, size))
        found = entry;
    });
    return found;
  }

  void Follow()
  {
    if (!list)
      return;
    if (list->size < filed)
    {
      table.Clear();
      filed = 0;
    }
    for (; filed < list->size; filed++)
      if (T* entry = list->data[filed])
        if (const GRPSTRING* name = nameOf(entry))
          File(entry, *name);
  }

  // Under its name's hash, taking the place of an older entry of the name.
  void File(T* entry, const GRPSTRING& name)
  {
    const uint64_t key = Hash(name.Get(), name.GetSize());
    bool replaced = false;
    table.Each(key, [&](T*& older) {
      const GRPSTRING* named = replaced ? nullptr : nameOf(older);
      if (named && *named == name)
      {
        older = entry;
        replaced = true;
      }
    });
    if (!replaced)
      table.Insert(key, entry);
  }

  static bool Equal(const GRPSTRING& name, const char16_t* units, uint32_t size)
  {
    return name.GetSize() == size &&
           std::u16string_view(name.Get() ? name.Get() : u"", size) == std::u16string_view(units ? units : u"", size);
  }

  static uint64_t Hash(const char16_t* units, uint32_t size)
  {
    return std::hash<std::u16string_view>{}(std::u16string_view(units ? units : u"", units ? size : 0));
  }

  const KVECTOR<T*>* list;
  NAMEOF nameOf;
  uint32_t filed = 0;
  KFLATMAP<uint64_t, T*> table;
};

#endif
