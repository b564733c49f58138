#ifndef MOPRA_FOUNDATION_KLARGEBLOCKS_H
#define MOPRA_FOUNDATION_KLARGEBLOCKS_H

#include <cstddef>

// Large arrays that growing indexes (flat tables, draw-list nodes) let go,
// kept for the next index that grows to the same size. glibc gives large
// blocks back to the system when they are freed, and the system hands them
// out again one page fault at a time; on these machines a fault costs 10
// to 70 microseconds, as much as dozens of adds to a scene. A scene built
// after another of its size so takes memory the process already has.
//
// Blocks of at least MINIMUM bytes are kept by size class (powers of two;
// a block is taken at its class's full size, whose tail is never touched
// unless used), at most PER_CLASS of a class and LIMIT bytes in all; the
// rest go to the allocator. Safe from any thread.
class KLARGEBLOCKS
{
public:
  static constexpr size_t MINIMUM = size_t(16) << 10;
  static constexpr size_t LIMIT = size_t(64) << 20;
  static constexpr int PER_CLASS = 16;

  // Memory for at least bytes (uninitialised), a kept block when one of
  // its class is there; throws std::bad_alloc as new does.
  static void* Take(size_t bytes);
  // Gives back a block Take answered for the same bytes (null is ignored).
  static void Give(void* block, size_t bytes);
  // Frees every kept block; answers how many bytes were kept.
  static size_t Release();
  // Bytes kept now.
  static size_t Kept();
};

// For a standard container whose storage grows with an index: its large
// arrays are taken from and given back to the kept blocks.
template <typename T>
struct KLARGEALLOCATOR
{
  using value_type = T;
  KLARGEALLOCATOR() = default;
  template <typename U>
  KLARGEALLOCATOR(const KLARGEALLOCATOR<U>&) noexcept
  {
  }
  T* allocate(size_t n) { return static_cast<T*>(KLARGEBLOCKS::Take(n * sizeof(T))); }
  void deallocate(T* at, size_t n) noexcept { KLARGEBLOCKS::Give(at, n * sizeof(T)); }
  template <typename U>
  bool operator==(const KLARGEALLOCATOR<U>&) const noexcept
  {
    return true;
  }
  template <typename U>
  bool operator!=(const KLARGEALLOCATOR<U>&) const noexcept
  {
    return false;
  }
};

#endif
