#ifndef MOPRA_GEOMETRY_GRPPARTICLEAIRPRESSURE_H
#define MOPRA_GEOMETRY_GRPPARTICLEAIRPRESSURE_H

#include "geometry/grpparticleaffector.h"

namespace GRPPARTICLE
{
// A steady push of 0.01 along z per update.
class AirPressure : public AFFECTOR
{
public:
  AirPressure() : AFFECTOR(0.0f, 0.0f, 0.01f, 0.0f) {}
};
} // namespace GRPPARTICLE

#endif
