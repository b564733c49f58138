#ifndef MOPRA_ENTITY_MOPRAPARTICLEAIRPRESSURE_H
#define MOPRA_ENTITY_MOPRAPARTICLEAIRPRESSURE_H

#include "entity/mopraparticleaffector.h"

namespace MOPRA
{
namespace PARTICLE
{
// A constant push: 0.01 upwards per update.
class AirPressure : public AFFECTOR
{
public:
  AirPressure() { SetForce(0.0f, 0.01f, 0.0f, 0.0f); }
};
} // namespace PARTICLE
} // namespace MOPRA

#endif
