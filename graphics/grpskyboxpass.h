#ifndef MOPRA_GRAPHICS_GRPSKYBOXPASS_H
#define MOPRA_GRAPHICS_GRPSKYBOXPASS_H

#include "graphics/grpbackgroundpass.h"

// A background pass whose plane shows a cube map around the camera. The sky
// turns with the camera the pass is given (by name too), else with the
// scene's current camera: the pass makes no camera of its own.
class GRPSKYBOXPASS : public GRPBACKGROUNDPASS
{
public:
  GRPSKYBOXPASS() : GRPBACKGROUNDPASS(u"skybox") { makesCamera = false; }
  bool Init() override;
};

#endif
