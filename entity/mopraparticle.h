#ifndef MOPRA_ENTITY_MOPRAPARTICLE_H
#define MOPRA_ENTITY_MOPRAPARTICLE_H

#include "foundation/kvector.h"

namespace MOPRA
{
namespace PARTICLE
{
class AFFECTOR;
class GENERATOR;

// The process-wide lists of generators and affectors made by their Create.
KVECTOR<GENERATOR*>& GetGenerators();
KVECTOR<AFFECTOR*>& GetAffectors();
// Deletes every listed generator and affector and empties both lists.
void DeleteAll();
} // namespace PARTICLE
} // namespace MOPRA

#endif
