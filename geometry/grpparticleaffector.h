#ifndef MOPRA_GEOMETRY_GRPPARTICLEAFFECTOR_H
#define MOPRA_GEOMETRY_GRPPARTICLEAFFECTOR_H

#include "foundation/grpvector.h"
#include "geometry/grpparticle.h"
#include "graphics/grpattacheable.h"

namespace GRPPARTICLE
{
const int AFFECTOR_SUBJECT_TYPE = 16;

// Changes the particles of the generators it is added to; may hang on a
// node. By itself it adds its vector to every particle's velocity.
class AFFECTOR : public GRPATTACHEABLE
{
public:
  AFFECTOR(float x, float y, float z, float w);
  ~AFFECTOR() override = default;

  virtual void Apply(PARTICLE* particle);
  GRPVECTOR* GetVector() { return &vector; }

protected:
  GRPVECTOR vector;
};
} // namespace GRPPARTICLE

#endif
