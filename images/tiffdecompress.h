#ifndef MOPRA_IMAGES_TIFFDECOMPRESS_H
#define MOPRA_IMAGES_TIFFDECOMPRESS_H

#include <cstddef>
#include <cstdint>

// The decompressors of the TIFF decoder. Silent free functions: the answer is
// a malloc'd buffer (the caller frees it) or null. A null answer for want of
// memory also sets *refused, when given.
//
// TIFFDecompress turns count bytes of one strip or tile into at most limit
// bytes (the strip's expected size: bombs stop there). width and rows are the
// strip's or tile's; t4options and fillOrder are the T4Options and FillOrder
// tags (CCITT only).
uint8_t* TIFFDecompress(const uint8_t* source, size_t count, int compression, size_t* length,
                        int width, int rows, uint32_t t4options, int fillOrder,
                        size_t limit, bool* refused = nullptr);

// The single schemes, for tests.
uint8_t* TIFFDecompressLZW(const uint8_t* source, size_t count, size_t limit, size_t* length,
                           bool* refused = nullptr);
uint8_t* TIFFDecompressPackBits(const uint8_t* source, size_t count, size_t limit,
                                size_t* length, bool* refused = nullptr);
uint8_t* TIFFDecompressDeflate(const uint8_t* source, size_t count, size_t limit,
                               size_t* length, bool* refused = nullptr);

// bytes zeroed bytes from calloc; null, and *refused set when given, when
// memory is refused.
uint8_t* TIFFZeroBuffer(size_t bytes, bool* refused);

#endif
