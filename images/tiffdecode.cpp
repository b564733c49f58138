// Sections: source and status; entries; tags; checks; pieces (strips and
// tiles); pixels; file entry.
#include "images/tiffdecode.h"

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "images/grpimagelimits.h"
#include "images/grpimagememory.h"
#include "images/tiffconvert.h"
#include "images/tiffdecompress.h"

// ---- source and status ----

uint32_t TIFFSOURCE::Read(uint64_t offset, int bytes) const
{
  // There is no range check here; callers ask Holds first, or have checked the size as
  // TIFFOpenSource does. Byte order 2 puts the first byte lowest; any other value puts it highest.
  uint32_t value = 0;
  for (int i = 0; i < bytes; i++)
  {
    uint32_t byte = data[offset + i];
    if (byteorder == 2)
      value |= byte << (8 * i);
    else
      value = (value << 8) | byte;
  }
  return value;
}

const char* TIFFStatusText(int status)
{
  switch (status)
  {
  case TIFFSTATUS_OK:
    return "no error";
  case TIFFSTATUS_HEADER:
    return "not a TIFF header";
  case TIFFSTATUS_DIRECTORY:
    return "directory entry or value outside the data";
  case TIFFSTATUS_TAG:
    return "tag value outside the data or out of range";
  case TIFFSTATUS_LAYOUT:
    return "strip or tile layout not valid";
  case TIFFSTATUS_SIZE:
    return "picture size not valid or too large";
  case TIFFSTATUS_SAMPLES:
    return "sample layout not supported";
  case TIFFSTATUS_INTERPRETATION:
    return "photometric interpretation not supported";
  case TIFFSTATUS_COMPRESSION:
    return "compression not supported";
  case TIFFSTATUS_DATA:
    return "strip or tile data broken or outside the file";
  case TIFFSTATUS_MEMORY:
    return "out of memory";
  case TIFFSTATUS_TAGTYPE:
    return "offsets, byte counts or colour map of a type that cannot hold them";
  case TIFFSTATUS_TAGCOUNT:
    return "per-sample tag count neither 1 nor the samples per pixel";
  case TIFFSTATUS_SHORT:
    return "strip or tile data too short for the picture size";
  default:
    return "unknown error";
  }
}

int TIFFFormatBytes(int format)
{
  static const int bytes[] = {0, 4, 4, 5, 2, 3, 1};
  // The table is indexed by format number; entry 0 and numbers outside 1 to 6 give 0, so a caller
  // must not divide by or step by the result unchecked.
  return format >= 1 && format <= 6 ? bytes[format] : 0;
}

// ---- entries ----

namespace
{
int TypeSize(int type)
{
  return type == 3 ? 2 : type == 4 ? 4 : type == 5 ? 8 : 1;
}

double ElementAt(const TIFFSOURCE& source, int type, uint64_t offset)
{
  if (type == 5)
  {
    uint32_t numerator = source.Read(offset, 4);
    uint32_t denominator = source.Read(offset + 4, 4);
    // A zero denominator reads as 0 instead of dividing by it.
    return denominator ? (double)numerator / denominator : 0.0;
  }
  return source.Read(offset, TypeSize(type));
}
} // namespace

int TIFFReadEntry(const TIFFSOURCE& source, uint64_t offset, TIFFENTRY* entry)
{
  // An entry is 12 bytes: tag in 2, type in 2, count in 4, then 4 bytes holding either the value
  // or its offset.
  if (!source.Holds(offset, 12))
    return -1;
  entry->tag = (uint16_t)source.Read(offset, 2);
  entry->type = (uint16_t)source.Read(offset + 2, 2);
  entry->count = source.Read(offset + 4, 4);
  entry->value = 0;
  entry->status = 0;
  if (entry->type < 1 || entry->type > 5)
  {
    // An unknown type marks only this entry, and the 0 returned keeps the directory valid;
    // TIFFParseTags passes over it. An entry or value outside the data returns -1 instead, which
    // ends the directory.
    entry->status = -1;
    return 0;
  }
  uint64_t bytes = (uint64_t)entry->count * TypeSize(entry->type);
  // Values of at most 4 bytes sit in the entry itself: two SHORTs (4 bytes) are read at offset +
  // 8, three SHORTs (6 bytes) through the offset stored there. The byte count is kept in 64 bits
  // because a count near 2^32 times 8 would overflow 32.
  entry->valueOffset = bytes <= 4 ? offset + 8 : source.Read(offset + 8, 4);
  if (!source.Holds(entry->valueOffset, bytes))
    return -1;
  // Only a single number is cached. A count of 2 or more, or text, leaves value at 0, and that is
  // what the scalar tags then receive.
  if (entry->count == 1 && entry->type != 2)
    entry->value = ElementAt(source, entry->type, entry->valueOffset);
  return 0;
}

