#ifndef MOPRA_GRAPHICS_GRPSHADOWPOINTLIGHTPASS_H
#define MOPRA_GRAPHICS_GRPSHADOWPOINTLIGHTPASS_H

#include "graphics/grpshadowpass.h"

// Side of the depth cube a point light shadows into.
const int32_t GRPSHADOWPOINTLIGHTPASS_CUBE_SIZE = 1024;

// Draws the shadow casters six times a frame, once per face of a depth cube
// of its own, through a 90 degree camera hung on the light.
class GRPSHADOWPOINTLIGHTPASS : public GRPSHADOWPASS
{
public:
  GRPSHADOWPOINTLIGHTPASS();

  bool Init() override;
  void BeginIteration() override;
  void Begin() override;
  void End() override;
  // The cube stays the pass's: the receivers are not told of it.
  void Finish() override {}
  // The light-space program gets the face camera's view-projection: the
  // scene's upload gives it the light's own one (or none).
  void PrepareDrawable(GRPDRAWABLE* drawable) override;

  // The framebuffer and the depth cube (GL names; 0 before Init).
  bool CreateCubeDepthTarget();

protected:
  // The casters only: the receivers are not told of the cube.
  void TakeElements(const KVECTOR<GRPDRAWABLE*>& drawables) override { CollectShadowCasters(drawables); }
};

#endif
