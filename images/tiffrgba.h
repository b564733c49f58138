#ifndef MOPRA_IMAGES_TIFFRGBA_H
#define MOPRA_IMAGES_TIFFRGBA_H

#include <cstddef>
#include <cstdint>

// The first picture of a baseline TIFF file in memory as RGBA bytes, rows
// from the top, malloc'd (the caller frees). Grey (with alpha) is widened;
// CMYK is refused. Null with the reason on failure.
uint8_t* TIFFLoadRGBA(const uint8_t* data, size_t size, int* width, int* height, const char** failure);

// Decoded pixels of a result format as RGBA: takes pixels over (frees them
// unless they are the answer). Null with the reason for CMYK.
uint8_t* TIFFToRGBA(uint8_t* pixels, int format, int width, int height, const char** failure);

// True when the bytes begin as a TIFF file does ("II*\0" or "MM\0*").
bool TIFFHasSignature(const uint8_t* data, size_t size);

#endif
