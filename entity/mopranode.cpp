#include "entity/mopranode.h"

namespace MOPRA
{
KVECTOR<NODE*> NODE::registry;

NODE* NODE::Create()
{
  NODE* node = new NODE();
  node->name = "Node " + std::to_string(registry.size);
  registry.Add(node);
  return node;
}

void NODE::DeleteAll()
{
  for (uint32_t i = 0; i < registry.size; i++)
    delete registry.data[i];
  registry.Resize(0);
}
} // namespace MOPRA
