#ifndef MOPRA_ENTITY_MOPRAFBXNODERECORD_H
#define MOPRA_ENTITY_MOPRAFBXNODERECORD_H

#include <cstdint>
#include <string>

namespace MOPRA
{
namespace FBX
{
// One FBX Model object (or the scene root "root") while a file is read.
struct NODERECORD
{
  std::string name;
  int64_t id = 0;
  int32_t kind = 1;
  float translation[4] = {0, 0, 0, 0};
  float rotation[4] = {0, 0, 0, 0}; // degrees
  float scaling[4] = {1, 1, 1, 1};
  float geometricTranslation[4] = {0, 0, 0, 0};
  float geometricRotation[4] = {0, 0, 0, 0};
  float geometricScaling[4] = {1, 1, 1, 1};
  float preRotation[4] = {0, 0, 0, 0};  // degrees, XYZ
  float postRotation[4] = {0, 0, 0, 0}; // degrees, XYZ
  int32_t rotationOrder = 0;            // KFBXROTATIONORDER
  uint32_t inheritType = 0;             // KFBXINHERIT; RrSs when not given
  NODERECORD* parent = nullptr;
  // Records whose parent this one is.
  int32_t children = 0;

  // What a KANCESTRY of records asks of each.
  static NODERECORD* Parent(NODERECORD* record) { return record->parent; }
  static bool HasChildren(NODERECORD* record) { return record->children != 0; }
  // Hangs this record on the parent (null for none).
  void SetParent(NODERECORD* record)
  {
    if (parent)
      parent->children--;
    parent = record;
    if (parent)
      parent->children++;
  }
};
} // namespace FBX
} // namespace MOPRA

#endif
