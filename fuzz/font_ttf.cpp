// The TrueType reader over arbitrary bytes: load, every outline converted,
// metrics, kerning and names queried, and the file's own outline table and
// the atlas of small faces built.
#include <cstddef>
#include <cstdint>

#include "geometry/grpfilettf.h"
#include "geometry/grpfilettfatlas.h"
#include "geometry/grpfont.h"
#include "geometry/grpshape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  GRPFONT font;
  if (!font.LoadBytes(data, size, u"fuzz.ttf"))
    return 0;
  GRPFILETTF* ttf = font.GetFileTTF();
  float values[5];
  for (uint32_t code = 0; code < 300; code++)
  {
    ttf->GetGlyphMetrics(code, &values[0], &values[1], &values[2], &values[3], &values[4]);
    ttf->GetKerning(code, 'A');
    ttf->GetKerning('V', code);
    font.GetGlyphShape(code);
  }
  ttf->GetOS2Metrics(&values[0], &values[1], &values[2]);
  ttf->GetNameString(1);
  ttf->GetNameString(2);
  if (ttf->GetGlyphCount() <= 512)
  {
    ttf->GetShapes();
    GRPFILETTF::ATLAS* atlas = ttf->GetAtlas();
    if (atlas)
      delete atlas->CreateTextMesh(u"Ab\r\n c%", 24);
  }
  return 0;
}
