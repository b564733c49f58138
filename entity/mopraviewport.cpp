/*
 * Sets the GL viewport from a stored rectangle; sizes are clamped before the unsigned cast, which
 * would turn -1 into 4294967295.
 */
#include "entity/mopraviewport.h"

#include <algorithm>

#include "graphics/grpgl.h"

namespace MOPRA
{
void VIEWPORT::Apply() const
{
  const uint32_t w = (uint32_t)std::max(width, 0);
  const uint32_t h = (uint32_t)std::max(height, 0);
  GRPGL::SetViewport(x, y, w, h, w, h);
}
} // namespace MOPRA
