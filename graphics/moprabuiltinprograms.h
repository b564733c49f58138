#ifndef MOPRA_GRAPHICS_MOPRABUILTINPROGRAMS_H
#define MOPRA_GRAPHICS_MOPRABUILTINPROGRAMS_H

#include <string>
#include <vector>

namespace MOPRA
{
// The GLSL 3.30 texts of the entity layer's built-in programs. Attribute
// locations, the "camera" and "lightning" blocks and the material members
// are the ones the meshes, camera, lights and materials write.
class BUILTINPROGRAMS
{
public:
  struct REGISTRATION
  {
    std::string name;
    std::string vertex;
    std::string fragment;
  };

  // In registration order; "offscreen" comes twice with the same texts.
  static std::vector<REGISTRATION> GetRegistrations();
};
} // namespace MOPRA

#endif
