#ifndef MOPRA_ENTITY_MOPRANODE_H
#define MOPRA_ENTITY_MOPRANODE_H

#include <string>

#include "foundation/kvector.h"

namespace MOPRA
{
// A transform node of the entity layer. Nodes made by Create belong to the
// process-wide node registry, which frees them only in DeleteAll.
class NODE
{
public:
  NODE() = default;
  NODE(const NODE&) = delete;
  NODE& operator=(const NODE&) = delete;
  virtual ~NODE() = default;

  // A new registered node named "Node " and the registry's size before it.
  static NODE* Create();
  // Deletes every registered node and empties the registry (application end).
  static void DeleteAll();
  static uint32_t GetRegisteredCount() { return registry.size; }

  const std::string& GetName() const { return name; }
  void SetName(const std::string& text) { name = text; }

private:
  static KVECTOR<NODE*> registry;

  std::string name;
};
} // namespace MOPRA

#endif
