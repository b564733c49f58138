#ifndef MOPRA_IMAGES_MOPRAIMAGE_H
#define MOPRA_IMAGES_MOPRAIMAGE_H

#include <cstdint>
#include <string>

#include "foundation/grpmatrix.h"
#include "foundation/kvector.h"

namespace MOPRA
{
// A decoded picture of the entity layer: one or more frames of pixels, rows
// bottom-up, with one texture matrix per frame or sprite cell. Frame buffers
// come from the C heap (malloc, as stb_image hands them out); the image owns
// and frees them.
class IMAGE
{
public:
  IMAGE() = default;
  IMAGE(const IMAGE&) = delete;
  IMAGE& operator=(const IMAGE&) = delete;
  virtual ~IMAGE();

  // A new, empty image.
  static IMAGE* CreateEmpty() { return new IMAGE(); }

  // Frees the current frames and makes count new uninitialised ones of
  // width x height x channels bytes; 0 only frees.
  bool AllocateFrames(int32_t count);
  // Takes the pixels over as the only frame.
  bool SetFrame(uint8_t* pixels, int32_t width, int32_t height, int32_t channels);

  std::string name; // the key under which the image is cached
  std::string file; // the path LoadFile opens
  KVECTOR<void*> frames;
  bool loop = false;
  int32_t framecount = 1;
  KVECTOR<GRPMATRIX> matrices;
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 0;
  int32_t bitsperpixel = 0;
  int32_t framesize = 0;
  bool isfloat = false;

protected:
  void FreeFrames();
};
} // namespace MOPRA

#endif
