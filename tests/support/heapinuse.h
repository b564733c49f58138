#ifndef MOPRA_TESTS_SUPPORT_HEAPINUSE_H
#define MOPRA_TESTS_SUPPORT_HEAPINUSE_H

#include <cstddef>
#include <malloc.h> // mallinfo2
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes the heap holds in use now: the sanitizer's count under
// AddressSanitizer, else the C library's.
inline double HeapBytesInUse()
{
#if defined(__SANITIZE_ADDRESS__)
  return (double)__sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 in = mallinfo2();
  return (double)(in.uordblks + in.hblkhd);
#endif
}

#endif
