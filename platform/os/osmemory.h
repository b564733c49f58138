#ifndef MOPRA_PLATFORM_OS_OSMEMORY_H
#define MOPRA_PLATFORM_OS_OSMEMORY_H

#include <cstddef>

// Pages of memory the process already holds.
class OSMEMORY
{
public:
  // Asks the system to back the whole pages within [bytes, bytes + size)
  // now, in one call, instead of one fault at each first write. For memory
  // about to be written whole; a hint: nothing happens where the system
  // cannot do it, and the contents are not changed.
  static void Prefault(void* bytes, size_t size);
  // For an array of capacity elements of elementSize bytes written in
  // order: has the pages of the next 2 MiB past the first ready elements,
  // and answers how many elements are ready now.
  static size_t PrefaultAhead(void* base, size_t elementSize, size_t ready, size_t capacity);
  // Asks the system to back the whole 2 MiB stretches within the range with
  // large pages, each had in one fault instead of 512. For large blocks
  // written whole soon after; a hint like Prefault.
  static void PreferLargePages(void* bytes, size_t size);
};

#endif
