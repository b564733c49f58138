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

  // True when the record is this one or one of its ancestors.
  bool IsSelfOrAncestor(const NODERECORD* record) const
  {
    for (const NODERECORD* at = this; at; at = at->parent)
      if (at == record)
        return true;
    return false;
  }
};
} // namespace FBX
} // namespace MOPRA

#endif
