#ifndef MOPRA_ENTITY_MOPRAPARTICLEFIRE_H
#define MOPRA_ENTITY_MOPRAPARTICLEFIRE_H

#include "entity/mopracolor.h"
#include "entity/mopraparticleairpressure.h"

namespace MOPRA
{
namespace PARTICLE
{
// Colours a particle over its life, from pale yellow through red to dark
// smoke; red, green and blue only.
class Fire : public AirPressure
{
public:
  void Apply(PARTICLEDATA& particle) override;
  // The ramp's colour at a life.
  static COLOR ColorAt(float life);
};
} // namespace PARTICLE
} // namespace MOPRA

#endif
