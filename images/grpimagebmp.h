#ifndef MOPRA_IMAGES_GRPIMAGEBMP_H
#define MOPRA_IMAGES_GRPIMAGEBMP_H

#include "images/grpimage.h"

// Decoded by the base class through stb_image.
class GRPIMAGEBMP : public GRPIMAGE
{
protected:
  const char* GetClassName() const override { return "GRPIMAGEBMP"; }
};

#endif
