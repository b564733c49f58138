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
  width = animation.width;
  height = animation.height;
  channels = animation.channels;
  bitsperpixel = channels * 8;
  framesize = width * height * channels;
  // Each frame gets its own buffer, so that frames can be freed one by one.
  size_t framebytes = GetFrameBytes();
  uint8_t** list = GRPIMAGE::CopyFrames(animation.pixels, animation.framecount, framebytes);
  GRPIMAGESTB::Free(animation.pixels);
  if (!list)
  {
    GRPIMAGESTB::Free(animation.delays);
    failure = GRPIMAGELIMITS::NO_MEMORY;
    return false;
  }
  for (int i = 0; i < animation.framecount; i++)
  {
    frames.Add(list[i]);
    delays.push_back(animation.delays ? animation.delays[i] : 0);
  }
  delete[] list;
  GRPIMAGESTB::Free(animation.delays);
  framecount = (int32_t)frames.size;
  AddIdentityMatrices();
  if (framecount > 0)
    return true;
  failure = "no frame";
  return false;
}
} // namespace MOPRA
