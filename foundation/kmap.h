#ifndef MOPRA_FOUNDATION_KMAP_H
#define MOPRA_FOUNDATION_KMAP_H

#include "foundation/kvector.h"

// Map held in two parallel vectors with linear search.
template <typename K, typename V>
class KMAP
{
public:
  KVECTOR<K> keys;
  KVECTOR<V> values;

  // Appends without searching: a key may then be present twice.
  bool Add(const K& key, const V& value)
  {
    if (!keys.Add(key))
      return false;
    // Memory refused for the value (std::bad_alloc) leaves the map as it was.
    bool added = false;
    try
    {
      added = values.Add(value);
    }
    catch (const std::bad_alloc&)
    {
      keys.size--;
      throw;
    }
    if (!added)
      keys.Delete(key);
    return added;
  }

  bool Set(const K& key, const V& value)
  {
    int index = Find(key);
    if (index >= 0)
    {
      if ((uint32_t)index >= values.capacity)
        values.Resize((uint32_t)index + 1);
      if ((uint32_t)index >= values.size)
        values.size = (uint32_t)index + 1;
      values.data[index] = value;
      return true;
    }
    return Add(key, value);
  }

  int Find(const K& key) const { return keys.Find(key); }

  // The value stored for key, or fallback when the key is absent.
  V Get(const K& key, const V& fallback = V()) const
  {
    int index = Find(key);
    return (index >= 0 && (uint32_t)index < values.size) ? values.data[index] : fallback;
  }

  bool Remove(const K& key)
  {
    int index = Find(key);
    if (index < 0)
      return false;
    keys.DeleteIndex((uint32_t)index);
    values.DeleteIndex((uint32_t)index);
    return true;
  }

  uint32_t GetSize() const { return keys.size; }
};

#endif
