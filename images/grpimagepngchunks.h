#ifndef MOPRA_IMAGES_GRPIMAGEPNGCHUNKS_H
#define MOPRA_IMAGES_GRPIMAGEPNGCHUNKS_H

#include <cstddef>
#include <cstdint>
#include <vector>

// What the PNG chunks say beyond what stb_image 2.27 checks: the palette and
// the transparency chunk, and whether the image data can hold the picture.
// The data must start with the PNG signature and its chunks must lie inside
// it (GRPIMAGESCAN::CheckPNG walks them first).
class GRPIMAGEPNGCHUNKS
{
public:
  // Null when fine, else the reason.
  static const char* Check(const uint8_t* data, size_t size);
  // True for a grey or truecolour picture with a transparent colour (tRNS).
  static bool HasColourKey(const uint8_t* data, size_t size);
  // stb_image leaves palette entries past the PLTE chunk unset: a copy of the
  // data with every short palette filled to 256 entries of black (opaque,
  // as entries past a tRNS chunk are). False, leaving padded empty, when no
  // palette is short.
  static bool PadPalette(const uint8_t* data, size_t size, std::vector<uint8_t>& padded);
};

#endif
