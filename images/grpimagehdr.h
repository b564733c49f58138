#ifndef MOPRA_IMAGES_GRPIMAGEHDR_H
#define MOPRA_IMAGES_GRPIMAGEHDR_H

#include "images/grpimage.h"

// Radiance HDR: one buffer of 32-bit floats, bytes per pixel counting floats
// and bits per pixel 16 x channels.
class GRPIMAGEHDR : public GRPIMAGE
{
public:
  // Writes buffer 0 as an 8-bit PNG, each channel clamped to 0..1.
  bool Save(const char16_t* path) override;
  bool IsFloat() override { return true; }

protected:
  bool DecodeData(const uint8_t* data, size_t size, std::string& failure) override;
  const char* GetClassName() const override { return "GRPIMAGEHDR"; }
};

#endif
