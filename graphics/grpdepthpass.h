#ifndef MOPRA_GRAPHICS_GRPDEPTHPASS_H
#define MOPRA_GRAPHICS_GRPDEPTHPASS_H

#include "graphics/grppass.h"

// A depth pre-pass over the main pass's list: it lays down the depth with
// one plain program and no colour, from the main pass's camera and viewport
// into the depth the main pass finds (it clears none), and the main pass
// then draws only the surfaces at or in front of it (GL_LEQUAL), writing its
// depth, so that the picture is the main pass's whatever runs between them.
class GRPDEPTHPASS : public GRPPASS
{
public:
  GRPDEPTHPASS();

  bool Init() override;
  // Takes the main pass's camera and viewport (none: the scene's current
  // ones, as the main pass), then draws.
  bool Render() override;
  void Begin() override;
  void End() override;

private:
  // The depth and colour state the main pass draws with after this pass.
  static void SetMainPassState(GRPPASS* pass);
};

#endif
