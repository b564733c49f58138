// Colour texts as description files and style sheets write them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/grpcolor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text((const char*)data, size);
  GRPCOLOR color;
  color.SetFromText(text.c_str());
  color.ToString();
  return 0;
}
