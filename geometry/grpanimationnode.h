#ifndef MOPRA_GEOMETRY_GRPANIMATIONNODE_H
#define MOPRA_GEOMETRY_GRPANIMATIONNODE_H

#include <cstdint>

#include "foundation/grpnamed.h"
#include "foundation/grpstring.h"
#include "foundation/kmap.h"
#include "foundation/kvector.h"
#include "geometry/grpanimationlayerblend.h"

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

  // Sends the default values, then the active curves' values, to the target
  // (blended with the node below, or a later layer's node without one with
  // the target's own values), then lets the nodes above send theirs on top.
  void Apply();
  // Sends the default values alone.
  void ApplyDefaults();
  // The place of the node's layer in its take (0 the first) and how that
  // layer blends with those before it.
  void SetLayerBlend(int32_t rank, const LAYERBLEND& how)
  {
    layerRank = rank;
    blend = how;
  }
  NODE* GetBelow() const { return below; }
  // The node whose curve keys the weight (percent) of this node's layer,
  // or null: the layer's "Weight" then holds.
  void SetWeightNode(const NODE* node) { weightNode = node; }
  // The first curve's value now, else the first default, else fallback.
  double FirstValue(double fallback) const;
  // Gives each node of a later layer the node of the latest earlier layer
  // on the same target and channel, to blend with; one with none blends
  // with the target's own values as they are now (its static values).
  static void LinkLayers(NODE* const* nodes, uint32_t count);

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
  // Layers: the node below and the nodes above (not owned), the blend,
  // and the values last sent by component.
  NODE* below = nullptr;
  KVECTOR<NODE*> above;
  LAYERBLEND blend;
  const NODE* weightNode = nullptr;
  int32_t layerRank = 0;
  KMAP<uint32_t, double> sent;
  // A later layer's node with no node below: the target's own values.
  KMAP<uint32_t, double> statics;

  void SetBelow(NODE* node);
  // Keeps a scene node target's position, rotation or scale as it is now.
  void KeepStatics();
  // A value of a component blended with the node below.
  double Blended(uint32_t component, double value) const;
  // The value of a component as sent, blended with the node below; false
  // when the target refuses it.
  bool Send(uint32_t component, double value, double base);
  // What the node last sent for a component (its default before that).
  double SentValue(uint32_t component) const;
};
} // namespace GRPANIMATION

#endif
