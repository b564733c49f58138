#include "images/grpimagegif.h"

#include <cstring> // memcpy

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
  size_t framebytes = (size_t)animation.width * animation.height * animation.channels;
  uint8_t** list = new uint8_t*[animation.framecount]();
  for (int i = 0; i < animation.framecount; i++)
  {
    list[i] = NewBuffer(framebytes);
    memcpy(list[i], animation.pixels + i * framebytes, framebytes);
  }
  GRPIMAGESTB::Free(animation.pixels);
  GRPIMAGESTB::Free(animation.delays);
  AdoptFrames(list, animation.framecount, animation.width, animation.height, animation.channels,
              animation.framecount);
  return true;
}

bool GRPIMAGEGIF::Save(const char16_t* path)
{
  return true;
}
