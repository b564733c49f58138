#ifndef MOPRA_ENTITY_MOPRAENTITY_H
#define MOPRA_ENTITY_MOPRAENTITY_H

#include <string>

#include "entity/mopradrawable.h"
#include "foundation/kvector.h"

namespace MOPRA
{
// A drawable part. Entities made by Create belong to the entity registry,
// which frees them only in DeleteAll.
class ENTITY : public DRAWABLE
{
public:
  ENTITY() = default;
  ENTITY(const ENTITY&) = delete;
  ENTITY& operator=(const ENTITY&) = delete;
  ~ENTITY() override = default;

  bool Draw() override { return true; }
  virtual bool Update() { return true; }

  // A new registered entity.
  static ENTITY* Create();
  // Deletes every registered entity and empties the registry.
  static void DeleteAll();
  static uint32_t GetRegisteredCount() { return registry.size; }

  const std::string& GetName() const { return name; }
  void SetName(const std::string& text) { name = text; }

private:
  static KVECTOR<ENTITY*> registry;

  std::string name;
};
} // namespace MOPRA

#endif
