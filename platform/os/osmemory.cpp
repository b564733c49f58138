#include "platform/os/osmemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace
{
// Gives the advice for the whole units (a power of two) within the range
// only: the memory beside it may belong to others.
[[maybe_unused]] void Advise(void* bytes, size_t size, uintptr_t unit, int advice)
{
  if (!bytes || unit == 0 || (unit & (unit - 1)))
    return;
  uintptr_t first = ((uintptr_t)bytes + unit - 1) & ~(unit - 1);
  uintptr_t end = ((uintptr_t)bytes + size) & ~(unit - 1);
  if (end > first)
    madvise((void*)first, end - first, advice);
}
} // namespace

void OSMEMORY::Prefault(void* bytes, size_t size)
{
#ifdef MADV_POPULATE_WRITE
  static const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  Advise(bytes, size, page, MADV_POPULATE_WRITE);
#else
  (void)bytes;
  (void)size;
#endif
}

size_t OSMEMORY::PrefaultAhead(void* base, size_t elementSize, size_t ready, size_t capacity)
{
  const size_t stretch = elementSize ? ((size_t)1 << 21) / elementSize : 0;
  size_t end = capacity - ready > stretch ? ready + stretch : capacity;
  Prefault((unsigned char*)base + elementSize * ready, elementSize * (end - ready));
  return end;
}

void OSMEMORY::PreferLargePages(void* bytes, size_t size)
{
#ifdef MADV_HUGEPAGE
  Advise(bytes, size, (uintptr_t)1 << 21, MADV_HUGEPAGE);
#else
  (void)bytes;
  (void)size;
#endif
}
