#ifndef MOPRA_IMAGES_MOPRAIMAGEHDR_H
#define MOPRA_IMAGES_MOPRAIMAGEHDR_H

#include "images/mopraimage.h"

namespace MOPRA
{
// Radiance HDR: one frame of floats, the file's channel count.
class IMAGEHDR : public IMAGE
{
protected:
  bool Decode(const uint8_t* bytes, size_t length, std::string& failure) override;
};
} // namespace MOPRA

#endif
