#ifndef MOPRA_ENTITY_MOPRAPARTICLEGENERATOR_H
#define MOPRA_ENTITY_MOPRAPARTICLEGENERATOR_H

#include "entity/mopraentity.h"

namespace MOPRA
{
namespace PARTICLE
{
// An entity that emits, moves, ages and draws particles. Generators made by
// Create are in the process-wide generator list until PARTICLE::DeleteAll.
class GENERATOR : public ENTITY
{
public:
  GENERATOR() = default;
  ~GENERATOR() override = default;

  static GENERATOR* Create();
};
} // namespace PARTICLE
} // namespace MOPRA

#endif
