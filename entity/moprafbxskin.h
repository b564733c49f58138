#ifndef MOPRA_ENTITY_MOPRAFBXSKIN_H
#define MOPRA_ENTITY_MOPRAFBXSKIN_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/grpmatrix.h"

namespace MOPRA
{
namespace FBX
{
struct CLUSTER;

// One Skin deformer while a file is read: the bind pose (by node id) and
// its clusters in connection order (owned by the reader).
struct SKIN
{
  struct POSEENTRY
  {
    int32_t poseIndex = 0;
    int64_t nodeId = 0;
    GRPMATRIX matrix{1};
  };

  std::map<int64_t, POSEENTRY> bindPose;
  std::string name;
  std::vector<CLUSTER*> clusters;
  std::string partName;
};
} // namespace FBX
} // namespace MOPRA

#endif
