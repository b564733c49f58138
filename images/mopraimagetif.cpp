#include "images/mopraimagetif.h"

namespace MOPRA
{
namespace
{
const char* const NO_DECODER = "TIFF pictures are not read yet";
}

bool IMAGETIF::LoadFromMemory(const uint8_t* bytes, size_t length)
{
  Reset();
  LogFailure("LoadFromMemory", NO_DECODER);
  return false;
}

bool IMAGETIF::Decode(const uint8_t* bytes, size_t length, std::string& failure)
{
  failure = NO_DECODER;
  return false;
}
} // namespace MOPRA
