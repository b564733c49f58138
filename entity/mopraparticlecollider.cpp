/*
 * Ends particles whose last step, taken as a segment, crosses a matching object.
 */
#include "entity/mopraparticlecollider.h"

#include "entity/mopraobject.h"

namespace MOPRA
{
namespace PARTICLE
{
void Collider::Apply(PARTICLEDATA& particle)
{
  if (!scene)
    return;
  const GRPVECTOR position(particle.position[0], particle.position[1], particle.position[2]);
  const GRPVECTOR previous(particle.previousPosition[0], particle.previousPosition[1],
                           particle.previousPosition[2]);
  // The loop runs on after a hit, so a later object overwrites hitObject. The default mask 0
  // matches no object.
  for (uint32_t i = 0; i < scene->size; i++)
  {
    OBJECT* object = scene->data[i];
    if (!object || (object->GetPickMask() & mask) == 0 || !object->IntersectsSegment(position, previous))
      continue;
    particle.life = 0.0f;
    particle.hitObject = object;
    hit = true;
  }
}
} // namespace PARTICLE
} // namespace MOPRA
