#ifndef MOPRA_GRAPHICS_GRPVIEWPORTPASS_H
#define MOPRA_GRAPHICS_GRPVIEWPORTPASS_H

#include "graphics/grppass.h"

// Draws the main pass's list again into a perspective viewport of its own
// (the pass rectangle read as two corners), with its own or a named camera.
class GRPVIEWPORTPASS : public GRPPASS
{
public:
  GRPVIEWPORTPASS();

  bool Init() override;
  void Begin() override;
  void End() override;
};

#endif
