/*
 * Keeps freed large blocks in stacks, one for each power-of-two size, under one lock. Take and
 * Give both work out the class from the byte count, so a block has to come back with the count it
 * was taken with. Blocks under MINIMUM pass straight to the allocator, as do those the stacks have
 * no room for. The byte total counts full class sizes, not the sizes asked for.
 */
#include "foundation/klargeblocks.h"

#include <mutex>
#include <new> // operator new

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h> // a kept block is poisoned until taken
#define KLARGEBLOCKS_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define KLARGEBLOCKS_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define KLARGEBLOCKS_POISON(at, bytes) ((void)(at), (void)(bytes))
#define KLARGEBLOCKS_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

namespace
{
const int CLASSES = 48;

struct KEPT
{
  std::mutex lock;
  void* blocks[CLASSES][KLARGEBLOCKS::PER_CLASS] = {};
  int counts[CLASSES] = {};
  size_t bytes = 0;
};

// Never destroyed: indexes in static objects give their blocks back at exit.
KEPT& Store()
{
  static KEPT* kept = new KEPT();
  return *kept;
}

// The class of a block of the given bytes: the power of two it rounds up to.
int ClassOf(size_t bytes)
{
  // 20000 bytes give 15, since 16384 is too small and 32768 is enough; exactly 16384 gives 14.
  int shift = 0;
  while (shift < CLASSES - 1 && (size_t(1) << shift) < bytes)
    shift++;
  return shift;
}
} // namespace

void* KLARGEBLOCKS::Take(size_t bytes)
{
  if (bytes < MINIMUM)
    return ::operator new(bytes);
  const int at = ClassOf(bytes);
  const size_t size = size_t(1) << at;
  {
    KEPT& kept = Store();
    std::lock_guard<std::mutex> guard(kept.lock);
    if (kept.counts[at])
    {
      void* block = kept.blocks[at][--kept.counts[at]];
      kept.bytes -= size;
      KLARGEBLOCKS_UNPOISON(block, size);
      return block;
    }
  }
  // Reached with the lock let go, so a slow allocation holds up no other thread. The full class
  // size lets the block serve any later request of its class.
  return ::operator new(size);
}

void KLARGEBLOCKS::Give(void* block, size_t bytes)
{
  if (!block)
    return;
  if (bytes < MINIMUM)
  {
    ::operator delete(block);
    return;
  }
  const int at = ClassOf(bytes);
  const size_t size = size_t(1) << at;
  {
    KEPT& kept = Store();
    std::lock_guard<std::mutex> guard(kept.lock);
    // A block larger than LIMIT fails this even when nothing is kept.
    if (kept.counts[at] < PER_CLASS && kept.bytes + size <= LIMIT)
    {
      KLARGEBLOCKS_POISON(block, size);
      kept.blocks[at][kept.counts[at]++] = block;
      kept.bytes += size;
      return;
    }
  }
  ::operator delete(block);
}

size_t KLARGEBLOCKS::Release()
{
  KEPT& kept = Store();
  std::lock_guard<std::mutex> guard(kept.lock);
  const size_t had = kept.bytes;
  for (int at = 0; at < CLASSES; at++)
    while (kept.counts[at])
    {
      void* block = kept.blocks[at][--kept.counts[at]];
      KLARGEBLOCKS_UNPOISON(block, size_t(1) << at);
      ::operator delete(block);
    }
  kept.bytes = 0;
  return had;
}

size_t KLARGEBLOCKS::Kept()
{
  KEPT& kept = Store();
  std::lock_guard<std::mutex> guard(kept.lock);
  return kept.bytes;
}
