#ifndef MOPRA_IMPORT_FBXLIST_H
#define MOPRA_IMPORT_FBXLIST_H

#include <cstddef>
#include <memory> // uninitialized_copy_n
#include <type_traits>
#include <vector>

#include "foundation/karena.h"

// The values or the children of one node of an FBX text tree: items that
// never change once the node is cut, in memory of the tree's arena, so
// that the tree goes with its arena's few blocks.
template <class T>
class FBXLIST
{
  static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                "items are copied into an arena and never destroyed");

public:
  FBXLIST() = default;
  // Items that outlive the list (a constant array).
  FBXLIST(const T* items, size_t count) : items(items), count(count) {}
  // A copy of count items into the arena.
  static FBXLIST Copy(const T* from, size_t count, KARENA& arena)
  {
    if (!count)
      return FBXLIST();
    T* to = (T*)arena.Allocate(count * sizeof(T));
    std::uninitialized_copy_n(from, count, to);
    return FBXLIST(to, count);
  }

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  const T& operator[](size_t index) const { return items[index]; }
  const T* begin() const { return items; }
  const T* end() const { return items + count; }
  // The items as a vector of their own.
  operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

private:
  const T* items = nullptr;
  size_t count = 0;
};

#endif
