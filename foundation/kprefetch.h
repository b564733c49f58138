#ifndef MOPRA_FOUNDATION_KPREFETCH_H
#define MOPRA_FOUNDATION_KPREFETCH_H

// Asks for the cache line of an address ahead of its use, so that lines
// read one after another by long code arrive together. A hint only:
// nothing is read and any address is harmless.
namespace KPREFETCH
{
inline void Line(const void* address)
{
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}
} // namespace KPREFETCH

#endif
