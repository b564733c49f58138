/*
 * Blends a particle's colour linearly by its remaining life, which also becomes the alpha.
 */
#include "geometry/grpparticlefire.h"

namespace GRPPARTICLE
{
void Fire::Apply(PARTICLE* particle)
{
  if (!particle)
    return;
  float life = particle->life;
  // Life 0.5 gives red 0.85, green 0.65, blue 0.6.
  particle->color.Set((1.0f - life) * 1.0f + life * 0.7f, (1.0f - life) * 1.0f + life * 0.3f,
                      (1.0f - life) * 1.0f + life * 0.2f, life);
}
} // namespace GRPPARTICLE
