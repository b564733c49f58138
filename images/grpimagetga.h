#ifndef MOPRA_IMAGES_GRPIMAGETGA_H
#define MOPRA_IMAGES_GRPIMAGETGA_H

#include "images/grpimage.h"

// Truevision TGA: true colour and grey, plain or run-length (types 2, 3, 10,
// 11). Other image types load as an empty image; colour-mapped files fail.
// 16-bit true colour is widened to RGB.
class GRPIMAGETGA : public GRPIMAGE
{
public:
  bool Save(const char16_t* path) override;

  // Copies count bytes at the read position and advances it; false, copying
  // nothing, when the data holds fewer.
  bool Read(const uint8_t* data, void* destination, size_t count, size_t size);
  // Sets the read position from the start (0), the current position (1) or
  // the end (2); answers whether it now lies beyond the data.
  bool Seek(int64_t offset, int origin, size_t size);

  int GetOriginCode() const { return originCode; }

protected:
  int originCode = 0;
  int64_t readPosition = 0;

  bool DecodeData(const uint8_t* data, size_t size, std::string& failure) override;
  const char* GetClassName() const override { return "GRPIMAGETGA"; }

private:
  bool ReadRunLength(const uint8_t* data, size_t size, uint8_t* pixels, int64_t count, int bpp,
                     std::string& failure);
  // Null when memory is refused.
  static uint8_t* WidenRGB555(const uint8_t* pixels, int64_t count);
};

#endif
