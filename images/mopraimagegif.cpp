#include "images/mopraimagegif.h"

#include "images/grpimage.h"
#include "images/grpimagelimits.h"
#include "images/grpimagestb.h"

namespace MOPRA
{
bool IMAGEGIF::Decode(const uint8_t* bytes, size_t length, std::string& failure)
{
  delays.clear();
  GRPIMAGESTB::ANIMATION animation;
  if (const char* reason =
          GRPIMAGESTB::LoadGIF(bytes, length, GRPIMAGESTB::RGBOrRGBA, true, animation))
  {
    failure = reason;
    return false;
  }
  GRPIMAGEMEMORY::BUFFER pixels(animation.pixels);
  GRPIMAGEMEMORY::BUFFER held((uint8_t*)animation.delays);
  width = animation.width;
  height = animation.height;
  channels = animation.channels;
  bitsperpixel = channels * 8;
  framesize = width * height * channels;
  // The lists have room for every frame before the frames are copied.
  delays.assign(animation.delays, animation.delays + animation.framecount);
  frames.Reserve((uint32_t)animation.framecount);
  // Each frame gets its own buffer, so that frames can be freed one by one.
  uint8_t** list = GRPIMAGE::CopyFrames(pixels.get(), animation.framecount, GetFrameBytes());
  if (!list)
  {
    failure = GRPIMAGELIMITS::NO_MEMORY;
    return false;
  }
  for (int i = 0; i < animation.framecount; i++)
    frames.Add(list[i]);
  delete[] list;
  framecount = (int32_t)frames.size;
  AddIdentityMatrices();
  if (framecount > 0)
    return true;
  failure = "no frame";
  return false;
}
} // namespace MOPRA
