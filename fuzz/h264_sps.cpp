// The reader of H.264 sequence parameter sets.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/videocodech264.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  VIDEOCODECH264 parser;
  parser.ParseSPS(std::vector<uint8_t>(data, data + size));
  return 0;
}
