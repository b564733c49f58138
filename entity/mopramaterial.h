#ifndef MOPRA_ENTITY_MOPRAMATERIAL_H
#define MOPRA_ENTITY_MOPRAMATERIAL_H

#include <map>
#include <string>

namespace MOPRA
{
class TEXTURE;

// A named set of textures in numbered slots. It does not own the textures.
class MATERIAL
{
public:
  MATERIAL() = default;
  MATERIAL(const MATERIAL&) = delete;
  MATERIAL& operator=(const MATERIAL&) = delete;
  virtual ~MATERIAL() = default;

  std::string name;
  std::string secondName;
  std::map<int, TEXTURE*> slots;
};
} // namespace MOPRA

#endif
