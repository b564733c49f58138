#ifndef MOPRA_IMAGES_MOPRAIMAGETIF_H
#define MOPRA_IMAGES_MOPRAIMAGETIF_H

#include "images/mopraimage.h"

namespace MOPRA
{
// TIFF names: the first picture of the file, as RGBA.
class IMAGETIF : public IMAGE
{
public:
  bool LoadFromMemory(const uint8_t* bytes, size_t length) override;

protected:
  bool Decode(const uint8_t* bytes, size_t length, std::string& failure) override;
};
} // namespace MOPRA

#endif
