#ifndef MOPRA_ENTITY_MOPRAANIMATIONCHANNEL_H
#define MOPRA_ENTITY_MOPRAANIMATIONCHANNEL_H

#include <cstdint>
#include <map>
#include <string>

#include "geometry/grpanimationlayerblend.h"

namespace MOPRA
{
class OBJECT;

namespace ANIMATION
{
class CURVE;

// One node property driven by up to four curves (component index to curve;
// the curves belong to the animation). The values (x, y, z, visibility)
// are what the target node receives.
class CHANNEL
{
public:
  enum TYPE
  {
    OTHER = 0,
    TRANSLATION = 1,
    ROTATION = 2,
    SCALE = 3,
    VISIBILITY = 4
  };

  CHANNEL() = default;
  CHANNEL(const CHANNEL&) = delete;
  CHANNEL& operator=(const CHANNEL&) = delete;
  virtual ~CHANNEL() = default;

  // Values from the defaults and the curves' last values (blended with
  // the channel below, when it has one), then into the bound node of the
  // object.
  void Apply(OBJECT* object);
  // The channel of an earlier layer on the same property, applied before
  // this one, whose values this one's layer blends with; null for a later
  // layer's channel on a property no earlier one drives, which blends with
  // the property's own values (SetRest).
  // A keyed weight (percent, a curve of the same animation) replaces the
  // blend's own weight.
  void SetBelow(CHANNEL* channel, const GRPANIMATION::LAYERBLEND& how, const CURVE* keyedWeight = nullptr)
  {
    below = channel;
    blend = how;
    weightCurve = keyedWeight;
    layered = true;
  }
  // The property's own (static) x, y and z.
  void SetRest(float x, float y, float z)
  {
    rest[0] = x;
    rest[1] = y;
    rest[2] = z;
  }
  CHANNEL* GetBelow() const { return below; }
  bool IsLayered() const { return layered; }
  const GRPANIMATION::LAYERBLEND& GetBlend() const { return blend; }
  const CURVE* GetWeightCurve() const { return weightCurve; }
  // Name, type, target name, defaults and curve map; the target index
  // becomes -1.
  void CopyFrom(const CHANNEL& other);

  const std::string& GetName() const { return name; }
  void SetName(const std::string& text) { name = text; }
  const std::string& GetPropertyName() const { return propertyName; }
  void SetPropertyName(const std::string& text) { propertyName = text; }
  const std::string& GetTargetName() const { return targetName; }
  void SetTargetName(const std::string& text) { targetName = text; }
  int32_t GetType() const { return type; }
  void SetType(int32_t value) { type = value; }
  std::map<int32_t, double>& GetDefaults() { return defaults; }
  std::map<int32_t, CURVE*>& GetCurves() { return curves; }
  int32_t GetTargetIndex() const { return targetIndex; }
  void SetTargetIndex(int32_t index) { targetIndex = index; }
  const float* GetValues() const { return values; }
  float* GetValues() { return values; }

private:
  std::string name; // the FBX curve node's name
  std::string propertyName;
  std::string targetName; // the node's name with its "Model::" prefix
  int32_t type = OTHER;
  std::map<int32_t, double> defaults;
  std::map<int32_t, CURVE*> curves;
  int32_t targetIndex = -1;
  float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  CHANNEL* below = nullptr; // of the same animation
  bool layered = false;      // of a later layer
  float rest[3] = {0.0f, 0.0f, 0.0f};
  GRPANIMATION::LAYERBLEND blend;
  const CURVE* weightCurve = nullptr; // of the same animation
};
} // namespace ANIMATION
} // namespace MOPRA

#endif
