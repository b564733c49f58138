/*
 * Compares sizes with fixed maxima, ordering the tests so that the products stay small.
 */
#include "images/grpimagelimits.h"

const char* GRPIMAGELIMITS::CheckData(const void* data, size_t size)
{
  if (!data || size == 0)
    return "no data";
  if (size > MAX_DATA_BYTES)
    return "data too large";
  return nullptr;
}

const char* GRPIMAGELIMITS::CheckImage(int64_t width, int64_t height, int64_t bytesPerPixel,
                                       int64_t frames)
{
  if (width <= 0 || height <= 0)
    return "zero or negative size";
  // The sides are tested before they are multiplied, so the product is at most 2^28. 16384 x 4096
  // is exactly 2^26 and passes.
  if (width > MAX_SIDE || height > MAX_SIDE || width * height > MAX_PIXELS)
    return "image too large";
  if (bytesPerPixel <= 0 || frames <= 0)
    return "no pixels";
  if (frames > MAX_FRAMES)
    return "too many frames";
  // width * height <= 2^26 and bytesPerPixel, frames are small: no overflow.
  if (width * height * bytesPerPixel * frames > MAX_DECODED_BYTES)
    return "decoded size too large";
  return nullptr;
}
