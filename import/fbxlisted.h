#ifndef MOPRA_IMPORT_FBXLISTED_H
#define MOPRA_IMPORT_FBXLISTED_H

#include <cstdint>
#include <new> // std::bad_alloc

#include "foundation/kslotindex.h"
#include "foundation/kvector.h"

// Whether a target's list (its nodes, lights or cameras) holds an object,
// asked for every link of a load: the entries are indexed as the list
// grows, each once. A list that shrank or changed under the indexed
// entries is indexed again from its start; the answers are the list's own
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
    T* wanted = const_cast<T*>(item);
    if (!list || !item)
      return list && list->Find(wanted) >= 0;
    if (!Current())
      Forget();
    try
    {
      for (; filed < list->size; filed++)
        if (list->data[filed])
          places.PlaceAt(*list, filed, list->data[filed]);
    }
    catch (const std::bad_alloc&)
    {
      // Refused room (a release, say): asked along the list.
      Forget();
      return list->Find(wanted) >= 0;
    }
    last = filed ? list->data[filed - 1] : nullptr;
    return places.Find(*list, wanted) >= 0;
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
  KSLOTINDEX<T*> places;
  uint32_t filed = 0;
  const T* last = nullptr;
};

#endif
