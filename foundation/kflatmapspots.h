#ifndef MOPRA_FOUNDATION_KFLATMAPSPOTS_H
#define MOPRA_FOUNDATION_KFLATMAPSPOTS_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/kprefetch.h"

// Where a hash table of KFLATMAP's kind starts each look-up, copied for a
// thread that may not read the table while its owner changes it. The owner
// copies it under its lock after a change; the copy only ever asks ahead
// for a slot's line, which reads nothing, so one gone stale asks for the
// wrong line and does no harm. One word: the slots' address, the shift
// and the slot size packed together.
class KFLATMAPSPOTS
{
public:
  // The home slot of a key in a table of 2^(64 - shift) slots. Two
  // multiplies with a shift between: the top bits depend on every bit of
  // the key. One multiply alone (Fibonacci hashing) maps keys a fixed
  // stride apart, as objects made one after another are, onto a few runs
  // for some strides, and linear probing then walks them.
  static size_t Home(uint64_t key, int shift)
  {
    uint64_t h = key * 0x9E3779B97F4A7C15ull;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return (size_t)(h >> shift);
  }

  // A table whose slots of slotSize bytes start there; none for null or
  // for what does not pack.
  void Copy(const void* slots, size_t slotSize, int shift)
  {
    const uint64_t address = (uint64_t)(uintptr_t)slots;
    const bool packs = address < ADDRESSES && slotSize < SIZES && shift >= 0 && shift < 64;
    packed.store(packs ? address | (uint64_t)shift << 48 | (uint64_t)slotSize << 54 : 0, std::memory_order_relaxed);
  }
  void Clear() { packed.store(0, std::memory_order_relaxed); }

  // Asks ahead for the line a look-up of the key starts on.
  void Prefetch(uint64_t key) const
  {
    const uint64_t spots = packed.load(std::memory_order_relaxed);
    if (!spots)
      return;
    const size_t at = Home(key, (int)(spots >> 48 & 63));
    KPREFETCH::Line((const void*)(uintptr_t)((spots & (ADDRESSES - 1)) + at * (spots >> 54)));
  }

private:
  static constexpr uint64_t ADDRESSES = uint64_t(1) << 48;
  static constexpr uint64_t SIZES = uint64_t(1) << 10;
  std::atomic<uint64_t> packed{0};
};

#endif
