#include "images/tiffccitt.h"

uint8_t* TIFFDecompressCCITT(const uint8_t*, size_t, int, size_t* length, int, int, uint32_t)
{
  *length = 0;
  return nullptr;
}
