#include "entity/mopraanimation.h"

#include <map>

#include "entity/mopraanimationset.h"

namespace MOPRA
{
namespace ANIMATION
{
namespace
{
std::map<std::string, SET*>& Registry()
{
  static std::map<std::string, SET*> registry;
  return registry;
}
} // namespace

SET* GetSet(const std::string& name)
{
  return Registry()[name];
}

void RegisterSet(SET* set)
{
  if (!set)
    return;
  SET*& slot = Registry()[set->GetName()];
  if (slot != set)
    delete slot;
  slot = set;
}

void DeleteAll()
{
  for (auto& entry : Registry())
    delete entry.second;
  Registry().clear();
}

size_t GetRegisteredCount()
{
  return Registry().size();
}
} // namespace ANIMATION
} // namespace MOPRA
