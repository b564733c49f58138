#ifndef MOPRA_FOUNDATION_KFBXINFLUENCES_H
#define MOPRA_FOUNDATION_KFBXINFLUENCES_H

#include <cstdint>

// The bone influences of one FBX control point for a vertex record of four
// bones and four weights: the four largest weights are kept (the earlier
// of equal ones), and when more were given the kept ones are scaled to sum
// 1, so a dropped weight does not shrink the vertex towards the origin.
class KFBXINFLUENCES
{
public:
  static const int32_t MAX = 4;

  void Add(float bone, double weight);
  // Number of influences added, kept or not.
  int32_t GetAdded() const { return added; }
  // MAX bones and MAX weights, unused ones 0.
  void Write(float* bones, float* weights) const;

private:
  int32_t kept = 0;
  int32_t added = 0;
  float bones[MAX] = {0, 0, 0, 0};
  double weights[MAX] = {0, 0, 0, 0};
};

#endif
