#ifndef MOPRA_ENTITY_MOPRAMODEL_H
#define MOPRA_ENTITY_MOPRAMODEL_H

#include <map>
#include <string>

namespace MOPRA
{
class OBJECT;

// The model registry: loaded objects by model name. The cache lives for the
// whole process; ClearCache deletes what it still maps.
class MODEL
{
public:
  // Enters the object under the name, replacing an older entry.
  static void AddToCache(const std::string& name, OBJECT* object);
  // The cached object, or null.
  static OBJECT* FindInCache(const std::string& name);
  // Removes the entry without deleting its object.
  static bool RemoveFromCache(const std::string& name);
  // Deletes every cached object and empties the cache.
  static bool ClearCache();
  static size_t GetCacheSize() { return cache.size(); }

private:
  static std::map<std::string, OBJECT*> cache;
};
} // namespace MOPRA

#endif
