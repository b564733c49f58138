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
};

#endif
