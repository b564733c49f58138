#ifndef MOPRA_GRAPHICS_GRPBLENDINGPASS_H
#define MOPRA_GRAPHICS_GRPBLENDINGPASS_H

#include <cstdint>

#include "graphics/grppass.h"

// Draws the transparent elements after the opaque ones (priority 200),
// alpha-blended, testing depth without writing it. At its Init it takes
// every transparent element out of the main pass.
class GRPBLENDINGPASS : public GRPPASS
{
public:
  GRPBLENDINGPASS();

  bool Init() override;
  void Begin() override;
  void End() override;

  // Moves the main pass's transparent elements into this pass; the count
  // of this pass's list (0 with a borrowed list).
  uint32_t CollectTransparent();
};

#endif
