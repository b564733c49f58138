#ifndef MOPRA_IMAGES_GRPIMAGETIF_H
#define MOPRA_IMAGES_GRPIMAGETIF_H

#include "images/grpimage.h"

// Baseline TIFF through the decoder of tiffdecode.h: RGBA, or grey with alpha
// widened to RGBA; CMYK is refused. Rows end bottom row first.
class GRPIMAGETIF : public GRPIMAGE
{
protected:
  bool DecodeData(const uint8_t* data, size_t size, std::string& failure) override;
  const char* GetClassName() const override { return "GRPIMAGETIF"; }
};

#endif
