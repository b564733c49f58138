#ifndef MOPRA_IMAGES_MOPRAIMAGEGIF_H
#define MOPRA_IMAGES_MOPRAIMAGEGIF_H

#include "images/mopraimage.h"

namespace MOPRA
{
// GIF: every composed frame in its own buffer, with its delay.
class IMAGEGIF : public IMAGE
{
public:
  std::vector<int32_t> delays; // milliseconds, one per frame

protected:
  bool Decode(const uint8_t* bytes, size_t length, std::string& failure) override;
};
} // namespace MOPRA

#endif
