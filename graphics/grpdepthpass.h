#ifndef MOPRA_GRAPHICS_GRPDEPTHPASS_H
#define MOPRA_GRAPHICS_GRPDEPTHPASS_H

#include "graphics/grppass.h"

// A depth pre-pass over the main pass's list: it lays down the depth with
// one plain program, and the main pass then draws only the surfaces that
// match it (GL_EQUAL, no depth writes).
class GRPDEPTHPASS : public GRPPASS
{
public:
  GRPDEPTHPASS();

  bool Init() override;
  void Begin() override;
  void End() override;
};

#endif
