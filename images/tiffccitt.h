#ifndef MOPRA_IMAGES_TIFFCCITT_H
#define MOPRA_IMAGES_TIFFCCITT_H

#include <cstddef>
#include <cstdint>

// CCITT fax decompression (compression 2, 3 and 4) into one bit per pixel,
// rows of (width + 7) / 8 bytes, 0 for white as in the file's own samples
// (WhiteIsZero fax pictures read as stored). Bits are read most significant
// first unless fillOrder is 2. Null when refused or broken; refused memory
// also sets *refused when given.
uint8_t* TIFFDecompressCCITT(const uint8_t* source, size_t count, int compression,
                             size_t* length, int width, int rows, uint32_t t4options,
                             int fillOrder, bool* refused = nullptr);

#endif
