#ifndef MOPRA_ENTITY_MOPRAPARTICLEAFFECTOR_H
#define MOPRA_ENTITY_MOPRAPARTICLEAFFECTOR_H

#include <string>

#include "entity/mopraentity.h"
#include "entity/mopraparticledata.h"

namespace MOPRA
{
namespace PARTICLE
{
class GENERATOR;

// An entity that acts on a generator's live particles: prepared once per
// generator update, then applied to each live particle before its step. Not
// drawn. Affectors made by Create are in the process-wide affector list
// until PARTICLE::DeleteAll.
class AFFECTOR : public ENTITY
{
public:
  AFFECTOR() = default;
  ~AFFECTOR() override = default;

  // "fire", "attractor", "airpressure" or "collider" (compared exactly);
  // null for any other name.
  static AFFECTOR* Create(const std::string& type);

  // Adds the force to the velocity (once per update, whatever the step).
  virtual void Apply(PARTICLEDATA& particle);
  virtual void Prepare() {}

  GENERATOR* GetOwner() const { return owner; }
  void SetOwner(GENERATOR* generator) { owner = generator; }
  const float* GetForce() const { return force; }
  void SetForce(float x, float y, float z, float w);

protected:
  GENERATOR* owner = nullptr;
  // The push of "airpressure" and "fire", the per-axis strength of
  // "attractor".
  float force[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
} // namespace PARTICLE
} // namespace MOPRA

#endif
