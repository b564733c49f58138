#ifndef MOPRA_FOUNDATION_KPAIRSET_H
#define MOPRA_FOUNDATION_KPAIRSET_H

#include <cstdint>

#include "foundation/kflatmap.h"
#include "foundation/kpair.h"

// A set of pairs of pointers (the links made between two kinds of record,
// say) in one flat table: a pair is looked up, not searched for along a
// list.
template <typename A, typename B>
class KPAIRSET
{
public:
  // Enters the pair; false when it is in the set already.
  bool Add(A* a, B* b)
  {
    const uint64_t key = Key(a, b);
    bool found = false;
    pairs.Each(key, [&](const KPAIR<A*, B*>& pair) { found = found || (pair.first == a && pair.second == b); });
    if (!found)
      pairs.Insert(key, KPAIR<A*, B*>(a, b));
    return !found;
  }
  size_t Size() const { return pairs.Size(); }
  // Empties the set, keeping its array.
  void Clear() { pairs.Clear(); }

private:
  // Both pointers in one word; pairs of one word share a run of the table.
  static uint64_t Key(A* a, B* b)
  {
    const uint64_t high = (uint64_t)(uintptr_t)b;
    return (uint64_t)(uintptr_t)a ^ (high << 32 | high >> 32);
  }

  KFLATMAP<uint64_t, KPAIR<A*, B*>> pairs;
};

#endif
