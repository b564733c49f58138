// Scanning and formatting of wide text with the formats the engine uses.
// The first byte picks the format; the rest is the text, read as UTF-8.
#include <cstddef>
#include <cstdint>

#include "foundation/grpstring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  GRPSTRING text;
  text.ConvertFromUTF8(data + 1, (int)size - 1);

  float f[4] = {};
  int i[4] = {};
  unsigned u = 0;
  long long ll = 0;
  double d = 0;
  char16_t word[64] = {};
  switch (data[0] % 6)
  {
  case 0:
    text.Scan(u"rgba(%f,%f,%f,%f)", &f[0], &f[1], &f[2], &f[3]);
    break;
  case 1:
    text.Scan(u"8bit(%d,%d,%d,%d)", &i[0], &i[1], &i[2], &i[3]);
    break;
  case 2:
    text.Scan(u"%d-%d-%d %d:%d:%d", &i[0], &i[1], &i[2], &i[3], &u, &i[1]);
    break;
  case 3:
    text.Scan(u"%63s %lld %lf %x", word, &ll, &d, &u);
    break;
  case 4:
    text.Scan(u"%63[^,],%63c", word, word);
    break;
  default:
  {
    GRPSTRING out;
    out.Format(u"%s|%20s|%-5.3s|%d", text.Get(), text.Get(), text.Get(), (int)size);
    out.AddFormat(u"%ls", text.Get());
    text.ConvertToInt();
    text.ConvertToDouble();
    text.ConvertToBoolean();
  }
  }
  return 0;
}