double TIFFEntryValue(const TIFFSOURCE& source, const TIFFENTRY& entry, uint32_t index)
{
  // -1 marks an index past the count, text, or an entry of unknown type. The numeric types read
  // here are all unsigned, so -1 cannot be a real value.
  if (index >= entry.count)
    return -1;
  if (entry.count == 1 && entry.status == 0 && entry.type != 2)
    return entry.value;
  if (entry.status != 0 || entry.type == 2)
    return -1;
  return ElementAt(source, entry.type, entry.valueOffset + (uint64_t)index * TypeSize(entry.type));
}

// ---- tags ----

namespace
{
bool Int32Value(double value, int32_t* out)
{
  // The range is tested before the cast because converting a double that does not fit is
  // undefined. The negated form refuses NaN as well.
  if (!(value >= -2147483648.0 && value <= 2147483647.0))
    return false;
  *out = (int32_t)value;
  return true;
}

// A refusal of the whole file (TIFFParseTags).
const int REFUSE_FILE = -3;

// BYTE, SHORT or LONG: the types offsets, counts and colours are written in.
bool IntegerType(int type)
{
  return type == 1 || type == 3 || type == 4;
}

int ReadArray(const TIFFSOURCE& source, const TIFFENTRY& entry, std::vector<uint32_t>& out)
{
  // Integer types keep each element within 32 bits and exclude the -1 that TIFFEntryValue gives
  // for text, so the cast below holds.
  if (!IntegerType(entry.type))
    return REFUSE_FILE;
  out.resize(entry.count);
  for (uint32_t i = 0; i < entry.count; i++)
    out[i] = (uint32_t)TIFFEntryValue(source, entry, i);
  return 0;
}

// The first 16 values of a per-sample tag, and its count.
int ReadPerSample(const TIFFSOURCE& source, const TIFFENTRY& entry, int32_t* values,
                  uint32_t* count)
{
  *count = entry.count;
  // The arrays have room for 16 values. Further ones are not stored, but the full count is handed
  // back for CheckSamples to compare with the samples per pixel.
  for (uint32_t j = 0; j < entry.count && j < 16; j++)
    if (!Int32Value(TIFFEntryValue(source, entry, j), &values[j]))
      return -2;
  return 0;
}

void ReadDoubles(const TIFFSOURCE& source, const TIFFENTRY& entry, std::vector<double>& out)
{
  out.resize(entry.count);
  for (uint32_t i = 0; i < entry.count; i++)
  {
    double v = TIFFEntryValue(source, entry, i);
    // Fractions are dropped, so 5/2 becomes 2, and the -1 given for text becomes 0.
    out[i] = v > 0 ? std::floor(v) : 0.0;
  }
}

// Tags listed here take entry.value, which is 0 unless the count is 1. Tag 338 with two values
// therefore sets extraSamples to 0, and TIFFHasAlpha answers no.
int32_t* ScalarField(TIFFHEADER* state, int tag)
{
  switch (tag)
  {
  case 256: return &state->width;
  case 257: return &state->height;
  case 259: return &state->compression;
  case 262: return &state->photometric;
  case 266: return &state->fillOrder;
  case 277: return &state->samplesPerPixel;
  case 284: return &state->planar;
  case 317: return &state->predictor;
  case 322: return &state->tileWidth;
  case 323: return &state->tileLength;
  case 338: return &state->extraSamples;
  case 531: return &state->ycbcrPositioning;
  default: return nullptr;
  }
}

int ParseColorMap(const TIFFSOURCE& source, TIFFHEADER* state, const TIFFENTRY& entry)
{
  if (!IntegerType(entry.type))
    return REFUSE_FILE;
  if (entry.count > 715827882u)
    return -2;
  // The map holds a third of its values per colour; one or two left over are ignored.
  uint32_t entries = entry.count / 3;
  state->colorEntries = (int32_t)entries;
  state->colorMap.resize((size_t)entries * 3);
  // The tag stores all reds, then all greens, then all blues, while colorMap wants them
  // interleaved. With 256 entries, green of colour 5 is read at 1 * 256 + 5 = 261 and stored at 5
  // * 3 + 1 = 16. Dividing by 256 keeps the high byte, so 65535 becomes 255.
  for (uint32_t i = 0; i < entries; i++)
    for (int c = 0; c < 3; c++)
      state->colorMap[(size_t)i * 3 + c] =
          (uint8_t)((uint32_t)TIFFEntryValue(source, entry, c * entries + i) / 256 & 0xFF);
  return 0;
}

int ParseTag(const TIFFSOURCE& source, TIFFHEADER* state, const TIFFENTRY& entry)
{
  // Scalar tags are settled here; the switch below handles arrays, wider values and tags with a
  // minimum count.
  if (int32_t* field = ScalarField(state, entry.tag))
    return Int32Value(entry.value, field) ? 0 : -2;
  switch (entry.tag)
  {
  case 278:
    // 4294967295 (written by encoders) and anything past the height mean the
    // whole height; kept in 64 bits.
    state->rowsPerStrip = (int64_t)entry.value;
    return 0;
  case 292:
    state->t4options = (uint32_t)entry.value;
    return 0;
  case 258: return ReadPerSample(source, entry, state->bitsPerSample, &state->bitsCount);
  case 273: return ReadArray(source, entry, state->stripOffsets);
  case 279: return ReadArray(source, entry, state->stripByteCounts);
  case 324: return ReadArray(source, entry, state->tileOffsets);
  case 325: return ReadArray(source, entry, state->tileByteCounts);
  case 320: return ParseColorMap(source, state, entry);
  case 339: return ReadPerSample(source, entry, state->sampleFormat, &state->formatCount);
  case 340: ReadDoubles(source, entry, state->minSampleValues); return 0;
  case 341: ReadDoubles(source, entry, state->maxSampleValues); return 0;
  case 529:
    if (entry.count < 3)
      return -2;
    for (int j = 0; j < 3; j++)
      state->ycbcrCoefficients[j] = TIFFEntryValue(source, entry, j);
    return 0;
  case 530:
    if (entry.count < 2)
      return -2;
    for (int j = 0; j < 2; j++)
      if (!Int32Value(TIFFEntryValue(source, entry, j), &state->ycbcrSubsampling[j]))
        return -2;
    return 0;
  default:
    // Tags the decoder has no use for are accepted and ignored.
    return 0;
  }
}
} // namespace

