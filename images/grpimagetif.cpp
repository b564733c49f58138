/*
 * Loads a TIFF by giving the decoder's RGBA buffer to the image as its frame, then flipping the
 * rows.
 */
#include "images/grpimagetif.h"

#include "images/tiffrgba.h"

bool GRPIMAGETIF::DecodeData(const uint8_t* data, size_t size, std::string& failure)
{
  Clear();
  int w = 0;
  int h = 0;
  const char* reason = nullptr;
  uint8_t* rgba = TIFFLoadRGBA(data, size, &w, &h, &reason);
  if (!rgba)
  {
    failure = reason;
    return false;
  }
  AdoptFrame(GRPIMAGEMEMORY::BUFFER(rgba), w, h, 4);
  FlipVertical();
  return true;
}
