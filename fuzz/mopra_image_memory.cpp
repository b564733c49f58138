// Entity images from memory: the first byte picks the TIFF class (even) or
// the base class, whose bytes stb_image refuses are tried as TIFF (odd); the
// rest are the encoded picture.
#include <cstddef>
#include <cstdint>

#include "foundation/klogsink.h"
#include "fuzz/fuzzimage.h"
#include "images/mopraimage.h"
#include "images/mopraimagetif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  KLOGSINK::SetWriter([](const char*, int, const char*) {});
  if (size == 0)
    return 0;
  MOPRA::IMAGETIF tif;
  MOPRA::IMAGE base;
  MOPRA::IMAGE& image = data[0] % 2 ? base : static_cast<MOPRA::IMAGE&>(tif);
  if (image.LoadFromMemory(data + 1, size - 1))
  {
    FUZZIMAGE::CheckFrames(image);
    image.CutSprites(3, 2, 0, 0, 0, 0);
    image.GetFrameBytes();
  }
  return 0;
}
