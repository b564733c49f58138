#ifndef MOPRA_IMAGES_GRPIMAGESCAN_H
#define MOPRA_IMAGES_GRPIMAGESCAN_H

#include <cstddef>
#include <cstdint>
#include <vector>

// Structure walks run before stb_image decodes. stb_image 2.27 reads zeros
// past the end of its data (so a truncated file decodes "successfully"),
// loops forever on some run-length data, trusts GIF block structure, leaves
// pixels unset for colour indexes past a BMP's table, and invents the rest
// of a picture whose data is too short for its declared size; these walks
// find such files without decoding any pixels.
class GRPIMAGESCAN
{
public:
  struct GIFLAYOUT
  {
    int width = 0;
    int height = 0;
    int frames = 0;
    // Offsets of graphic-control packed fields that restore the previous frame.
    std::vector<size_t> restoreprevious;
  };

  // Checks the structure of the formats below by their signature; data
  // without one is checked as the TGA stb_image takes it for. width and
  // height are what stb_image reported. Null when fine, else the reason.
  static const char* Check(const uint8_t* data, size_t size, int width, int height);

  // The chunk list, then GRPIMAGEPNGCHUNKS::Check.
  static const char* CheckPNG(const uint8_t* data, size_t size);
  static const char* CheckBMP(const uint8_t* data, size_t size);
  // Rows of colour indexes (1, 4 or 8 bits) must stay inside a table of
  // entries colours.
  static const char* CheckBMPIndexes(const uint8_t* rows, size_t stride, int width, int height,
                                     int bpp, int entries);
  // Data that stb_image reads as TGA (it has no signature) must hold every
  // pixel, as GRPIMAGETGA asks. Other data passes.
  static const char* CheckTGA(const uint8_t* data, size_t size);
  static const char* CheckPSD(const uint8_t* data, size_t size);
  static const char* CheckJPEG(const uint8_t* data, size_t size);
  static const char* CheckHDR(const uint8_t* data, size_t size, int width, int height);
  static const char* CheckPIC(const uint8_t* data, size_t size, int width, int height);
  // Blocks inside the data, frames inside the picture, and LZW data long
  // enough for each frame's pixels.
  static const char* WalkGIF(const uint8_t* data, size_t size, GIFLAYOUT& layout);
};

#endif
