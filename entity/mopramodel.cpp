#include "entity/mopramodel.h"

#include "entity/mopraobject.h"

namespace MOPRA
{
std::map<std::string, OBJECT*> MODEL::cache;

void MODEL::AddToCache(const std::string& name, OBJECT* object)
{
  cache[name] = object;
}

OBJECT* MODEL::FindInCache(const std::string& name)
{
  auto found = cache.find(name);
  return found == cache.end() ? nullptr : found->second;
}

bool MODEL::RemoveFromCache(const std::string& name)
{
  return cache.erase(name) > 0;
}

bool MODEL::ClearCache()
{
  for (auto& entry : cache)
    delete entry.second;
  cache.clear();
  return true;
}
} // namespace MOPRA
