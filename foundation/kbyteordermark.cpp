#include "foundation/kbyteordermark.h"

size_t KBYTEORDERMARK::Length(const void* bytes, size_t count)
{
  const unsigned char* text = (const unsigned char*)bytes;
  return text && count >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF ? 3 : 0;
}
