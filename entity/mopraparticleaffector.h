#ifndef MOPRA_ENTITY_MOPRAPARTICLEAFFECTOR_H
#define MOPRA_ENTITY_MOPRAPARTICLEAFFECTOR_H

#include "entity/mopraentity.h"

namespace MOPRA
{
namespace PARTICLE
{
// An entity that acts on a generator's live particles; not drawn. Affectors
// made by Create are in the process-wide affector list until
// PARTICLE::DeleteAll.
class AFFECTOR : public ENTITY
{
public:
  AFFECTOR() = default;
  ~AFFECTOR() override = default;

  static AFFECTOR* Create();
};
} // namespace PARTICLE
} // namespace MOPRA

#endif
