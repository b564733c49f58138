#ifndef MOPRA_IMAGES_TIFFCONVERT_H
#define MOPRA_IMAGES_TIFFCONVERT_H

#include <cstddef>
#include <cstdint>

#include "images/tiffdecode.h"

// The photometric conversion of decompressed strips and tiles into the
// decoder's result pixels.

// The result picture the pieces are placed into.
struct TIFFTARGET
{
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int format = 0;
  int bytesPerPixel = 0;
  // Bytes of each pixel the conversion writes.
  int channels = 0;
};

// Where the samples of one pixel lie in a decompressed row.
struct TIFFLAYOUT
{
  // First sample and number of samples in the piece (one for a plane).
  int first = 0;
  int samples = 0;
  int bitOffset[16] = {};
  int pixelBits = 0;
  // Any sample not a whole number of bytes: every sample read as bits.
  bool bitPacked = false;
  uint64_t rowBytes = 0;

  TIFFLAYOUT(const TIFFHEADER& state, int plane, int width);
};

// ExtraSamples 1 (associated) or 2 (unassociated alpha): the extra sample is
// kept as the result's alpha (the fifth ink of CMYK).
bool TIFFHasAlpha(const TIFFHEADER& state);
int TIFFResultFormat(const TIFFHEADER& state);
int TIFFConversionChannels(const TIFFHEADER& state);
// TIFFSTATUS_OK when every piece of the picture can be converted.
int TIFFCheckConversion(const TIFFHEADER& state);
// One whole-byte sample as 8 bits (bytes wide, of the given sample format).
int TIFFSampleValue(const TIFFHEADER& state, const uint8_t* sample, int bytes, int format,
                    int index);
// Undoes predictor 2 (where it applies) on rows of raw samples at their own
// width.
void TIFFUndoPredictor(const TIFFHEADER& state, const TIFFLAYOUT& layout, uint8_t* raw,
                       size_t length, int rows);
// Converts the raw samples (predictor undone) and places the piece whose
// top-left corner is (x0, y0).
int TIFFConvertPiece(const TIFFHEADER& state, const TIFFLAYOUT& layout, uint8_t* raw,
                     size_t length, int x0, int y0, int width, int rows,
                     const TIFFTARGET& target);

#endif
