#ifndef MOPRA_TESTS_GRAPHICS_RECYCLEDELEMENT_H
#define MOPRA_TESTS_GRAPHICS_RECYCLEDELEMENT_H

#include <cstddef>
#include <new>

#include "graphics/grpelement.h"

// An element whose storage is handed out again as soon as it is freed, as a
// heap allocator may do (and a sanitizer's quarantine never does): one made
// right after another was deleted lies at its address. One at a time lives
// in the slot; the others come from the heap.
class RECYCLEDELEMENT : public GRPELEMENT
{
public:
  static void* operator new(std::size_t size)
  {
    if (size > sizeof(slot) || slotTaken)
      return ::operator new(size);
    slotTaken = true;
    return slot;
  }

  static void operator delete(void* p)
  {
    if (p == slot)
      slotTaken = false;
    else
      ::operator delete(p);
  }

private:
  alignas(GRPELEMENT) static inline unsigned char slot[sizeof(GRPELEMENT)];
  static inline bool slotTaken = false;
};

#endif
