#include "entity/mopraparticleaffector.h"

#include "entity/mopraparticle.h"

namespace MOPRA
{
namespace PARTICLE
{
AFFECTOR* AFFECTOR::Create()
{
  AFFECTOR* affector = new AFFECTOR();
  GetAffectors().Add(affector);
  return affector;
}

} // namespace PARTICLE
} // namespace MOPRA
