#ifndef MOPRA_GRAPHICS_GRPOVERLAYPASS_H
#define MOPRA_GRAPHICS_GRPOVERLAYPASS_H

#include "graphics/grpbackgroundpass.h"

// A plane drawn first over its own orthographic viewport (the pass
// rectangle read as two corners) in two iterations: the picture blended
// where its mask is set, then the same area marked in the stencil; the
// passes after it then draw only where the stencil holds 1.
class GRPOVERLAYPASS : public GRPBACKGROUNDPASS
{
public:
  GRPOVERLAYPASS();

  bool Init() override;
  void Begin() override;
  void End() override;
};

#endif
