#ifndef MOPRA_IMAGES_GRPIMAGEGIF_H
#define MOPRA_IMAGES_GRPIMAGEGIF_H

#include "images/grpimage.h"

// GIF: every frame, composed by stb_image, one buffer each.
class GRPIMAGEGIF : public GRPIMAGE
{
public:
  bool Save(const char16_t* path) override;

protected:
  bool DecodeData(const uint8_t* data, size_t size, std::string& failure) override;
  const char* GetClassName() const override { return "GRPIMAGEGIF"; }
};

#endif
