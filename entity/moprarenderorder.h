#ifndef MOPRA_ENTITY_MOPRARENDERORDER_H
#define MOPRA_ENTITY_MOPRARENDERORDER_H

#include "foundation/kvector.h"

namespace MOPRA
{
class ENTITY;

// First base of a scene: an ordered list of parts that nothing fills yet.
class RENDERORDER
{
public:
  KVECTOR<ENTITY*>* GetOrder() { return &order; }

private:
  KVECTOR<ENTITY*> order;
};
} // namespace MOPRA

#endif
