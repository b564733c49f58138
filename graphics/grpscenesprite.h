#ifndef MOPRA_GRAPHICS_GRPSCENESPRITE_H
#define MOPRA_GRAPHICS_GRPSCENESPRITE_H

#include "graphics/grpdrawable.h"

// A drawable the scene owns in its sprite list and steps once a frame before
// the passes draw (the particle generators of the animation layer).
class GRPSCENESPRITE : public GRPDRAWABLE
{
public:
  GRPSCENESPRITE() = default;
  GRPSCENESPRITE(const GRPSCENESPRITE&) = delete;
  GRPSCENESPRITE& operator=(const GRPSCENESPRITE&) = delete;
  ~GRPSCENESPRITE() override = default;

  virtual void Update() = 0;
};

#endif
