#ifndef MOPRA_GEOMETRY_GRPSUBDEFORMER_H
#define MOPRA_GEOMETRY_GRPSUBDEFORMER_H

#include <cstdint>

#include "foundation/kvector.h"
#include "graphics/grpanimatable.h"
#include "graphics/grpvertex.h"

class GRPDEFORMER;

const int GRPSUBDEFORMER_TYPE = 7;

// One morph channel: a target shape and its weight in percent (0 to 100),
// which animation drives through the channel setter whatever the channel.
class GRPSUBDEFORMER : public GRPANIMATABLE
{
public:
  // The target shape: offsets of the vertices it names (owned), parallel to
  // their source vertex numbers.
  class SHAPE : public virtual GRPNAMED
  {
  public:
    SHAPE() = default;
    SHAPE(const SHAPE&) = delete;
    SHAPE& operator=(const SHAPE&) = delete;
    ~SHAPE() override { vertices.DeleteContents(); }

    KVECTOR<GRPVERTEX*> vertices;
    KVECTOR<int64_t> indices;
  };

  GRPSUBDEFORMER() { type = GRPSUBDEFORMER_TYPE; }
  ~GRPSUBDEFORMER() override { delete shape; }

  bool SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component, double value,
                        double base) override
  {
    weight = (float)value;
    return true;
  }

  // Takes the shape over, deleting the previous one.
  void SetShape(SHAPE* value)
  {
    if (value != shape)
      delete shape;
    shape = value;
  }
  SHAPE* GetShape() const { return shape; }
  void SetDeformer(GRPDEFORMER* value) { deformer = value; }
  GRPDEFORMER* GetDeformer() const { return deformer; }
  float GetWeight() const { return weight; }
  void SetWeight(float value) { weight = value; }

private:
  float weight = 0.0f;
  bool flag = true;
  SHAPE* shape = nullptr;
  GRPDEFORMER* deformer = nullptr;
};

#endif
