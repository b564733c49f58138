#ifndef MOPRA_TESTS_GRAPHICS_FRAMESIMAGE_H
#define MOPRA_TESTS_GRAPHICS_FRAMESIMAGE_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "images/grpimage.h"

// An image of n frames of one pixel each, frame i = colours[i].
class FRAMESIMAGE : public GRPIMAGE
{
public:
  explicit FRAMESIMAGE(const std::vector<std::vector<uint8_t>>& colours)
  {
    int n = (int)colours.size();
    uint8_t** list = new uint8_t*[n];
    for (int i = 0; i < n; i++)
    {
      list[i] = NewBuffer(4);
      memcpy(list[i], colours[i].data(), 4);
    }
    width = height = 1;
    bytesPerPixel = 4;
    bitsPerPixel = 32;
    frameCount = n;
    TakeBuffers(list, n);
  }
};

#endif
