#ifndef MOPRA_GRAPHICS_GRPSTENCILPASS_H
#define MOPRA_GRAPHICS_GRPSTENCILPASS_H

#include "graphics/grppass.h"

// Marks the stencil where its drawables lie (nothing else is written), so
// that the passes after it draw only there.
class GRPSTENCILPASS : public GRPPASS
{
public:
  GRPSTENCILPASS();

  void PrepareDrawable(GRPDRAWABLE* drawable) override;
  void Begin() override;
  void Finish() override;
};

#endif
