#ifndef MOPRA_GEOMETRY_GRPANIMATIONLAYERBLEND_H
#define MOPRA_GEOMETRY_GRPANIMATIONLAYERBLEND_H

#include <cstdint>
#include <string_view>

namespace GRPANIMATION
{
// How an FBX animation layer joins the layers before it ("Weight",
// "BlendMode", "RotationAccumulationMode", "ScaleAccumulationMode"): it
// adds its values by its weight, or moves the values below towards its own
// by its weight (override). Every FBX reader's layered channels blend
// through it.
class LAYERBLEND
{
public:
  enum MODE : int32_t { ADDITIVE = 0, OVERRIDE = 1, OVERRIDE_PASSTHROUGH = 2 };
  // Scale accumulation: layers' scales multiply, or add.
  enum SCALEMODE : int32_t { SCALE_MULTIPLY = 0, SCALE_ADDITIVE = 1 };
  // What a blended component is.
  enum KIND : int32_t { OTHER = 0, ROTATION = 1, SCALE = 2 };

  // One of the layer's properties by name and value; false for one that
  // does not take part.
  bool Read(std::string_view name, double value);
  // The value below (the earlier layers') with this layer's value of a
  // component of that kind.
  double Blend(double below, double value, KIND kind) const;

  double GetWeight() const { return weight; }
  // The same blend at a weight in percent (a keyed weight's value now).
  LAYERBLEND AtWeight(double percent) const
  {
    LAYERBLEND keyed = *this;
    keyed.weight = percent / 100.0;
    return keyed;
  }
  int32_t GetMode() const { return mode; }

private:
  double weight = 1.0; // the file's percent / 100
  int32_t mode = ADDITIVE;
  int32_t scaleMode = SCALE_MULTIPLY;
};
} // namespace GRPANIMATION

#endif
