#include "foundation/kfbxinfluences.h"

void KFBXINFLUENCES::Add(float bone, double weight)
{
  added++;
  int32_t at = kept;
  if (kept == MAX)
  {
    // Replace the smallest kept weight (the later of equal ones).
    at = 0;
    for (int32_t k = 1; k < MAX; k++)
      if (weights[k] <= weights[at])
        at = k;
    if (!(weight > weights[at]))
      return;
    // Keep the order of addition: close the gap, append at the end.
    for (int32_t k = at; k + 1 < MAX; k++)
    {
      bones[k] = bones[k + 1];
      weights[k] = weights[k + 1];
    }
    at = MAX - 1;
  }
  else
    kept++;
  bones[at] = bone;
  weights[at] = weight;
}

void KFBXINFLUENCES::Write(float* outBones, float* outWeights) const
{
  double sum = 0.0;
  for (int32_t k = 0; k < kept; k++)
    sum += weights[k];
  bool scale = added > MAX && sum > 0.0;
  for (int32_t k = 0; k < MAX; k++)
  {
    outBones[k] = k < kept ? bones[k] : 0.0f;
    outWeights[k] = k < kept ? (float)(scale ? weights[k] / sum : weights[k]) : 0.0f;
  }
}
