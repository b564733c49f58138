// The program takes memory the same way in every run: glibc's
// allocator otherwise moves its mmap and trim thresholds with the history of
// frees, so one side of a pair may get fresh pages (first touch) in one run
// and reused ones in the next. Fixed thresholds give large blocks fresh
// pages on both sides, every time.
#include "bench/benchheap.h"

#include <malloc.h> // mallopt, malloc_trim

namespace
{
const int FIXED_THRESHOLD = 128 * 1024;

struct FIXEDHEAP
{
  FIXEDHEAP()
  {
    mallopt(M_MMAP_THRESHOLD, FIXED_THRESHOLD);
    mallopt(M_TRIM_THRESHOLD, FIXED_THRESHOLD);
  }
} fixedHeap;
} // namespace

void BENCHHEAP::Settle()
{
  malloc_trim(0);
}
