#ifndef MOPRA_GEOMETRY_GRPSUBDEFORMER_H
#define MOPRA_GEOMETRY_GRPSUBDEFORMER_H

#include <cstdint>
#include <vector>

#include "foundation/kvector.h"
#include "graphics/grpanimatable.h"
#include "graphics/grpvertex.h"

class GRPDEFORMER;

const int GRPSUBDEFORMER_TYPE = 7;

// One morph channel: a target shape, or several whole at rising weights
// (in-between shapes), and its weight in percent (0 to 100), which animation
// drives through the channel setter whatever the channel.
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
  ~GRPSUBDEFORMER() override { shapes.DeleteContents(); }

  bool SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component, double value,
                        double base) override
  {
    weight = (float)value;
    return true;
  }

  // Takes the shape over as the channel's only one (whole at the weight
  // 100), deleting the previous ones.
  void SetShape(SHAPE* value);
  // Adds a shape (owned) whole at that weight in percent, kept in order of
  // those weights: shapes past the first are in-between shapes. A refused
  // request throws with the shape deleted.
  void AddShape(SHAPE* value, float fullWeight);
  // The first shape (the one of the lowest full weight), or null.
  SHAPE* GetShape() const { return shapes.size ? shapes.data[0] : nullptr; }
  SHAPE* GetShape(uint32_t k) const { return k < shapes.size ? shapes.data[k] : nullptr; }
  uint32_t GetShapeCount() const { return shapes.size; }
  // How much of each shape the weight shows, one entry per shape: between
  // two full weights the line from one shape to the next, the rest shape
  // counting as a shape at 0 wherever the full weights lie (outside them,
  // the first or last line goes on). Writes at most room entries.
  void GetShapeFractions(float* out, uint32_t room) const;
  // Adds a shape linked to the channel after those it has: whole at the
  // entry of the channel's full weights for its place, else at 100.
  void AddLinkedShape(SHAPE* value, const std::vector<double>& fullWeights);
  void SetDeformer(GRPDEFORMER* value) { deformer = value; }
  GRPDEFORMER* GetDeformer() const { return deformer; }
  float GetWeight() const { return weight; }
  void SetWeight(float value) { weight = value; }

private:
  float weight = 0.0f;
  bool flag = true;
  KVECTOR<SHAPE*> shapes;       // owned
  KVECTOR<float> fullWeights;   // parallel to the shapes, rising
  GRPDEFORMER* deformer = nullptr;
};

#endif
