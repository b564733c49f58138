#ifndef MOPRA_ENTITY_MOPRAVIEWPORT_H
#define MOPRA_ENTITY_MOPRAVIEWPORT_H

#include <cstdint>

namespace MOPRA
{
// A bare viewport record in pixels.
struct VIEWPORT
{
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  // The GL viewport, its full size being its own size (negative sizes as 0).
  void Apply() const;
};
} // namespace MOPRA

#endif
