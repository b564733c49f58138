// The TIFF decoder's memory entry (the one both image stacks share): decode,
// then the format reduction.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "images/tiffdecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  int width = 0;
  int height = 0;
  int format = 0;
  int status = 0;
  free(TIFFLoadFile(data, size, &width, &height, &format, &status));
  free(TIFFConvertFormat(data, size, &width, &height, &format));
  return 0;
}
