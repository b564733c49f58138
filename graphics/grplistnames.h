#ifndef MOPRA_GRAPHICS_GRPLISTNAMES_H
#define MOPRA_GRAPHICS_GRPLISTNAMES_H

#include <algorithm>  // std::min
#include <cstdint>
#include <functional> // std::hash
#include <string>     // char_traits
#include <string_view>

#include "foundation/grpstring.h"
#include "foundation/kflatmap.h"
#include "foundation/kvector.h"

// The newest (or oldest) entry of each name in a list, so that a run of
// look-ups finds what a walk of the list from its end (or its start) would,
// without the walk. The entries are filed by the hash of their names (no
// copy of a name); each look-up first files the entries the list gained
// since the one before, up to a bound (entries past it are not looked
// among), so that a run of look-ups and appends reads every entry once. A
// list that shrank is filed anew.
//
// Meant for one run of work that renames nothing it has filed (a load's
// build step). An entry renamed all the same is not found by its old name,
// and where one stands under the name looked for, the filed entries are
// walked instead, so that it hides no other entry of the name.
template <typename T>
class GRPLISTNAMES
{
public:
  // The name an entry is found by; null for one that has none.
  using NAMEOF = const GRPSTRING* (*)(T* entry);
  // Which entry of a name is found.
  enum KEEP
  {
    NEWEST,
    OLDEST
  };

  GRPLISTNAMES(const KVECTOR<T*>* list, NAMEOF nameOf, KEEP keep = NEWEST)
    : list(list)
    , nameOf(nameOf)
    , keep(keep)
  {
  }
  GRPLISTNAMES(const GRPLISTNAMES&) = delete;
  GRPLISTNAMES& operator=(const GRPLISTNAMES&) = delete;

  // Looks among the first bound entries of the list (none for null), filed
  // anew at the next look-up.
  void Follow(const KVECTOR<T*>* followed, uint32_t bound = UINT32_MAX)
  {
    list = followed;
    limit = bound;
    table.Clear();
    filed = 0;
  }

  // The entry of the name (the newest or the oldest), or null.
  T* Find(const GRPSTRING& name) { return Find(name.Get(), name.GetSize()); }
  // The same for a zero-terminated name (null finds nothing).
  T* Find(const char16_t* name)
  {
    return name ? Find(name, (uint32_t)std::char_traits<char16_t>::length(name)) : nullptr;
  }

  // An entry's own name (GetName), for the NAMEOF of most lists.
  static const GRPSTRING* OwnName(T* entry) { return entry->GetName(); }

private:
  T* Find(const char16_t* units, uint32_t size)
  {
    FileNew();
    T* found = nullptr;
    bool renamed = false;
    table.Each(Hash(units, size), [&](T* entry) {
      if (found)
        return;
      const GRPSTRING* named = nameOf(entry);
      if (named && Equal(*named, units, size))
        found = entry;
      else
        renamed = true;
    });
    return found || !renamed ? found : Walk(units, size);
  }

  // Files the entries the list gained, up to the bound.
  void FileNew()
  {
    if (!list)
      return;
    const uint32_t end = std::min(list->size, limit);
    if (end < filed)
    {
      table.Clear();
      filed = 0;
    }
    if (filed == end)
      return;
    table.Reserve(table.Size() + (end - filed));
    for (; filed < end; filed++)
      if (T* entry = list->data[filed])
        if (const GRPSTRING* name = nameOf(entry))
          File(entry, *name);
  }

  // Under its name's hash: the newest takes the place of an older entry of
  // the name; the oldest keeps its place.
  void File(T* entry, const GRPSTRING& name)
  {
    const uint64_t key = Hash(name.Get(), name.GetSize());
    bool known = false;
    table.Each(key, [&](T*& older) {
      const GRPSTRING* named = known ? nullptr : nameOf(older);
      if (named && *named == name)
      {
        known = true;
        if (keep == NEWEST)
          older = entry;
      }
    });
    if (!known)
      table.Insert(key, entry);
  }

  // The filed entry of the name along the list, from the end for the
  // newest.
  T* Walk(const char16_t* units, uint32_t size) const
  {
    for (uint32_t k = 0; k < filed; k++)
    {
      T* entry = list->data[keep == NEWEST ? filed - 1 - k : k];
      const GRPSTRING* named = entry ? nameOf(entry) : nullptr;
      if (named && Equal(*named, units, size))
        return entry;
    }
    return nullptr;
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
  KEEP keep;
  uint32_t limit = UINT32_MAX;
  uint32_t filed = 0;
  KFLATMAP<uint64_t, T*> table;
};

#endif
