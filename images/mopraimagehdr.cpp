/*
 * Decodes an HDR picture in memory into the image's only frame, handing its float pixels over to
 * SetFrame.
 */
#include "images/mopraimagehdr.h"

#include "images/grpimagestb.h"

namespace MOPRA
{
bool IMAGEHDR::Decode(const uint8_t* bytes, size_t length, std::string& failure)
{
  GRPIMAGESTB::HDRRESULT result;
  GRPIMAGESTB::LoadHDR(bytes, length, result);
  if (!result.loaded)
  {
    failure = result.failure ? result.failure : "decoding failed";
    return false;
  }
  SetFrame((uint8_t*)result.pixels, result.width, result.height, result.channels);
  bitsperpixel = result.bitsperpixel;
  isfloat = true;
  // isfloat has to be set first, since GetFrameBytes then counts 4 bytes a channel.
  framesize = (int32_t)GetFrameBytes();
  AddIdentityMatrices();
  return true;
}
} // namespace MOPRA
