#ifndef MOPRA_ENTITY_MOPRAFBXCAMERA_H
#define MOPRA_ENTITY_MOPRAFBXCAMERA_H

#include <cstdint>
#include <string>

namespace MOPRA
{
namespace FBX
{
struct NODERECORD;

// One camera NodeAttribute while a file is read.
struct CAMERA
{
  int64_t id = 0;
  std::string name; // the model's name once connected
  float aspectWidth = 0;
  float aspectHeight = 0;
  float fieldOfView = 0;
  NODERECORD* model = nullptr;
};
} // namespace FBX
} // namespace MOPRA

#endif
