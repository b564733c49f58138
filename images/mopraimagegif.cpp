#include "images/mopraimagegif.h"

#include <cstdlib> // malloc
#include <cstring> // memcpy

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
  for (int i = 0; i < animation.framecount; i++)
  {
    void* frame = std::malloc(framebytes);
    std::memcpy(frame, animation.pixels + i * framebytes, framebytes);
    frames.Add(frame);
    delays.push_back(animation.delays ? animation.delays[i] : 0);
  }
  GRPIMAGESTB::Free(animation.pixels);
  GRPIMAGESTB::Free(animation.delays);
  framecount = (int32_t)frames.size;
  AddIdentityMatrices();
  if (framecount > 0)
    return true;
  failure = "no frame";
  return false;
}
} // namespace MOPRA
