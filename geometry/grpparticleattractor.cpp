/*
 * Pulls a particle towards the world position of the attractor's parent node, more weakly the
 * farther away it is.
 */
#include "geometry/grpparticleattractor.h"

#include "graphics/grpnode.h"

namespace GRPPARTICLE
{
Attractor::Attractor() : AFFECTOR(1.0f, 1.0f, 1.0f, 0.0f)
{
}

Attractor::Attractor(GRPNODE* node) : Attractor()
{
  AttachTo(node);
}

void Attractor::Apply(PARTICLE* particle)
{
  if (!particle)
    return;
  GRPVECTOR at = parent ? parent->GetWorldPosition() : GRPVECTOR();
  GRPVECTOR d = at - particle->position;
  // The small term keeps k above 0 when both positions coincide. At distance 2 the default pull is
  // about 2 / 4 = 0.5.
  float k = d.GetLengthSquared() + 1e-6f;
  particle->velocity += GRPVECTOR(vector.x / k * d.x, vector.y / k * d.y, vector.z / k * d.z);
}
} // namespace GRPPARTICLE
