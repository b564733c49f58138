#ifndef MOPRA_ENTITY_MOPRAPARTICLECOLLIDER_H
#define MOPRA_ENTITY_MOPRAPARTICLECOLLIDER_H

#include <cstdint>

#include "entity/mopraparticleaffector.h"
#include "foundation/kvector.h"

namespace MOPRA
{
class OBJECT;

namespace PARTICLE
{
// Stops a particle whose last step crossed the box of an object of the
// scene that shares a bit with the mask, and records the object in it (the
// later object of the list when several). The hit flag is set from the first
// hit of an update until the next Prepare. Without a scene it does nothing.
class Collider : public AFFECTOR
{
public:
  void Apply(PARTICLEDATA& particle) override;
  void Prepare() override { hit = false; }

  // The scene's object list, read at every Apply (so objects added later
  // count).
  void SetScene(KVECTOR<OBJECT*>* sceneObjects) { scene = sceneObjects; }

  int32_t mask = 0;
  bool hit = false;
  KVECTOR<OBJECT*>* scene = nullptr;
};
} // namespace PARTICLE
} // namespace MOPRA

#endif
