#ifndef MOPRA_IMAGES_GRPIMAGEPNG_H
#define MOPRA_IMAGES_GRPIMAGEPNG_H

#include "images/grpimage.h"

// PNG and animated PNG: every frame of an animation, composed to the full
// size. Saves buffer 0 as a PNG file.
class GRPIMAGEPNG : public GRPIMAGE
{
public:
  bool Save(const char16_t* path) override;

protected:
  bool DecodeData(const uint8_t* data, size_t size, std::string& failure) override;
  const char* GetClassName() const override { return "GRPIMAGEPNG"; }
};

#endif
