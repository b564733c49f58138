/*
 * Sets up an affector's vector and subject type, and adds that vector to a particle's velocity.
 */
#include "geometry/grpparticleaffector.h"

namespace GRPPARTICLE
{
AFFECTOR::AFFECTOR(float x, float y, float z, float w) : vector(x, y, z, w)
{
  SetSubjectType(AFFECTOR_SUBJECT_TYPE);
}

void AFFECTOR::Apply(PARTICLE* particle)
{
  if (particle)
    particle->velocity += vector;
}
} // namespace GRPPARTICLE
