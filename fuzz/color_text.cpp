// Colour texts as description files and style sheets write them; a colour
// written as "rgba(r,g,b,a)" with every digit of its floats reads back as
// the same colour.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // snprintf
#include <cstdlib> // abort
#include <string>

#include "foundation/grpcolor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text((const char*)data, size);
  GRPCOLOR color;
  color.SetFromText(text.c_str());
  color.ToString();
  float r, g, b, a;
  color.GetRGBA(r, g, b, a);
  if (!std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b) || !std::isfinite(a))
    return 0;
  char written[128];
  snprintf(written, sizeof(written), "rgba(%.9g,%.9g,%.9g,%.9g)", r, g, b, a);
  GRPCOLOR back;
  if (!back.SetFromText(written) || !(back == color))
    abort();
  return 0;
}
