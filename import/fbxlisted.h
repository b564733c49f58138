#ifndef MOPRA_IMPORT_FBXLISTED_H
#define MOPRA_IMPORT_FBXLISTED_H

#include <cstdint>
#include <new> // std::bad_alloc

#include "foundation/kflatmap.h"
#include "foundation/kvector.h"

// Whether a target's list (its nodes, lights or cameras) holds an object,
// asked for every link of a load: the entries are filed by address as the
// list grows, each once. A list that shrank or changed under the filed
// entries is filed again from its start; the answers are the list's own
// Find(item) >= 0, which a refused request for room falls back to.
template <typename T>
class FBXLISTED
{
public:
  void Watch(const KVECTOR<T*>* watched)
  {
    list = watched;
    Forget();
  }

  bool Has(const T* item)
  {
    if (!list || !item)
      return list && list->Find(const_cast<T*>(item)) >= 0;
    if (!Current())
      Forget();
    try
    {
      for (; filed < list->size; filed++)
        places.Insert(list->data[filed], filed);
    }
    catch (const std::bad_alloc&)
    {
      // Refused room (a release, say): asked along the list.
      Forget();
      return list->Find(const_cast<T*>(item)) >= 0;
    }
    last = filed ? list->data[filed - 1] : nullptr;
    bool found = false;
    places.Each(item, [&](uint32_t at) { found = found || (at < list->size && list->data[at] == item); });
    return found;
  }

private:
  // True while the filed entries still stand where they were filed.
  bool Current() const
  {
    return filed <= list->size && (!filed || list->data[filed - 1] == last);
  }

  void Forget()
  {
    places.Clear();
    filed = 0;
    last = nullptr;
  }

  const KVECTOR<T*>* list = nullptr;
  KFLATMAP<const T*, uint32_t> places;
  uint32_t filed = 0;
  const T* last = nullptr;
};

#endif
