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
  // Full-screen stage of the programs that read a framebuffer ("offscreen"
  // and the post-process programs): locations 0 and 4, v turned over.
  static std::string PostProcessVertexStage();
  // Version line, the "material" uniform and "FragColor": the start of a
  // fragment stage that reads material samplers.
  static std::string FragmentHeader();
};
} // namespace MOPRA

#endif
