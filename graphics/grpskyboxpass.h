#ifndef MOPRA_GRAPHICS_GRPSKYBOXPASS_H
#define MOPRA_GRAPHICS_GRPSKYBOXPASS_H

#include "graphics/grpbackgroundpass.h"

// A background pass whose plane shows a cube map around the camera.
class GRPSKYBOXPASS : public GRPBACKGROUNDPASS
{
public:
  GRPSKYBOXPASS() : GRPBACKGROUNDPASS(u"skybox") {}
  bool Init() override;
};

#endif
