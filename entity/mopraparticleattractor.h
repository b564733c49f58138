#ifndef MOPRA_ENTITY_MOPRAPARTICLEATTRACTOR_H
#define MOPRA_ENTITY_MOPRAPARTICLEATTRACTOR_H

#include "entity/mopraparticleaffector.h"

namespace MOPRA
{
namespace PARTICLE
{
// Pulls particles towards its node's world position, falling off with
// 1 / distance, scaled per axis by the force. Without a node it does nothing.
class Attractor : public AFFECTOR
{
public:
  Attractor() { SetForce(1.0f, 1.0f, 1.0f, 0.0f); }
  void Apply(PARTICLEDATA& particle) override;
};
} // namespace PARTICLE
} // namespace MOPRA

#endif
