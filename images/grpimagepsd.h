#ifndef MOPRA_IMAGES_GRPIMAGEPSD_H
#define MOPRA_IMAGES_GRPIMAGEPSD_H

#include "images/grpimage.h"

// Decoded by the base class through stb_image.
class GRPIMAGEPSD : public GRPIMAGE
{
protected:
  const char* GetClassName() const override { return "GRPIMAGEPSD"; }
};

#endif