int TIFFParseTags(const TIFFSOURCE& source, TIFFHEADER* state, const TIFFENTRY* entries,
                  int count)
{
  for (int i = 0; i < count; i++)
  {
    if (entries[i].status != 0)
      continue;
    int answer = ParseTag(source, state, entries[i]);
    // The first failing tag ends the parsing, and the tags after it do not reach state.
    // TIFFInterpret turns REFUSE_FILE into an error, while -2 goes on to TIFFCheckHeader, which
    // judges what was read until then.
    if (answer != 0)
      return answer;
  }
  return 0;
}

// ---- checks ----

namespace
{
// 2^29 - 1: at four bytes a pixel this is 2147483644 bytes, still below 2^31. Kept as a double so
// that width times height is compared without integer overflow.
const double MAX_PIXELS = 536870911.0;

int CheckLayout(TIFFHEADER* s)
{
  // A tile width other than 0, even a negative one, makes the picture tiled.
  if (s->tileWidth != 0)
  {
    if (s->tileWidth < 1 || s->tileLength < 1)
      return TIFFSTATUS_LAYOUT;
    // Some tiled files give their offsets and counts under the strip tags. They are moved over so
    // that later code has one place to look; whatever then remains in the strip arrays means both
    // kinds were given, which is refused.
    if (s->tileByteCounts.empty())
      s->tileByteCounts.swap(s->stripByteCounts);
    if (s->tileOffsets.empty())
      s->tileOffsets.swap(s->stripOffsets);
    if (s->tileOffsets.empty() || s->tileOffsets.size() != s->tileByteCounts.size() ||
        !s->stripOffsets.empty() || !s->stripByteCounts.empty())
      return TIFFSTATUS_LAYOUT;
    // A tile is at most a little larger than the picture (a tile of the
    // largest size for a tiny picture would be all decoding work).
    double tile = (double)s->tileWidth * s->tileLength;
    // A 10 x 10 picture allows 4 * 100 + 65536 = 65936 pixels a tile, so 256 x 256 (65536) passes
    // and 512 x 512 does not.
    if (tile > MAX_PIXELS || tile > 4.0 * s->width * s->height + 65536.0)
      return TIFFSTATUS_LAYOUT;
    return TIFFSTATUS_OK;
  }
  // Offsets and byte counts must pair up, since LocatePiece reads both with the same index.
  if (s->tileLength != 0 || s->stripByteCounts.empty() ||
      s->stripOffsets.size() != s->stripByteCounts.size() || !s->tileOffsets.empty() ||
      !s->tileByteCounts.empty())
    return TIFFSTATUS_LAYOUT;
  // After this rowsPerStrip lies in 1 to height, so LocatePiece can divide by it.
  if (s->rowsPerStrip <= 0 || s->rowsPerStrip > s->height)
    s->rowsPerStrip = s->height;
  return TIFFSTATUS_OK;
}

// A per-sample tag holds one value for every sample or one value for each;
// count 0 is a tag left out.
bool PerSampleCount(size_t count, int samples)
{
  return count <= 1 || count == (size_t)samples;
}

// The one value spread over every sample.
bool SpreadPerSample(int32_t* values, uint32_t count, int samples)
{
  // A single 8 becomes 8 for all 16 places, so samples can be indexed without looking at the count
  // again. A count of 0 leaves the values as they were.
  if (count == 1)
    std::fill(values + 1, values + 16, values[0]);
  return PerSampleCount(count, samples);
}

int CheckSamples(TIFFHEADER* s)
{
  // This comes first because the per-sample arrays and TIFFLAYOUT's offsets hold 16 entries.
  if (s->samplesPerPixel < 1 || s->samplesPerPixel > 16)
    return TIFFSTATUS_SAMPLES;
  int samples = s->samplesPerPixel;
  if (!SpreadPerSample(s->bitsPerSample, s->bitsCount, samples) ||
      !SpreadPerSample(s->sampleFormat, s->formatCount, samples) ||
      !PerSampleCount(s->minSampleValues.size(), samples) ||
      !PerSampleCount(s->maxSampleValues.size(), samples))
    return TIFFSTATUS_TAGCOUNT;
  for (int j = 0; j < s->samplesPerPixel; j++)
  {
    int bits = s->bitsPerSample[j];
    // Any width from 1 to 32 bits is allowed; above that only 40, 48, 56 and 64.
    if (bits < 1 || bits > 64 || (bits > 32 && bits % 8 != 0))
      return TIFFSTATUS_SAMPLES;
  }
  if (s->planar != 1 && s->planar != 2)
    return TIFFSTATUS_SAMPLES;
  return TIFFSTATUS_OK;
}
} // namespace

