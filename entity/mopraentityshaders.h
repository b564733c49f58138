#ifndef MOPRA_ENTITY_MOPRAENTITYSHADERS_H
#define MOPRA_ENTITY_MOPRAENTITYSHADERS_H

namespace MOPRA
{
// GLSL 3.30 texts of the programs the camera and the lights own: the sky
// (a cube map on the far plane), the point-light shadow receiver (samples
// the depth cube map on unit 1) and the depth pass (a geometry stage sends
// every triangle to the six faces and writes distance / far_plane).
class ENTITYSHADERS
{
public:
  static const char* SkyVertex();
  static const char* SkyFragment();
  static const char* ShadowVertex();
  static const char* ShadowFragment();
  static const char* DepthVertex();
  static const char* DepthGeometry();
  static const char* DepthFragment();
};
} // namespace MOPRA

#endif
