#ifndef MOPRA_GEOMETRY_GRPANIMATIONNODE_H
#define MOPRA_GEOMETRY_GRPANIMATIONNODE_H

#include <cstdint>

#include "foundation/grpnamed.h"
#include "foundation/grpstring.h"
#include "foundation/kmap.h"
#include "foundation/kvector.h"

class GRPANIMATABLE;

namespace GRPANIMATION
{
class CURVE;
class LAYER;

// One animated property of one target: a channel (property type) and one
// curve per component key. The layer owns the curves; the node never owns
// its targets.
class NODE : public virtual GRPNAMED
{
public:
  NODE();
  NODE(const NODE&) = delete;
  NODE& operator=(const NODE&) = delete;

  // Joins the curve to the layer's list (once, widening the layer's range)
  // and maps the component key to it.
  bool AddCurve(uint32_t component, CURVE* curve);
  KMAP<uint32_t, CURVE*>* GetCurves() { return &curves; }
  KMAP<uint32_t, float>* GetDefaultValues() { return &defaults; }
  KMAP<uint32_t, float>* GetOffsets() { return &offsets; }
  KVECTOR<GRPANIMATABLE*>* GetExtraTargets() { return &extraTargets; }

  // Binds the node (and registers the pair with the layer's control).
  void SetTarget(GRPANIMATABLE* value);
  GRPANIMATABLE* GetTarget() const { return target; }
  void SetTargetName(const char16_t* value) { targetName.Set(value); }
  GRPSTRING* GetTargetName() { return &targetName; }
  void SetTargetID(int64_t value) { targetID = value; }
  int64_t GetTargetID() const { return targetID; }
  void SetPropertyType(int32_t value) { propertyType = value; }
  int32_t GetPropertyType() const { return propertyType; }
  void SetLayer(LAYER* value) { layer = value; }
  LAYER* GetLayer() const { return layer; }
  // Marks a node that cannot be bound (no source id or no curves).
  void SetUnbindable(bool value) { unbindable = value; }
  bool IsUnbindable() const { return unbindable; }
  int64_t GetFirstKeyTime() const { return firstKeyTime; }
  int64_t GetLastKeyTime() const { return lastKeyTime; }

  // Sends the default values, then the active curves' values, to the target.
  void Apply();
  // Sends the default values alone.
  void ApplyDefaults();

private:
  GRPANIMATABLE* target = nullptr;
  int64_t targetID = 0;
  GRPSTRING targetName;
  LAYER* layer = nullptr;
  int32_t propertyType = 0;
  KMAP<uint32_t, CURVE*> curves;
  KMAP<uint32_t, float> defaults;
  KMAP<uint32_t, float> offsets;
  int64_t firstKeyTime = INT64_MAX;
  int64_t lastKeyTime = INT64_MIN;
  KVECTOR<GRPANIMATABLE*> extraTargets;
  bool unbindable = false;
};
} // namespace GRPANIMATION

#endif
