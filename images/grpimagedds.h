#ifndef MOPRA_IMAGES_GRPIMAGEDDS_H
#define MOPRA_IMAGES_GRPIMAGEDDS_H

#include "images/grpimage.h"

// DirectDraw Surface: cube maps of six uncompressed 32-bit RGB faces (no mip
// levels). Any other file goes to stb_image, which reads no DDS.
class GRPIMAGEDDS : public GRPIMAGE
{
protected:
  bool DecodeData(const uint8_t* data, size_t size, std::string& failure) override;
  const char* GetClassName() const override { return "GRPIMAGEDDS"; }

private:
  bool DecodeCube(const uint8_t* data, size_t size, std::string& failure);
};

#endif
