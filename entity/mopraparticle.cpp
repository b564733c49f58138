/*
 * Keeps the two process-wide particle lists and frees what they hold.
 */
#include "entity/mopraparticle.h"

#include "entity/mopraparticleaffector.h"
#include "entity/mopraparticlegenerator.h"

namespace MOPRA
{
namespace PARTICLE
{
KVECTOR<GENERATOR*>& GetGenerators()
{
  // Built on the first call, so use during static initialisation works too.
  static KVECTOR<GENERATOR*> generators;
  return generators;
}

KVECTOR<AFFECTOR*>& GetAffectors()
{
  static KVECTOR<AFFECTOR*> affectors;
  return affectors;
}

void DeleteAll()
{
  KVECTOR<GENERATOR*>& generators = GetGenerators();
  for (uint32_t i = 0; i < generators.size; i++)
    delete generators.data[i];
  // Emptied so that a second call finds nothing to delete again.
  generators.Resize(0);
  KVECTOR<AFFECTOR*>& affectors = GetAffectors();
  for (uint32_t i = 0; i < affectors.size; i++)
    delete affectors.data[i];
  affectors.Resize(0);
}
} // namespace PARTICLE
} // namespace MOPRA
