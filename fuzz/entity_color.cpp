// Colour texts of the entity layer, as texture names write them: "rgba(r,g,b,a)".
#include <cstddef>
#include <cstdint>
#include <string>

#include "entity/mopracolor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  MOPRA::COLOR color;
  color.FromText(std::string((const char*)data, size));
  color.Lerp(MOPRA::COLOR(1, 1, 1, 1), 0.5f);
  return 0;
}
