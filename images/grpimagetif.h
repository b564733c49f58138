#ifndef MOPRA_IMAGES_GRPIMAGETIF_H
#define MOPRA_IMAGES_GRPIMAGETIF_H

#include "images/grpimage.h"

// TIFF. No decoder yet: every file is refused.
class GRPIMAGETIF : public GRPIMAGE
{
protected:
  bool DecodeData(const uint8_t* data, size_t size, std::string& failure) override;
  const char* GetClassName() const override { return "GRPIMAGETIF"; }
};

#endif
