#include "entity/mopraobject.h"

#include "entity/mopramodel.h"

namespace MOPRA
{
KVECTOR<OBJECT*> OBJECT::registry;

OBJECT* OBJECT::Create()
{
  OBJECT* object = new OBJECT();
  registry.Add(object);
  return object;
}

void OBJECT::DeleteAll()
{
  for (uint32_t i = 0; i < registry.size; i++)
  {
    OBJECT* object = registry.data[i];
    if (!object)
      continue;
    if (!object->fileName.empty())
      MODEL::RemoveFromCache(object->fileName);
    delete object;
  }
  registry.Resize(0);
}
} // namespace MOPRA
