#ifndef MOPRA_ENTITY_MOPRAPICKHIT_H
#define MOPRA_ENTITY_MOPRAPICKHIT_H

#include <cstdint>

#include "foundation/grpvector.h"

namespace MOPRA
{
class ENTITY;
class OBJECT;

// One hit of a scene pick: the hit object's whole pick mask, the object,
// the part whose box the ray met, and the entry point in that part's
// space (w 0).
struct PICKHIT
{
  int32_t pickMask = 0;
  OBJECT* object = nullptr;
  ENTITY* part = nullptr;
  GRPVECTOR hitPoint = GRPVECTOR(0, 0, 0, 0);
};
} // namespace MOPRA

#endif