int TIFFCheckHeader(TIFFHEADER* s)
{
  // The size has to be settled before CheckLayout, which measures tiles against it and limits
  // rowsPerStrip to the height.
  if (s->width < 1 || s->height < 1 || (double)s->width * s->height > MAX_PIXELS)
    return TIFFSTATUS_SIZE;
  if (int status = CheckLayout(s))
    return status;
  if (int status = CheckSamples(s))
    return status;
  if (s->colorEntries > 536870911)
    return TIFFSTATUS_TAG;
  // Tested for every picture, YCbCr or not. The negated comparison also refuses NaN.
  for (double c : s->ycbcrCoefficients)
    if (!(c > 0))
      return TIFFSTATUS_TAG;
  return TIFFSTATUS_OK;
}

// ---- pieces ----

namespace
{
bool KnownCompression(const TIFFHEADER& s)
{
  switch (s.compression)
  {
  case 1: case 2: case 4: case 5: case 8: case 32773: case 32946:
    return true;
  case 3:
    // Two-dimensional coding (bit 0) and uncompressed mode (bit 1) refused.
    return (s.t4options & 3u) == 0;
  default:
    return false;
  }
}

// One strip or tile: its place in the picture, its size in pixels and its compressed bytes in the
// source.
struct PIECE
{
  int x0;
  int y0;
  int width;
  int rows;
  // Plane of a planar picture, -1 for chunky samples.
  int plane;
  uint32_t offset;
  uint32_t count;
};

// Where piece index lies; false for pieces past the picture's.
bool LocatePiece(const TIFFHEADER& s, size_t index, PIECE* piece)
{
  int planes = s.planar == 2 ? s.samplesPerPixel : 1;
  bool tiled = s.tileWidth != 0;
  // Partly covered tiles count as whole ones: 100 x 50 pixels in 32 x 32 tiles give 131 / 32 = 4
  // across and 81 / 32 = 2 down, 8 per plane.
  int64_t across = tiled ? (s.width + (int64_t)s.tileWidth - 1) / s.tileWidth : 1;
  int64_t down = tiled ? (s.height + (int64_t)s.tileLength - 1) / s.tileLength
                       : (s.height + s.rowsPerStrip - 1) / s.rowsPerStrip;
  int64_t perPlane = across * down;
  if ((int64_t)index >= perPlane * planes)
    return false;
  // Planar files list all pieces of plane 0, then those of plane 1 and so on; with 8 pieces a
  // plane, index 13 is piece 5 of plane 1.
  piece->plane = s.planar == 2 ? (int)(index / perPlane) : -1;
  int64_t i = (int64_t)index % perPlane;
  if (tiled)
  {
    // With 4 tiles across, piece 5 lies at x = 5 % 4 * 32 = 32 and y = 5 / 4 * 32 = 32. Tiles keep
    // their full size past the picture's edge, and the conversion clips them.
    piece->x0 = (int)(i % across * s.tileWidth);
    piece->y0 = (int)(i / across * s.tileLength);
    piece->width = s.tileWidth;
    piece->rows = s.tileLength;
  }
  else
  {
    piece->x0 = 0;
    piece->y0 = (int)(i * s.rowsPerStrip);
    piece->width = s.width;
    // The last strip holds only the rows left: with height 50 and 16 rows a strip, strip 3 starts
    // at row 48 and has 2.
    piece->rows = (int)std::min<int64_t>(s.rowsPerStrip, s.height - piece->y0);
  }
  // The index must already be below PieceCount, because the arrays may hold fewer entries than the
  // picture has pieces. The callers test that first.
  piece->offset = tiled ? s.tileOffsets[index] : s.stripOffsets[index];
  piece->count = tiled ? s.tileByteCounts[index] : s.stripByteCounts[index];
  return true;
}

size_t PieceCount(const TIFFHEADER& s)
{
  return s.tileWidth ? s.tileOffsets.size() : s.stripOffsets.size();
}

// Whether the piece's compressed bytes can give its rows at the scheme's
// best ratio. This bounds the work past the last byte a piece decodes by the
// bytes it holds: a short deflate stream keeps what it gave, but a few bytes
// do not stand for a huge picture.
bool PieceCanHold(const TIFFHEADER& s, const PIECE& piece, uint64_t rowBytes)
{
  uint64_t count = piece.count;
  // A double, because a whole piece at the largest widths need not fit an integer product.
  double bytes = (double)rowBytes * piece.rows;
  if (s.photometric == 6)
  {
    // Blocks of h x v luma samples, then Cb and Cr, a byte each.
    double h = std::max(s.ycbcrSubsampling[0], 1), v = std::max(s.ycbcrSubsampling[1], 1);
    // Subsampled colour takes less than three bytes a pixel: 16 x 16 pixels in 2 x 2 blocks need 8
    // * 8 * 6 = 384 bytes, not 768. The max with 1 above avoids a division by zero, as
    // TIFFReadPiece does not itself run TIFFCheckConversion.
    bytes = std::ceil(piece.width / h) * std::ceil(piece.rows / v) * (h * v + 2);
  }
  switch (s.compression)
  {
  case 2: case 3: case 4:
    // A coded row takes one bit at least.
    return (uint64_t)piece.rows <= count * 8 + 1;
  case 5:
    return bytes <= (double)GRPIMAGELIMITS::MostLZWBytes(count);
  case 8: case 32946:
    return bytes <= (double)GRPIMAGELIMITS::MostDeflateBytes(count);
  case 32773:
    // A run of 128 bytes in two.
    return bytes <= (double)(count / 2 + 1) * 128;
  default:
    // Uncompressed data must hold all the bytes itself.
    return bytes <= (double)count;
  }
}

int CheckPiece(const TIFFHEADER& s, const TIFFSOURCE& source, const PIECE& piece,
               const TIFFLAYOUT& layout)
{
  if (!source.Holds(piece.offset, piece.count))
    return TIFFSTATUS_DATA;
  return PieceCanHold(s, piece, layout.rowBytes) ? TIFFSTATUS_OK : TIFFSTATUS_SHORT;
}

// Every piece, before the picture is allocated.
int CheckPieces(const TIFFHEADER& s, const TIFFSOURCE& source)
{
  PIECE piece;
  // PieceCount is tested before LocatePiece indexes the arrays, and LocatePiece ends the loop at
  // entries beyond the picture's last piece. Too few entries are no error; the area they would
  // cover keeps its preset pixels.
  for (size_t i = 0; i < PieceCount(s) && LocatePiece(s, i, &piece); i++)
    if (int status = CheckPiece(s, source, piece, TIFFLAYOUT(s, piece.plane, piece.width)))
      return status;
  return TIFFSTATUS_OK;
}

// The piece's bytes decompressed, predictor undone; null with a status.
uint8_t* PieceBytes(const TIFFHEADER& s, const TIFFSOURCE& source, const PIECE& piece,
                    const TIFFLAYOUT& layout, size_t* length, int* status)
{
  *length = 0;
  *status = CheckPiece(s, source, piece, layout);
  // The check is repeated although CheckPieces has run for whole pictures, since TIFFReadPiece
  // comes here without it.
  if (*status)
    return nullptr;
  *status = TIFFSTATUS_DATA;
  uint64_t limit = layout.rowBytes * (uint64_t)piece.rows;
  // Tested before the limit is narrowed to size_t for the decompressor.
  if (limit > (uint64_t)GRPIMAGELIMITS::MAX_DECODED_BYTES)
  {
    *status = TIFFSTATUS_SIZE;
    return nullptr;
  }
  bool refused = false;
  uint8_t* raw = TIFFDecompress(source.data + piece.offset, piece.count, s.compression, length,
                                piece.width, piece.rows, s.t4options, s.fillOrder, (size_t)limit,
                                &refused);
  if (!raw)
  {
    // Refused memory is told apart from broken data, whose status was set beforehand.
    if (refused)
      *status = TIFFSTATUS_MEMORY;
    return nullptr;
  }
  // Works on the length actually produced, which may be less than the full rows.
  TIFFUndoPredictor(s, layout, raw, *length, piece.rows);
  *status = TIFFSTATUS_OK;
  return raw;
}

int DecodePiece(const TIFFHEADER& s, const TIFFSOURCE& source, const PIECE& piece,
                const TIFFTARGET& target)
{
  TIFFLAYOUT layout(s, piece.plane, piece.width);
  size_t length = 0;
  int status = 0;
  // Takes over the bytes from PieceBytes, so they are released on both ways out. When it is null,
  // status has been set to an error.
  GRPIMAGEMEMORY::BUFFER raw(PieceBytes(s, source, piece, layout, &length, &status));
  if (!raw)
    return status;
  return TIFFConvertPiece(s, layout, raw.get(), length, piece.x0, piece.y0, piece.width,
                          piece.rows, target);
}
} // namespace

