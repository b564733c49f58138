// UTF-8 decoding of the wide string, then encoding back.
#include <cstddef>
#include <cstdint>

#include "foundation/grpstring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  GRPSTRING text;
  if (!text.ConvertFromUTF8(data, (int)size))
    return 0;
  std::string back = text.ConvertToStdString();
  GRPSTRING again;
  again.ConvertFromUTF8(back);
  if (!(again == text))
    __builtin_trap(); // the decoder's output must survive a round trip
  return 0;
}
