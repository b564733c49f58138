#ifndef MOPRA_IMAGES_MOPRAIMAGETIF_H
#define MOPRA_IMAGES_MOPRAIMAGETIF_H

#include "images/mopraimage.h"

namespace MOPRA
{
// TIFF names. Until the TIFF decoder exists it refuses with one log line.
class IMAGETIF : public IMAGE
{
public:
  bool LoadFromMemory(const uint8_t* bytes, size_t length) override;

protected:
  bool Decode(const uint8_t* bytes, size_t length, std::string& failure) override;
};
} // namespace MOPRA

#endif
