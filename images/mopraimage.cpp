#include "images/mopraimage.h"

#include <cstdlib> // malloc, free

namespace MOPRA
{
IMAGE::~IMAGE()
{
  FreeFrames();
}

void IMAGE::FreeFrames()
{
  for (uint32_t i = 0; i < frames.size; i++)
    std::free(frames.data[i]);
  frames.Resize(0);
}

bool IMAGE::AllocateFrames(int32_t count)
{
  FreeFrames();
  size_t bytes = (size_t)(width > 0 ? width : 0) * (size_t)(height > 0 ? height : 0) *
                 (size_t)(channels > 0 ? channels : 0);
  for (int32_t i = 0; i < count; i++)
    frames.Add(std::malloc(bytes ? bytes : 1));
  framecount = count;
  return true;
}

bool IMAGE::SetFrame(uint8_t* pixels, int32_t w, int32_t h, int32_t c)
{
  width = w;
  height = h;
  channels = c;
  bitsperpixel = c * 8;
  FreeFrames();
  frames.Add(pixels);
  framecount = 1;
  return true;
}
} // namespace MOPRA
