#ifndef MOPRA_IMAGES_MOPRAIMAGETIF_H
#define MOPRA_IMAGES_MOPRAIMAGETIF_H

#include <vector>

#include "images/mopraimage.h"
#include "images/tiffdecode.h"

namespace MOPRA
{
// TIFF names: the first picture of the file as one RGBA frame (grey widened;
// CMYK refused), through the shared TIFF decoder.
class IMAGETIF : public IMAGE
{
public:
  typedef TIFFENTRY IFDENTRY;

  bool LoadFromMemory(const uint8_t* bytes, size_t length) override;
  // The entries of the directory at cursor (an offset from database); false
  // for an empty directory or one reaching past the bytes.
  virtual bool ReadIFDs(uint64_t cursor, std::vector<IFDENTRY>& entries) const;

  // 1 big-endian ("MM"), 2 little-endian ("II"), 0 before a header was read.
  int32_t byteorder = 0;
  // The bytes being decoded, which offsets count from; null outside a load.
  const uint8_t* database = nullptr;
  size_t databasesize = 0;

protected:
  bool Decode(const uint8_t* bytes, size_t length, std::string& failure) override;

private:
  bool DecodeSource(const TIFFSOURCE& source, std::string& failure);
};
} // namespace MOPRA

#endif
