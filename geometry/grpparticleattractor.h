#ifndef MOPRA_GEOMETRY_GRPPARTICLEATTRACTOR_H
#define MOPRA_GEOMETRY_GRPPARTICLEATTRACTOR_H

#include "geometry/grpparticleaffector.h"

class GRPNODE;

namespace GRPPARTICLE
{
// Pulls particles toward the node it hangs on, the harder the nearer:
// velocity += vector / (squared distance + 1e-6) x distance, per axis.
class Attractor : public AFFECTOR
{
public:
  Attractor();
  explicit Attractor(GRPNODE* node);

  void Apply(PARTICLE* particle) override;
};
} // namespace GRPPARTICLE

#endif
