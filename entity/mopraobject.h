#ifndef MOPRA_ENTITY_MOPRAOBJECT_H
#define MOPRA_ENTITY_MOPRAOBJECT_H

#include <string>

#include "entity/mopraanimationplayer.h"
#include "foundation/kvector.h"

namespace MOPRA
{
class ENTITY;
class NODE;

// One loaded model or built shape: its nodes (not owned; animation
// channels are bound to them by index) and its animation player. Objects
// made by Create belong to the object registry, which frees them only in
// DeleteAll.
class OBJECT
{
public:
  OBJECT() = default;
  OBJECT(const OBJECT&) = delete;
  OBJECT& operator=(const OBJECT&) = delete;
  virtual ~OBJECT() = default;

  // A new registered object.
  static OBJECT* Create();
  // Deletes every registered object, each after removing the model cache
  // entry keyed by its file name; empties the registry.
  static void DeleteAll();
  static uint32_t GetRegisteredCount() { return registry.size; }

  const std::string& GetName() const { return name; }
  void SetName(const std::string& text) { name = text; }
  // The model file the object was read from; empty for built shapes.
  const std::string& GetFileName() const { return fileName; }
  void SetFileName(const std::string& text) { fileName = text; }
  KVECTOR<NODE*>* GetNodes() { return &nodes; }
  // The drawable parts (not owned: the entity registry frees them).
  KVECTOR<ENTITY*>* GetParts() { return &parts; }
  ANIMATION::PLAYER* GetPlayer() { return &player; }

private:
  static KVECTOR<OBJECT*> registry;

  std::string name;
  std::string fileName;
  KVECTOR<NODE*> nodes;
  KVECTOR<ENTITY*> parts;
  ANIMATION::PLAYER player;
};
} // namespace MOPRA

#endif
