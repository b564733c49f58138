#include "images/grpimagetif.h"

#include <cstdlib>

#include "images/tiffdecode.h"

bool GRPIMAGETIF::DecodeData(const uint8_t* data, size_t size, std::string& failure)
{
  Clear();
  int w = 0;
  int h = 0;
  int format = 0;
  int status = 0;
  uint8_t* pixels = TIFFLoadFile(data, size, &w, &h, &format, &status);
  if (!pixels)
  {
    failure = TIFFStatusText(status);
    return false;
  }
  if (format != TIFFFORMAT_RGBA && format != TIFFFORMAT_GREYALPHA)
  {
    free(pixels);
    failure = "CMYK pictures are not supported";
    return false;
  }
  size_t count = (size_t)w * h;
  uint8_t* rgba = pixels;
  if (format == TIFFFORMAT_GREYALPHA)
  {
    rgba = NewBuffer(count * 4);
    if (!rgba)
    {
      free(pixels);
      failure = "out of memory";
      return false;
    }
    for (size_t i = 0; i < count; i++)
    {
      rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = pixels[i * 2];
      rgba[i * 4 + 3] = pixels[i * 2 + 1];
    }
    free(pixels);
  }
  AdoptFrames(new uint8_t*[1]{rgba}, 1, w, h, 4);
  FlipVertical();
  return true;
}
