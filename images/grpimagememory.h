#ifndef MOPRA_IMAGES_GRPIMAGEMEMORY_H
#define MOPRA_IMAGES_GRPIMAGEMEMORY_H

#include <cstdint>
#include <cstdlib> // free
#include <memory>
#include <string>

#include "foundation/knomemory.h"
#include "images/grpimagelimits.h"

// Memory refused to the image readers. A pixel buffer from the C heap is
// held by a BUFFER from the moment it is made until its owner lists it, so
// that a refused throwing new anywhere in a decode leaks nothing; the
// reader's public load runs its work through Run, which turns that refusal
// into the load's failure "out of memory".
class GRPIMAGEMEMORY
{
public:
  struct FREE
  {
    void operator()(void* pixels) const { std::free(pixels); }
  };
  typedef std::unique_ptr<uint8_t, FREE> BUFFER;

  // The work's answer, or false with the failure "out of memory" when a
  // throwing new in it was refused (the text fits a string without a
  // request of its own).
  template <class WORK>
  static bool Run(WORK work, std::string& failure)
  {
    return KNOMEMORY::Run(work, [&] {
      failure = GRPIMAGELIMITS::NO_MEMORY;
      return false;
    });
  }
};

#endif
