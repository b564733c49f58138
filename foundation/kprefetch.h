#ifndef MOPRA_FOUNDATION_KPREFETCH_H
#define MOPRA_FOUNDATION_KPREFETCH_H

// Asks for the cache line of an address ahead of its use, so that lines
// read one after another by long code arrive together. A hint only:
// nothing is read and any address is harmless.
#include <cstddef> // size_t

namespace KPREFETCH
{
inline void Line(const void* address)
{
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
  // GCC drops a prefetch whose address a hash computes behind a branch
  // (a look-up's): the address handed to an empty asm keeps it.
  asm volatile("" : : "r"(address));
#else
  (void)address;
#endif
}

// Every line of the bytes from address.
inline void Range(const void* address, size_t bytes)
{
  const char* at = static_cast<const char*>(address);
  for (size_t offset = 0; offset < bytes; offset += 64)
    Line(at + offset);
  Line(at + bytes - 1);
}
} // namespace KPREFETCH

#endif
