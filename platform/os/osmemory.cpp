#include "platform/os/osmemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void OSMEMORY::Prefault(void* bytes, size_t size)
{
#ifdef MADV_POPULATE_WRITE
  static const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  if (!bytes || page == 0 || (page & (page - 1)))
    return;
  // Only pages wholly inside the range: the ones beside it may belong to
  // others.
  uintptr_t first = ((uintptr_t)bytes + page - 1) & ~(page - 1);
  uintptr_t end = ((uintptr_t)bytes + size) & ~(page - 1);
  if (end > first)
    madvise((void*)first, end - first, MADV_POPULATE_WRITE);
#else
  (void)bytes;
  (void)size;
#endif
}
