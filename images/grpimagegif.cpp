/*
 * Decodes the whole animation into one block, then splits it into separately owned frames for the
 * base class.
 */
#include "images/grpimagegif.h"

#include "images/grpimagelimits.h"
#include "images/grpimagestb.h"

bool GRPIMAGEGIF::DecodeData(const uint8_t* data, size_t size, std::string& failure)
{
  Clear();
  GRPIMAGESTB::ANIMATION animation;
  if (const char* reason = GRPIMAGESTB::LoadGIF(data, size, GRPIMAGESTB::RGBOrRGBA, true, animation))
  {
    failure = reason;
    return false;
  }
  // The cast comes first so that the whole product is computed in size_t.
  size_t framebytes = (size_t)animation.width * animation.height * animation.channels;
  uint8_t** list = CopyFrames(animation.pixels, animation.framecount, framebytes);
  // The copies no longer need the decoder's blocks, and freeing them before the test covers the
  // failure path too.
  GRPIMAGESTB::Free(animation.pixels);
  GRPIMAGESTB::Free(animation.delays);
  if (!list)
  {
    failure = GRPIMAGELIMITS::NO_MEMORY;
    return false;
  }
  AdoptFrames(list, animation.framecount, animation.width, animation.height, animation.channels,
              animation.framecount);
  return true;
}

bool GRPIMAGEGIF::Save(const char16_t* path)
{
  return true;
}
