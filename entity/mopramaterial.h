#ifndef MOPRA_ENTITY_MOPRAMATERIAL_H
#define MOPRA_ENTITY_MOPRAMATERIAL_H

#include <map>
#include <string>

#include "entity/mopracolor.h"

namespace MOPRA
{
class TEXTURE;

// A named set of textures in numbered slots with a colour and an emissive
// factor. It does not own the textures. First form: binding sends the
// colour and the emissive factor only.
class MATERIAL
{
public:
  MATERIAL() = default;
  MATERIAL(const MATERIAL&) = delete;
  MATERIAL& operator=(const MATERIAL&) = delete;
  virtual ~MATERIAL() = default;

  // "color" and "emissivefactor" of element index of the current program's
  // material array; index 0 also of the single "material.".
  void Bind(int index);
  // The entity's frame time, which picks texture frames.
  void SetFrame(float frame) { frameTime = frame; }
  float GetFrame() const { return frameTime; }

  std::string name;
  std::string secondName;
  std::map<int, TEXTURE*> slots;
  COLOR color = COLOR(1.0f, 1.0f, 1.0f, 1.0f);
  float emissiveFactor = 0.0f;

private:
  float frameTime = 0.0f;
};
} // namespace MOPRA

#endif
