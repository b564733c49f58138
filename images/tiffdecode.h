#ifndef MOPRA_IMAGES_TIFFDECODE_H
#define MOPRA_IMAGES_TIFFDECODE_H

#include <cstddef>
#include <cstdint>
#include <vector>

// Baseline TIFF decoding of the first image of a file into 8-bit pixels, over
// the file bytes in memory. Silent free functions: they answer a status, the
// image classes write the log line (TIFFStatusText gives its reason).

// Result pixel formats.
enum TIFFFORMAT : int
{
  TIFFFORMAT_NONE = 0,
  TIFFFORMAT_RGBA = 1,
  TIFFFORMAT_CMYK = 2,
  TIFFFORMAT_CMYKX = 3,
  TIFFFORMAT_GREYALPHA = 4,
  TIFFFORMAT_RGB = 5,
  TIFFFORMAT_GREY = 6
};

enum TIFFSTATUS : int
{
  TIFFSTATUS_OK = 0,
  TIFFSTATUS_HEADER,
  TIFFSTATUS_DIRECTORY,
  TIFFSTATUS_TAG,
  TIFFSTATUS_LAYOUT,
  TIFFSTATUS_SIZE,
  TIFFSTATUS_SAMPLES,
  TIFFSTATUS_INTERPRETATION,
  TIFFSTATUS_COMPRESSION,
  TIFFSTATUS_DATA,
  TIFFSTATUS_MEMORY,
  TIFFSTATUS_TAGTYPE,
  TIFFSTATUS_TAGCOUNT,
  TIFFSTATUS_SHORT
};

const char* TIFFStatusText(int status);

// The file bytes and their byte order (1 "MM", 2 "II").
struct TIFFSOURCE
{
  const uint8_t* data = nullptr;
  size_t size = 0;
  int byteorder = 0;

  // Unsigned integer of bytes bytes at offset (in bounds: checked by callers).
  uint32_t Read(uint64_t offset, int bytes) const;
  bool Holds(uint64_t offset, uint64_t bytes) const { return offset <= size && bytes <= size - offset; }
};

// One directory entry. Values stay in the file: valueOffset points at them
// (inside the data, checked when the entry is read).
struct TIFFENTRY
{
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  double value = 0;
  uint64_t valueOffset = 0;
  // 0 read, -1 unusable (unknown type).
  int32_t status = 0;
};

struct TIFFHEADER
{
  int32_t width = -1;
  int32_t height = -1;
  // TIFF 6.0 defaults (bilevel files often leave both tags out).
  int32_t bitsPerSample[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  // Values given by the per-sample tags (0 when absent): one value stands
  // for every sample.
  uint32_t bitsCount = 0;
  uint32_t formatCount = 0;
  int32_t compression = 1;
  int32_t fillOrder = 1;
  int32_t photometric = -1;
  std::vector<uint32_t> stripOffsets;
  int32_t samplesPerPixel = 1;
  // 0 when missing: the whole height.
  int64_t rowsPerStrip = 0;
  std::vector<uint32_t> stripByteCounts;
  // Entries x 3 bytes: red, green, blue.
  std::vector<uint8_t> colorMap;
  int32_t colorEntries = 0;
  int32_t planar = 1;
  int32_t predictor = 1;
  double ycbcrCoefficients[3] = {0.299, 0.587, 0.114};
  int32_t ycbcrSubsampling[2] = {2, 2};
  int32_t ycbcrPositioning = 1;
  uint32_t t4options = 0;
  int32_t tileWidth = 0;
  int32_t tileLength = 0;
  std::vector<uint32_t> tileOffsets;
  std::vector<uint32_t> tileByteCounts;
  int32_t sampleFormat[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::vector<double> maxSampleValues;
  std::vector<double> minSampleValues;
  int32_t extraSamples = 0;
  int32_t byteorder = 1;
};

// Reads the 12-byte entry at offset (inside the data).
int TIFFReadEntry(const TIFFSOURCE& source, uint64_t offset, TIFFENTRY* entry);
// Element index of an entry; -1 outside it or for ASCII and unknown types.
double TIFFEntryValue(const TIFFSOURCE& source, const TIFFENTRY& entry, uint32_t index);
// 0, -1 (allocation), -2 (a refused tag: later tags keep their defaults) or
// -3 (a tag that refuses the file).
int TIFFParseTags(const TIFFSOURCE& source, TIFFHEADER* state, const TIFFENTRY* entries,
                  int count);
// The layout and picture checks made before decoding.
int TIFFCheckHeader(TIFFHEADER* state);
// Width x height x bytes-per-pixel malloc'd pixels, rows from the top; null
// with a status on failure.
uint8_t* TIFFDecodePixels(const TIFFHEADER& state, const TIFFSOURCE& source, int* format,
                          int* status);
// The byte order of the file's header ("II" or "MM", then 42); a status.
int TIFFOpenSource(const uint8_t* data, size_t size, TIFFSOURCE* source);
// The entries of the directory at offset; a status (an empty directory is
// refused).
int TIFFReadDirectory(const TIFFSOURCE& source, uint64_t offset, std::vector<TIFFENTRY>* entries);
// The entries' tags over the defaults, then TIFFCheckHeader; a status.
int TIFFInterpret(const TIFFSOURCE& source, const std::vector<TIFFENTRY>& entries,
                  TIFFHEADER* state);
// Strip or tile index decompressed, predictor undone (what the conversion
// reads); malloc'd, null with a status for pieces past the picture's or
// broken data.
uint8_t* TIFFReadPiece(const TIFFHEADER& state, const TIFFSOURCE& source, size_t index,
                       size_t* length, int* status);
// Reads the header and the first directory's tags from the data and checks
// them (TIFFCheckHeader); a status.
int TIFFReadHeader(const uint8_t* data, size_t size, TIFFSOURCE* source, TIFFHEADER* state);
// Reads the header and the first directory from the data, decodes it.
uint8_t* TIFFLoadFile(const uint8_t* data, size_t size, int* width, int* height, int* format,
                      int* status);
// TIFFLoadFile, then formats 1, 3 and 4 reduced to 5, 2 and 6.
uint8_t* TIFFConvertFormat(const uint8_t* data, size_t size, int* width, int* height,
                           int* format);
// Bytes per pixel of a result format (0 for none).
int TIFFFormatBytes(int format);

#endif
