#ifndef MOPRA_IMAGES_GRPIMAGEJPG_H
#define MOPRA_IMAGES_GRPIMAGEJPG_H

#include "images/grpimage.h"

// Decoded by the base class through stb_image.
class GRPIMAGEJPG : public GRPIMAGE
{
protected:
  const char* GetClassName() const override { return "GRPIMAGEJPG"; }
};

#endif
