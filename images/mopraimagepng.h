#ifndef MOPRA_IMAGES_MOPRAIMAGEPNG_H
#define MOPRA_IMAGES_MOPRAIMAGEPNG_H

#include "images/mopraimage.h"

namespace MOPRA
{
// PNG and animated PNG: every composed frame, bottom row first.
class IMAGEPNG : public IMAGE
{
public:
  bool Save() override;

protected:
  bool Decode(const uint8_t* bytes, size_t length, std::string& failure) override;

private:
  // Room for the frames and matrices of an animation before it is decoded.
  static void MakeRoom(void* owner, int count);
};
} // namespace MOPRA

#endif