// ---- pixels ----

uint8_t* TIFFReadPiece(const TIFFHEADER& s, const TIFFSOURCE& source, size_t index,
                       size_t* length, int* status)
{
  PIECE piece;
  *length = 0;
  *status = TIFFSTATUS_DATA;
  // The index comes from the caller, so it is tested against the arrays before LocatePiece reads
  // them.
  if (index >= PieceCount(s) || !LocatePiece(s, index, &piece))
    return nullptr;
  // The samples come back decompressed with the predictor undone but not converted to result
  // pixels; the caller takes over the buffer.
  return PieceBytes(s, source, piece, TIFFLAYOUT(s, piece.plane, piece.width), length, status);
}

uint8_t* TIFFDecodePixels(const TIFFHEADER& s, const TIFFSOURCE& source, int* format,
                          int* status)
{
  *format = TIFFFORMAT_NONE;
  TIFFTARGET target;
  // The target is filled in before any check, but its pixels stay null until all checks have
  // passed. A format of none gives 0 bytes a pixel and must be refused before that number is used
  // as a step.
  target.format = TIFFResultFormat(s);
  target.bytesPerPixel = TIFFFormatBytes(target.format);
  target.width = s.width;
  target.height = s.height;
  target.channels = TIFFConversionChannels(s);
  if (target.format == TIFFFORMAT_NONE)
    *status = TIFFSTATUS_INTERPRETATION;
  else if (!KnownCompression(s))
    *status = TIFFSTATUS_COMPRESSION;
  else if (s.planar == 2 && s.photometric != 2 && s.photometric != 5)
    *status = TIFFSTATUS_SAMPLES;
  else if (GRPIMAGELIMITS::CheckImage(s.width, s.height, target.bytesPerPixel))
    *status = TIFFSTATUS_SIZE;
  else
    *status = TIFFCheckConversion(s);
  // Runs only after TIFFCheckConversion has accepted the picture, and before the allocation, so a
  // bad last piece costs no picture memory.
  if (!*status)
    *status = CheckPieces(s, source);
  if (*status)
    return nullptr;
  size_t bytes = (size_t)s.width * s.height * target.bytesPerPixel;
  // Zeroed memory matters: pixels that no piece reaches, or whose data ends early, keep these
  // values.
  GRPIMAGEMEMORY::BUFFER pixels((uint8_t*)calloc(bytes, 1));
  if (!pixels)
  {
    *status = TIFFSTATUS_MEMORY;
    return nullptr;
  }
  target.pixels = pixels.get();
  // Presets the last byte of each pixel, at 3, 7, 11 and so on for four bytes. For RGBA and grey
  // this is the alpha, which pictures without an alpha sample never write, so they come out
  // opaque. CMYK conversion overwrites it.
  for (size_t i = target.bytesPerPixel - 1; i < bytes; i += target.bytesPerPixel)
    target.pixels[i] = 255;
  PIECE piece;
  for (size_t i = 0; i < PieceCount(s) && LocatePiece(s, i, &piece); i++)
  {
    *status = DecodePiece(s, source, piece, target);
    // One failing piece drops the whole picture, including pieces already placed.
    if (*status)
      return nullptr;
  }
  *format = target.format;
  // Ownership passes to the caller here; the earlier returns let the buffer free itself.
  return pixels.release();
}

