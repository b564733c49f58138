/*
 * Builds affectors by type name and supplies the default effect, a plain addition of the force to
 * the velocity.
 */
#include "entity/mopraparticleaffector.h"

#include "entity/mopraparticle.h"
#include "entity/mopraparticleairpressure.h"
#include "entity/mopraparticleattractor.h"
#include "entity/mopraparticlecollider.h"
#include "entity/mopraparticlefire.h"

namespace MOPRA
{
namespace PARTICLE
{
AFFECTOR* AFFECTOR::Create(const std::string& type)
{
  AFFECTOR* affector = nullptr;
  if (type == "fire")
    affector = new Fire();
  else if (type == "attractor")
    affector = new Attractor();
  else if (type == "airpressure")
    affector = new AirPressure();
  else if (type == "collider")
    affector = new Collider();
  // The list takes ownership: PARTICLE::DeleteAll deletes the affector, so the caller must not.
  if (affector)
    GetAffectors().Add(affector);
  return affector;
}

void AFFECTOR::Apply(PARTICLEDATA& particle)
{
  // Only x, y and z act here; the fourth component is just stored.
  for (int i = 0; i < 3; i++)
    particle.velocity[i] += force[i];
}

void AFFECTOR::SetForce(float x, float y, float z, float w)
{
  force[0] = x;
  force[1] = y;
  force[2] = z;
  force[3] = w;
}
} // namespace PARTICLE
} // namespace MOPRA
