#ifndef MOPRA_GEOMETRY_GRPPARTICLEFIRE_H
#define MOPRA_GEOMETRY_GRPPARTICLEFIRE_H

#include "geometry/grpparticleairpressure.h"

namespace GRPPARTICLE
{
// Colours a particle from white (dying) to ember (young) and fades it
// with its life; the velocity is left alone.
class Fire : public AirPressure
{
public:
  void Apply(PARTICLE* particle) override;
};
} // namespace GRPPARTICLE

#endif