// ---- file entry ----

int TIFFOpenSource(const uint8_t* data, size_t size, TIFFSOURCE* source)
{
  source->data = data;
  source->size = size;
  source->byteorder = 0;
  // Eight bytes cover the byte order mark, the number 42 and the first directory's offset, which
  // TIFFReadHeader reads without a further check.
  if (!data || size < 8 || data[0] != data[1] || (data[0] != 'I' && data[0] != 'M'))
    return TIFFSTATUS_HEADER;
  // Must be set before the next Read, which depends on it: the bytes 2A 00 give 42 only in order
  // 2.
  source->byteorder = data[0] == 'I' ? 2 : 1;
  return source->Read(2, 2) == 42 ? TIFFSTATUS_OK : TIFFSTATUS_HEADER;
}

int TIFFReadHeader(const uint8_t* data, size_t size, TIFFSOURCE* source, TIFFHEADER* state)
{
  if (int status = TIFFOpenSource(data, size, source))
    return status;
  std::vector<TIFFENTRY> entries;
  // Only the directory named in the header is read; no link to a further one is followed.
  if (int status = TIFFReadDirectory(*source, source->Read(4, 4), &entries))
    return status;
  return TIFFInterpret(*source, entries, state);
}

int TIFFReadDirectory(const TIFFSOURCE& source, uint64_t offset, std::vector<TIFFENTRY>* entries)
{
  entries->clear();
  if (!source.Holds(offset, 2))
    return TIFFSTATUS_DIRECTORY;
  // The count takes 2 bytes, so at most 65535 entries are allocated. Entry i lies at offset + 2 +
  // 12 * i: for a directory at 8, entry 2 is at 34.
  int count = (int)source.Read(offset, 2);
  entries->resize(count);
  for (int i = 0; i < count; i++)
    if (TIFFReadEntry(source, offset + 2 + 12 * (uint64_t)i, &(*entries)[i]) != 0)
      return TIFFSTATUS_DIRECTORY;
  // A directory without entries is refused.
  return count ? TIFFSTATUS_OK : TIFFSTATUS_DIRECTORY;
}

