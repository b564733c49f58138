#include "images/mopraimagetif.h"

namespace MOPRA
{
bool IMAGETIF::LoadFromMemory(const uint8_t* bytes, size_t length)
{
  Reset();
  std::string failure;
  if (Decode(bytes, length, failure))
    return true;
  Reset();
  LogFailure("LoadFromMemory", failure);
  return false;
}

bool IMAGETIF::Decode(const uint8_t* bytes, size_t length, std::string& failure)
{
  return DecodeTIFF(bytes, length, failure);
}
} // namespace MOPRA
