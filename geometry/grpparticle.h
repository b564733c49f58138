#ifndef MOPRA_GEOMETRY_GRPPARTICLE_H
#define MOPRA_GEOMETRY_GRPPARTICLE_H

#include <cstdint>

#include "foundation/grpcolor.h"
#include "foundation/grpvector.h"

// The classic point-sprite particles: a record per particle, generators
// that emit, move, age and draw them, and affectors that change them.
namespace GRPPARTICLE
{
// One particle of a generator's pool; free while life <= 0.
struct PARTICLE
{
  GRPVECTOR position;
  GRPVECTOR velocity;
  GRPCOLOR color = GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
  float size = 0.0f;  // 1 - life after each ageing step
  float life = 0.0f;
  float decay = 0.0f; // subtracted from life per update
  float depth = 0.0f; // squared eye distance, for sorting
  int32_t copied = 0;
  int32_t reserved[2] = {0, 0};

  bool IsAlive() const { return life > 0.0f; }
  // Position, velocity, colour, life, decay and depth; marked as a copy.
  void CopyFrom(const PARTICLE& other);
};
} // namespace GRPPARTICLE

#endif
