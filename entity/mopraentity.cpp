#include "entity/mopraentity.h"

namespace MOPRA
{
KVECTOR<ENTITY*> ENTITY::registry;

ENTITY* ENTITY::Create()
{
  ENTITY* entity = new ENTITY();
  registry.Add(entity);
  return entity;
}

void ENTITY::DeleteAll()
{
  for (uint32_t i = 0; i < registry.size; i++)
    delete registry.data[i];
  registry.Resize(0);
}
} // namespace MOPRA
