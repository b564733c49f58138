// Colour texts of the entity layer, as texture names write them: "rgba(r,g,b,a)".
// A colour written with every digit of its floats reads back as the same colour.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // snprintf
#include <cstdlib> // abort
#include <string>

#include "entity/mopracolor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  MOPRA::COLOR color;
  color.FromText(std::string((const char*)data, size));
  color.Lerp(MOPRA::COLOR(1, 1, 1, 1), 0.5f);
  float c[4] = {color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha()};
  for (float v : c)
    if (!std::isfinite(v))
      return 0;
  char written[128];
  snprintf(written, sizeof(written), "rgba(%.9g,%.9g,%.9g,%.9g)", c[0], c[1], c[2], c[3]);
  MOPRA::COLOR back(-1, -1, -1, -1);
  back.FromText(written);
  if (back.GetRed() != c[0] || back.GetGreen() != c[1] || back.GetBlue() != c[2] || back.GetAlpha() != c[3])
    abort();
  return 0;
}
