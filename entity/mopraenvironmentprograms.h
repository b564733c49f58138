#ifndef MOPRA_ENTITY_MOPRAENVIRONMENTPROGRAMS_H
#define MOPRA_ENTITY_MOPRAENVIRONMENTPROGRAMS_H

#include <string>

namespace MOPRA
{
class PROGRAM;

// The image-based-lighting passes "equirectangulartocubemap",
// "irradiance_convolution", "prefilter" (cube stage: "projection", "view")
// and "brdf" (screen-quad stage).
class ENVIRONMENTPROGRAMS
{
public:
  // The library's program of that name, made from its texts when the
  // library holds none; null for another name.
  static PROGRAM* Get(const std::string& name);
};
} // namespace MOPRA

#endif
