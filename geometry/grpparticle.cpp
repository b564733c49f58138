/*
 * Copies one particle's state into another record, leaving the target's size as it was.
 */
#include "geometry/grpparticle.h"

namespace GRPPARTICLE
{
void PARTICLE::CopyFrom(const PARTICLE& other)
{
  position = other.position;
  velocity = other.velocity;
  color = other.color;
  life = other.life;
  decay = other.decay;
  depth = other.depth;
  copied = 1;
  reserved[0] = reserved[1] = 0;
}
} // namespace GRPPARTICLE
