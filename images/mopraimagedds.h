#ifndef MOPRA_IMAGES_MOPRAIMAGEDDS_H
#define MOPRA_IMAGES_MOPRAIMAGEDDS_H

#include "images/mopraimage.h"

namespace MOPRA
{
// DDS names: no decoder of its own, the base stb loader (which reads none).
class IMAGEDDS : public IMAGE
{
};
} // namespace MOPRA

#endif
