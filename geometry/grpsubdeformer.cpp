#include "geometry/grpsubdeformer.h"

#include <utility> // swap

void GRPSUBDEFORMER::SetShape(SHAPE* value)
{
  for (uint32_t k = 0; k < shapes.size; k++)
    if (shapes.data[k] != value)
      delete shapes.data[k];
  shapes.Resize(0);
  fullWeights.Resize(0);
  if (value)
    AddShape(value, 100.0f);
}

void GRPSUBDEFORMER::AddShape(SHAPE* value, float fullWeight)
{
  if (!value || !shapes.Add(value))
    return;
  if (!fullWeights.Add(fullWeight))
  {
    shapes.DeleteIndex(shapes.size - 1);
    delete value;
    return;
  }
  // Into its place among the rising full weights; equal ones keep their order.
  for (uint32_t k = shapes.size - 1; k > 0 && fullWeights.data[k - 1] > fullWeight; k--)
  {
    std::swap(shapes.data[k], shapes.data[k - 1]);
    std::swap(fullWeights.data[k], fullWeights.data[k - 1]);
  }
}

void GRPSUBDEFORMER::AddLinkedShape(SHAPE* value, const std::vector<double>& full)
{
  uint32_t k = shapes.size;
  AddShape(value, k < full.size() ? (float)full[k] : 100.0f);
}

void GRPSUBDEFORMER::GetShapeFractions(float* out, uint32_t room) const
{
  uint32_t count = shapes.size;
  for (uint32_t k = 0; k < count && k < room; k++)
    out[k] = 0.0f;
  if (!count)
    return;
  // The segment holding the weight: from the shape below (or the rest shape
  // at 0) to the first shape whose full weight is not below it.
  uint32_t upper = 0;
  while (upper + 1 < count && weight > fullWeights.data[upper])
    upper++;
  float from = upper ? fullWeights.data[upper - 1] : 0.0f;
  float span = fullWeights.data[upper] - from;
  float t = span != 0.0f ? (weight - from) / span : 1.0f;
  if (upper < room)
    out[upper] = t;
  if (upper && upper - 1 < room)
    out[upper - 1] = 1.0f - t;
}
