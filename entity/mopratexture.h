#ifndef MOPRA_ENTITY_MOPRATEXTURE_H
#define MOPRA_ENTITY_MOPRATEXTURE_H

#include <cstdint>
#include <string>

#include "foundation/kvector.h"

namespace MOPRA
{
class IMAGE;

const int32_t TEXTURE_KIND_2D = 0;
const int32_t TEXTURE_KIND_CUBEMAP = 1;

// A texture of the entity layer: a decoded image turned into GL textures on
// first use, one per frame (or one cube map). It owns neither its image nor
// its GL textures.
class TEXTURE
{
public:
  // One GL texture of the texture.
  struct FRAME
  {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    int32_t channels = 0;
    int32_t bitsPerPixel = 0;
    void* pixels = nullptr; // inside the image; not owned
    uint32_t glTexture = 0;
  };

  TEXTURE() = default;
  TEXTURE(const TEXTURE&) = delete;
  TEXTURE& operator=(const TEXTURE&) = delete;
  virtual ~TEXTURE() = default;

  std::string name;
  std::string folder;
  bool flag = true;
  float frameValue = 0.0f;
  float factor = 1.0f;
  int32_t frameCount = 0;
  KVECTOR<FRAME> frames;
  IMAGE* image = nullptr;
  bool uploaded = false;
  uint32_t target = 0;
  int32_t kind = TEXTURE_KIND_2D;
};
} // namespace MOPRA

#endif