int TIFFInterpret(const TIFFSOURCE& source, const std::vector<TIFFENTRY>& entries,
                  TIFFHEADER* state)
{
  // Sample bytes follow the file's byte order too, so the conversions need it in the header.
  state->byteorder = source.byteorder;
  int answer = TIFFParseTags(source, state, entries.data(), (int)entries.size());
  if (answer == -1)
    return TIFFSTATUS_MEMORY;
  // Only this refusal stops here. After -2 the header keeps what was read up to the failing tag,
  // and TIFFCheckHeader decides whether that is enough.
  if (answer == REFUSE_FILE)
    return TIFFSTATUS_TAGTYPE;
  return TIFFCheckHeader(state);
}

uint8_t* TIFFLoadFile(const uint8_t* data, size_t size, int* width, int* height, int* format,
                      int* status)
{
  *format = TIFFFORMAT_NONE;
  TIFFSOURCE source;
  TIFFHEADER state;
  *status = TIFFReadHeader(data, size, &source, &state);
  if (*status)
    return nullptr;
  uint8_t* pixels = TIFFDecodePixels(state, source, format, status);
  // Width and height are written on success only, while format is set to none from the start.
  if (pixels)
  {
    *width = state.width;
    *height = state.height;
  }
  return pixels;
}

uint8_t* TIFFConvertFormat(const uint8_t* data, size_t size, int* width, int* height,
                           int* format)
{
  int status = 0;
  uint8_t* pixels = TIFFLoadFile(data, size, width, height, format, &status);
  if (!pixels)
  {
    *width = *height = -1;
    return nullptr;
  }
  int from = TIFFFormatBytes(*format);
  // Drops the alpha or fifth ink: RGBA goes from 4 bytes to 3, grey from 2 to 1, and both CMYK
  // forms end at 4.
  int to = *format == TIFFFORMAT_RGBA ? 3 : *format == TIFFFORMAT_GREYALPHA ? 1 : 4;
  size_t count = (size_t)*width * *height;
  // Packs the pixels in place, front to back. A pixel never grows, so writing at i * to does not
  // pass the reading place at i * from. The buffer keeps its original size.
  for (size_t i = 0; i < count; i++)
  {
    const uint8_t* p = pixels + i * from;
    uint8_t* q = pixels + i * to;
    // Saved before the loop, since source and target overlap for the first pixel.
    uint8_t alpha = p[from - 1];
    for (int c = 0; c < to; c++)
      q[c] = *format == TIFFFORMAT_CMYK || *format == TIFFFORMAT_CMYKX
                 ? p[c]
                 : (uint8_t)(p[c] - alpha - 1);
  }
  *format = *format == TIFFFORMAT_RGBA ? TIFFFORMAT_RGB
            : *format == TIFFFORMAT_GREYALPHA ? TIFFFORMAT_GREY
                                               : TIFFFORMAT_CMYK;
  return pixels;
}
