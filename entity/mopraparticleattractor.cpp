/*
 * Accelerates particles towards a node, more strongly the closer they are.
 */
#include "entity/mopraparticleattractor.h"

#include "entity/mopranode.h"

namespace MOPRA
{
namespace PARTICLE
{
void Attractor::Apply(PARTICLEDATA& particle)
{
  NODE* node = GetNode();
  if (!node)
    return;
  const GRPVECTOR at = node->GetWorldPosition();
  const float d[3] = {at.x - particle.position[0], at.y - particle.position[1], at.z - particle.position[2]};
  // The small term avoids dividing by zero at the node. At distance 2 along x, force 1 adds 2 / 4
  // = 0.5.
  const float k = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + 1e-6f;
  for (int i = 0; i < 3; i++)
    particle.velocity[i] += force[i] * d[i] / k;
}
} // namespace PARTICLE
} // namespace MOPRA
