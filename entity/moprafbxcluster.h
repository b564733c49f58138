#ifndef MOPRA_ENTITY_MOPRAFBXCLUSTER_H
#define MOPRA_ENTITY_MOPRAFBXCLUSTER_H

#include <cstdint>
#include <string>
#include <vector>

namespace MOPRA
{
namespace FBX
{
// One Cluster deformer while a file is read: the control points one bone
// moves, with their weights, and the bone's bind matrices.
struct CLUSTER
{
  int32_t number = 0; // order of first request across the file
  int64_t id = 0;
  std::string name;
  std::string boneName; // the linked model's name
  std::vector<int32_t> indexes;
  std::vector<double> weights;
  double transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double linkTransform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
} // namespace FBX
} // namespace MOPRA

#endif
