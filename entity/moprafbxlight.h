#ifndef MOPRA_ENTITY_MOPRAFBXLIGHT_H
#define MOPRA_ENTITY_MOPRAFBXLIGHT_H

#include <cstdint>
#include <string>

namespace MOPRA
{
namespace FBX
{
struct NODERECORD;

// One light NodeAttribute while a file is read: only the 3ds Max
// parameter block's multiplier and colour count.
struct LIGHT
{
  int64_t id = 0;
  std::string name; // the model's name once connected
  float multiplier = 0;
  float color[3] = {0, 0, 0};
  NODERECORD* model = nullptr;
};
} // namespace FBX
} // namespace MOPRA

#endif
