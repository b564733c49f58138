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
  // Where a GIF frame's blocks lie.
  struct GIFFRAME
  {
    size_t control = 0;    // the packed byte of its graphic control; 0 none
    size_t descriptor = 0; // the byte after the image separator
    size_t end = 0;        // just past its image data
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
  };
  struct GIFLAYOUT
  {
    int width = 0;
    int height = 0;
    int frames = 0;
    size_t tableEnd = 0; // just past the global colour table
    std::vector<GIFFRAME> list;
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
  // True for data stb_image reads as TGA (no other format's signature) whose
  // header puts the first pixel of a row at the right.
  static bool IsRightToLeftTGA(const uint8_t* data, size_t size);
  static const char* CheckPSD(const uint8_t* data, size_t size);
  static const char* CheckJPEG(const uint8_t* data, size_t size);
  static const char* CheckHDR(const uint8_t* data, size_t size, int width, int height);
  static const char* CheckPIC(const uint8_t* data, size_t size, int width, int height);
  // Blocks inside the data, frames inside the picture, and LZW data long
  // enough for each frame's pixels.
  static const char* WalkGIF(const uint8_t* data, size_t size, GIFLAYOUT& layout);

private:
  enum FORMAT
  {
    PNG,
    BMP,
    PSD,
    JPEG,
    HDR,
    PIC,
    GIF,
    PNM,
    OTHER // what stb_image tries as TGA
  };
  // The format by its signature, in stb_image's order.
  static FORMAT Identify(const uint8_t* data, size_t size);
};

#endif
