#ifndef MOPRA_TESTS_ENTITY_ENTITYREGISTRIES_H
#define MOPRA_TESTS_ENTITY_ENTITYREGISTRIES_H

#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"

// Empties the entity layer's registries and the model cache, so that a test
// leaves nothing behind.
inline void ClearEntityRegistries()
{
  MOPRA::OBJECT::DeleteAll();
  MOPRA::MODEL::ClearCache();
  MOPRA::ENTITY::DeleteAll();
  MOPRA::NODE::DeleteAll();
  MOPRA::MESH::DeleteAll();
}

#endif
