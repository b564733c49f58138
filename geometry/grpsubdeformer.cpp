#include "geometry/grpsubdeformer.h"

#include <new>     // bad_alloc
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
  if (!value)
    return;
  shapes.Add(value);
  try
  {
    fullWeights.Add(fullWeight);
  }
  catch (const std::bad_alloc&)
  {
    shapes.DeleteIndex(shapes.size - 1);
    throw;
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

namespace
{
// The points the weight goes between: the shapes at their full weights and
// the rest shape at 0 in its place among them; the rest shape has no slot.
struct POINTS
{
  const float* fullWeights;
  uint32_t rest; // the rest shape's place

  float At(uint32_t k) const { return k < rest ? fullWeights[k] : k == rest ? 0.0f : fullWeights[k - 1]; }
  int64_t Slot(uint32_t k) const { return k < rest ? (int64_t)k : k == rest ? -1 : (int64_t)k - 1; }
};
} // namespace

void GRPSUBDEFORMER::GetShapeFractions(float* out, uint32_t room) const
{
  uint32_t count = shapes.size;
  for (uint32_t k = 0; k < count && k < room; k++)
    out[k] = 0.0f;
  if (!count)
    return;
  POINTS points{fullWeights.data, 0};
  while (points.rest < count && fullWeights.data[points.rest] < 0.0f)
    points.rest++;
  // The segment holding the weight: up to the first point not below it
  // (the line of the first or last segment goes on outside them).
  uint32_t upper = 1;
  while (upper < count && weight > points.At(upper))
    upper++;
  float from = points.At(upper - 1);
  float span = points.At(upper) - from;
  float t = span != 0.0f ? (weight - from) / span : 1.0f;
  int64_t high = points.Slot(upper), low = points.Slot(upper - 1);
  if (high >= 0 && high < (int64_t)room)
    out[high] = t;
  if (low >= 0 && low < (int64_t)room)
    out[low] = 1.0f - t;
}
