#ifndef MOPRA_FOUNDATION_KFLATMAP_H
#define MOPRA_FOUNDATION_KFLATMAP_H

#include <algorithm> // fill
#include <cstddef>
#include <cstdint>
#include <memory>  // unique_ptr
#include <type_traits>
#include <utility> // pair

#include "foundation/kflatmapspots.h"
#include "foundation/klargeblocks.h"
#include "foundation/kprefetch.h"

// Hash table of pointer or integer keys kept in one array (open addressing,
// linear probing, at most three quarters full, removal by shifting back):
// no allocation per entry, two arrays to free. A key may be entered more
// than once (Insert); Emplace keeps one entry per key.
template <typename KEY, typename VALUE>
class KFLATMAP
{
public:
  KFLATMAP() = default;
  KFLATMAP(const KFLATMAP&) = delete;
  KFLATMAP& operator=(const KFLATMAP&) = delete;
  KFLATMAP(KFLATMAP&& other) noexcept { Take(other); }
  KFLATMAP& operator=(KFLATMAP&& other) noexcept
  {
    Take(other);
    return *this;
  }

  size_t Size() const { return count; }
  bool Empty() const { return count == 0; }

  // The value of the key's first entry, or null.
  VALUE* Find(KEY key) const
  {
    if (!count)
      return nullptr;
    for (size_t at = Home(key); IsFull(at); at = (at + 1) & mask)
      if (slots[at].key == key)
        return &slots[at].value;
    return nullptr;
  }

  // Asks ahead for the lines a look-up of the key starts on.
  void Prefetch(KEY key) const
  {
    if (!capacity)
      return;
    const size_t at = Home(key);
    KPREFETCH::Line(&full[at / 64]);
    KPREFETCH::Line(&slots[at]);
  }

  // The key's entry, made with the value when there is none; true when made.
  std::pair<VALUE*, bool> Emplace(KEY key, const VALUE& value)
  {
    if (VALUE* found = Find(key))
      return {found, false};
    return {Insert(key, value), true};
  }

  // Another entry for the key, even when it has some.
  VALUE* Insert(KEY key, const VALUE& value)
  {
    if (4 * (count + 1) > 3 * capacity)
      Grow();
    size_t at = Home(key);
    while (IsFull(at))
      at = (at + 1) & mask;
    SetFull(at);
    slots[at].key = key;
    slots[at].value = value;
    count++;
    return &slots[at].value;
  }

  // Removes the key's first entry; false when there is none.
  bool Erase(KEY key)
  {
    return EraseIf(key, [](VALUE&) { return true; }, true) != 0;
  }

  // Calls visit(value) for each entry of the key.
  template <class VISIT>
  void Each(KEY key, VISIT visit) const
  {
    if (!count)
      return;
    for (size_t at = Home(key); IsFull(at); at = (at + 1) & mask)
      if (slots[at].key == key)
        visit(slots[at].value);
  }

  // Removes the entries of the key whose value the test accepts (the first
  // such only when once is set); answers how many went.
  template <class TEST>
  size_t EraseIf(KEY key, TEST test, bool once = false)
  {
    size_t erased = 0;
    if (!count)
      return 0;
    for (size_t at = Home(key); IsFull(at);)
    {
      if (slots[at].key == key && test(slots[at].value))
      {
        // The slot is filled again by a later entry of the run, if any.
        EraseAt(at);
        erased++;
        if (once)
          break;
        continue;
      }
      at = (at + 1) & mask;
    }
    return erased;
  }

  // Calls visit(key, value) for every entry.
  template <class VISIT>
  void ForAll(VISIT visit) const
  {
    for (size_t at = 0; count && at < capacity; at++)
      if (IsFull(at))
        visit(slots[at].key, slots[at].value);
  }

  // Room for n entries in all, taken at once: no growth until then.
  void Reserve(size_t n)
  {
    size_t wanted = capacity ? capacity : 8;
    while (3 * wanted < 4 * n)
      wanted *= 2;
    if (wanted > capacity)
      Rehash(wanted);
  }

  // Copies where look-ups start, for asking ahead without the table.
  void CopySpots(KFLATMAPSPOTS& spots) const
  {
    if (capacity)
      spots.Copy(slots.get(), sizeof(SLOT), shift);
    else
      spots.Clear();
  }

  // Empties the table, keeping its array.
  void Clear()
  {
    if (count)
      std::fill(full.get(), full.get() + Words(capacity), uint64_t(0));
    count = 0;
  }

private:
  struct SLOT
  {
    KEY key;
    VALUE value;
  };

  static_assert(std::is_trivially_copyable<SLOT>::value && std::is_trivially_destructible<SLOT>::value,
                "slots are moved as bytes and never destroyed");
  // Large slot arrays come from and go back to the kept blocks.
  struct GIVEBACK
  {
    size_t bytes = 0;
    void operator()(SLOT* at) const { KLARGEBLOCKS::Give(at, bytes); }
  };
  using SLOTS = std::unique_ptr<SLOT[], GIVEBACK>;
  static SLOTS NewSlots(size_t n)
  {
    const size_t bytes = n * sizeof(SLOT);
    return SLOTS(static_cast<SLOT*>(KLARGEBLOCKS::Take(bytes)), GIVEBACK{bytes});
  }

  // Which slots hold an entry, a bit each: the slots themselves are left
  // unwritten until they take one, and hold nothing but key and value.
  SLOTS slots;
  std::unique_ptr<uint64_t[]> full;
  size_t capacity = 0;
  size_t mask = 0;
  size_t count = 0;
  int shift = 63; // 64 - log2(capacity)

  size_t Home(KEY key) const { return KFLATMAPSPOTS::Home((uint64_t)(uintptr_t)key, shift); }

  static size_t Words(size_t slotCount) { return (slotCount + 63) / 64; }
  bool IsFull(size_t at) const { return (full[at / 64] >> (at % 64)) & 1; }
  void SetFull(size_t at) { full[at / 64] |= uint64_t(1) << (at % 64); }
  void SetEmpty(size_t at) { full[at / 64] &= ~(uint64_t(1) << (at % 64)); }

  void Grow() { Rehash(capacity ? 2 * capacity : 8); }

  void Rehash(size_t bigger)
  {
    SLOTS old = NewSlots(bigger);
    std::unique_ptr<uint64_t[]> oldFull(new uint64_t[Words(bigger)]());
    old.swap(slots);
    oldFull.swap(full);
    size_t oldCapacity = capacity;
    capacity = bigger;
    mask = bigger - 1;
    shift = 64;
    for (size_t c = bigger; c > 1; c /= 2)
      shift--;
    count = 0;
    for (size_t at = 0; at < oldCapacity; at++)
      if ((oldFull[at / 64] >> (at % 64)) & 1)
        Insert(old[at].key, old[at].value);
  }

  // Empties the slot and moves back the later entries of its run that may
  // stand there (those whose home is not between the slot and them).
  void EraseAt(size_t hole)
  {
    SetEmpty(hole);
    count--;
    for (size_t at = (hole + 1) & mask; IsFull(at); at = (at + 1) & mask)
    {
      size_t home = Home(slots[at].key);
      if (((at - home) & mask) >= ((at - hole) & mask))
      {
        slots[hole] = slots[at];
        SetFull(hole);
        SetEmpty(at);
        hole = at;
      }
    }
  }

  void Take(KFLATMAP& other)
  {
    slots = std::move(other.slots);
    full = std::move(other.full);
    capacity = other.capacity;
    mask = other.mask;
    count = other.count;
    shift = other.shift;
    other.capacity = other.mask = other.count = 0;
  }
};

#endif
