/*
 * Decodes a TIFF in memory and brings its pixels to four bytes each. The loader hands the decoded
 * buffer to the converter, which returns it as it is or frees it, so the caller only ever frees
 * the answer.
 */
#include "images/tiffrgba.h"

#include <cstdlib> // malloc, free

#include "images/tiffdecode.h"

uint8_t* TIFFLoadRGBA(const uint8_t* data, size_t size, int* width, int* height, const char** failure)
{
  int format = 0;
  int status = 0;
  uint8_t* pixels = TIFFLoadFile(data, size, width, height, &format, &status);
  if (!pixels)
  {
    *failure = TIFFStatusText(status);
    return nullptr;
  }
  return TIFFToRGBA(pixels, format, *width, *height, failure);
}

uint8_t* TIFFToRGBA(uint8_t* pixels, int format, int width, int height, const char** failure)
{
  if (format == TIFFFORMAT_RGBA)
    return pixels;
  if (format != TIFFFORMAT_GREYALPHA)
  {
    free(pixels);
    *failure = "CMYK pictures are not supported";
    return nullptr;
  }
  size_t count = (size_t)width * (size_t)height;
  // One byte is asked for when there are no pixels, so that null can only mean refused memory.
  uint8_t* rgba = (uint8_t*)malloc(count ? count * 4 : 1);
  if (!rgba)
  {
    free(pixels);
    *failure = "out of memory";
    return nullptr;
  }
  for (size_t i = 0; i < count; i++)
  {
    // Two bytes become four: grey 80 with alpha 255 gives 80, 80, 80, 255.
    rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = pixels[i * 2];
    rgba[i * 4 + 3] = pixels[i * 2 + 1];
  }
  free(pixels);
  return rgba;
}

bool TIFFHasSignature(const uint8_t* data, size_t size)
{
  return data && size >= 4 &&
         ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
          (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42));
}
