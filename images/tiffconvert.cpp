// Sections: formats and checks; sample values; predictor; conversions.
#include "images/tiffconvert.h"

#include <cmath>
#include <algorithm>
#include <cstring>

// ---- formats and checks ----

TIFFLAYOUT::TIFFLAYOUT(const TIFFHEADER& s, int plane, int width)
{
  // A plane of -1 stands for chunky samples, where the piece holds every sample of a pixel side by
  // side; otherwise the piece holds the one sample numbered plane.
  first = plane < 0 ? 0 : plane;
  samples = plane < 0 ? s.samplesPerPixel : 1;
  for (int j = 0; j < samples; j++)
  {
    int bits = s.bitsPerSample[first + j];
    // Offsets count from the start of the pixel and are indexed by place in the piece, not by
    // sample number, so a separate plane has the single offset 0. Samples of 5, 6 and 5 bits get
    // 0, 5 and 11, and pixelBits ends at 16.
    bitOffset[j] = pixelBits;
    pixelBits += bits;
    if (bits % 8 != 0)
      bitPacked = true;
  }
  // Each row starts on a byte boundary: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes. The
  // product is formed in 64 bits so that a wide row cannot overflow int.
  rowBytes = ((uint64_t)width * pixelBits + 7) / 8;
}

bool TIFFHasAlpha(const TIFFHEADER& s)
{
  return s.extraSamples == 1 || s.extraSamples == 2;
}

int TIFFResultFormat(const TIFFHEADER& s)
{
  switch (s.photometric)
  {
  case 0:
  case 1:
    // Grey results carry an alpha byte even when the picture has no alpha sample; the 255 preset
    // by TIFFDecodePixels then stays in it.
    return TIFFFORMAT_GREYALPHA;
  case 2:
  case 3:
  case 6:
    return TIFFFORMAT_RGBA;
  case 5:
    return TIFFHasAlpha(s) ? TIFFFORMAT_CMYKX : TIFFFORMAT_CMYK;
  default:
    return TIFFFORMAT_NONE;
  }
}

int TIFFConversionChannels(const TIFFHEADER& s)
{
  int extra = TIFFHasAlpha(s) ? 1 : 0;
  switch (s.photometric)
  {
  case 0:
  case 1:
    return 1 + extra;
  case 2:
    return 3 + extra;
  case 5:
    return 4 + extra;
  default:
    return 4;
  }
}

namespace
{
bool PredictorApplies(const TIFFHEADER& s)
{
  // Shared by TIFFCheckConversion and TIFFUndoPredictor, so the pictures whose sample widths are
  // checked are the ones that get undone. For palette and YCbCr pictures predictor 2 is accepted
  // but has no effect.
  return s.predictor == 2 && (s.photometric <= 2 || s.photometric == 5);
}

bool AllBits(const TIFFHEADER& s, bool (*test)(int))
{
  for (int j = 0; j < s.samplesPerPixel; j++)
    if (!test(s.bitsPerSample[j]))
      return false;
  return true;
}
} // namespace

int TIFFCheckConversion(const TIFFHEADER& s)
{
  // TIFFConversionChannels answers 4 for palette and YCbCr, which is not what they read: a palette
  // pixel needs one index sample and YCbCr needs three. RGB with alpha needs 3 + 1 = 4.
  int needed = s.photometric == 3 || s.photometric == 6 ? (s.photometric == 6 ? 3 : 1)
                                                        : TIFFConversionChannels(s);
  if (s.samplesPerPixel < needed)
    return TIFFSTATUS_SAMPLES;
  if (s.photometric == 5 && !AllBits(s, [](int b) { return b % 8 == 0; }))
    return TIFFSTATUS_INTERPRETATION;
  if (s.photometric == 6)
  {
    for (int f : s.ycbcrSubsampling)
      if (f != 1 && f != 2 && f != 4)
        return TIFFSTATUS_SAMPLES;
    // ConvertYCbCr steps through blocks of single bytes, so no other sample width can be read
    // there.
    if (s.samplesPerPixel != 3 || !AllBits(s, [](int b) { return b == 8; }))
      return TIFFSTATUS_SAMPLES;
  }
  if (s.predictor != 1 && s.predictor != 2)
    return TIFFSTATUS_SAMPLES;
  // Horizontal differencing works on whole samples of one width.
  if (PredictorApplies(s))
  {
    int bits = s.bitsPerSample[0];
    if ((bits != 8 && bits != 16 && bits != 32) ||
        !AllBits(s, [](int b) { return b == 8 || b == 16 || b == 32; }))
      return TIFFSTATUS_SAMPLES;
    // The undo step takes its width from one sample and applies it to the whole row, so mixed
    // widths such as 8, 16, 8 are refused here.
    for (int j = 1; j < s.samplesPerPixel; j++)
      if (s.bitsPerSample[j] != bits)
        return TIFFSTATUS_SAMPLES;
  }
  return TIFFSTATUS_OK;
}

// ---- sample values ----

namespace
{
double Bound(const std::vector<double>& values, int index, double otherwise)
{
  // A single value serves all samples, because an index past the end falls back to the first one.
  if (values.empty())
    return otherwise;
  return index < (int)values.size() ? values[index] : values[0];
}

uint64_t ReadBytes(const uint8_t* p, int bytes, int byteorder)
{
  uint64_t value = 0;
  // The bytes 01 02 give 0x0201 = 513 in byte order 2 and 0x0102 = 258 otherwise.
  for (int i = 0; i < bytes; i++)
    value = byteorder == 2 ? value | (uint64_t)p[i] << (8 * i) : (value << 8) | p[i];
  return value;
}

double FloatSample(const uint8_t* p, int bytes, int byteorder)
{
  uint64_t bits = ReadBytes(p, bytes, byteorder);
  if (bytes == 4)
  {
    uint32_t narrow = (uint32_t)bits;
    float value;
    memcpy(&value, &narrow, 4);
    return value;
  }
  if (bytes == 8)
  {
    double value;
    memcpy(&value, &bits, 8);
    return value;
  }
  return 0.0;
}

// Bits bits at bit position (most significant first), scaled to 0..255;
// samples wider than 32 bits keep their top 32.
int BitSample(const uint8_t* raw, uint64_t position, int bits, uint32_t* integer)
{
  int take = bits > 32 ? 32 : bits;
  uint64_t value = 0;
  for (int i = 0; i < take; i++, position++)
    value = (value << 1) | ((raw[position >> 3] >> (7 - (position & 7))) & 1);
  *integer = (uint32_t)value;
  // Dividing by the largest value of that width maps full scale to 255: a 4-bit 7 gives 7 * 255 /
  // 15 = 119. The 64-bit value keeps the product from overflowing for 32-bit samples.
  return (int)(value * 255 / ((uint64_t(1) << take) - 1));
}
} // namespace

int TIFFSampleValue(const TIFFHEADER& s, const uint8_t* sample, int bytes, int format,
                    int index)
{
  // Only the most significant byte is kept, which is the last one in byte order 2: a 16-bit 0x1234
  // gives 0x12.
  if (format == 1)
    return s.byteorder == 2 ? sample[bytes - 1] : sample[0];
  if (format != 3)
    return 255;
  double minimum = Bound(s.minSampleValues, index, 0.0);
  double maximum = Bound(s.maxSampleValues, index, 1.0);
  // An empty range would divide by zero below.
  if (maximum == minimum)
    return 0;
  double value = (FloatSample(sample, bytes, s.byteorder) - minimum) * 255.0 / (maximum - minimum);
  // Written as a negation so that NaN also ends here and never reaches the conversion to int. In
  // the range 0 to 1, a sample of 0.5 gives 127.
  if (!(value > 0))
    return 0;
  return value >= 255 ? 255 : (int)value;
}

// ---- predictor ----

void TIFFUndoPredictor(const TIFFHEADER& s, const TIFFLAYOUT& layout, uint8_t* raw,
                       size_t length, int rows)
{
  if (!PredictorApplies(s))
    return;
  int bytes = s.bitsPerSample[layout.first] / 8;
  int channels = layout.samples;
  for (int y = 0; y < rows; y++)
  {
    uint64_t start = (uint64_t)y * layout.rowBytes;
    if (start >= length)
      return;
    // The last row may be cut short; a sample that is not complete at its end is left as it is.
    uint64_t available = std::min<uint64_t>(layout.rowBytes, length - start);
    uint64_t count = available / bytes;
    uint8_t* row = raw + start;
    uint64_t mask = bytes == 4 ? 0xFFFFFFFFu : (uint64_t(1) << (8 * bytes)) - 1;
    // The first pixel of a row is stored whole. Each later sample adds the same channel of the
    // pixel before, which must already be restored, so the loop has to run left to right. With
    // three channels, 10 20 30 5 5 5 becomes 10 20 30 15 25 35; sums wrap, so 8-bit 250 + 10 gives
    // 4.
    for (uint64_t i = channels; i < count; i++)
    {
      uint64_t value = (ReadBytes(row + i * bytes, bytes, s.byteorder) +
                        ReadBytes(row + (i - channels) * bytes, bytes, s.byteorder)) & mask;
      for (int b = 0; b < bytes; b++)
        row[i * bytes + b] = (uint8_t)(s.byteorder == 2 ? value >> (8 * b)
                                                        : value >> (8 * (bytes - 1 - b)));
    }
  }
}

// ---- conversions ----

namespace
{
// The samples of one pixel of a piece.
struct PIXEL
{
  const TIFFHEADER& s;
  const TIFFLAYOUT& layout;
  const uint8_t* raw;
  // Counted in bits from the start of raw; TIFFConvertPiece sets it before it asks for a value.
  uint64_t position = 0;

  // Sample j of the piece as 8 bits; integer gets the raw value (palette).
  int Value(int j, uint32_t* integer = nullptr) const
  {
    uint32_t unused;
    uint32_t* out = integer ? integer : &unused;
    int sample = layout.first + j;
    int bits = s.bitsPerSample[sample];
    uint64_t at = position + layout.bitOffset[j];
    // Once one sample is not whole bytes, the others may start inside a byte too, so all are read
    // as bits and the sample format is not consulted.
    if (layout.bitPacked)
      return BitSample(raw, at, bits, out);
    const uint8_t* p = raw + (at >> 3);
    int bytes = bits / 8;
    *out = bytes <= 4 ? (uint32_t)ReadBytes(p, bytes, s.byteorder) : 0xFFFFFFFFu;
    return TIFFSampleValue(s, p, bytes, s.sampleFormat[sample], sample);
  }
};

void ConvertChunky(const PIXEL& pixel, const TIFFTARGET& target, uint8_t* out)
{
  const TIFFHEADER& s = pixel.s;
  switch (s.photometric)
  {
  case 0:
  case 1:
  {
    int grey = pixel.Value(0);
    out[0] = (uint8_t)(s.photometric == 0 ? 255 - grey : grey);
    if (target.channels == 2)
      out[1] = (uint8_t)pixel.Value(1);
    return;
  }
  case 3:
  {
    uint32_t index = 0;
    // Only the raw index matters; the scaled value is dropped.
    pixel.Value(0, &index);
    // An index past the colour map leaves the pixel as TIFFDecodePixels preset it.
    if (index < (uint32_t)s.colorEntries)
      memcpy(out, &s.colorMap[(size_t)index * 3], 3);
    return;
  }
  default:
    for (int c = 0; c < target.channels; c++)
      out[c] = (uint8_t)pixel.Value(c);
  }
}

uint8_t Clamp(double value)
{
  return value <= 0 ? 0 : value >= 255 ? 255 : (uint8_t)value;
}

void ConvertYCbCr(const TIFFHEADER& s, const uint8_t* raw, size_t length, int x0, int y0,
                  int width, int rows, const TIFFTARGET& target)
{
  int h = s.ycbcrSubsampling[0];
  int v = s.ycbcrSubsampling[1];
  double lr = s.ycbcrCoefficients[0];
  double lg = s.ycbcrCoefficients[1] == 0 ? 1 : s.ycbcrCoefficients[1];
  double lb = s.ycbcrCoefficients[2];
  // A block is h * v luma bytes followed by one Cb and one Cr byte, 6 bytes for 2 x 2. Blocks run
  // left to right, then down, and partly filled ones at the edges are stored whole.
  size_t block = (size_t)h * v + 2;
  int64_t across = (width + h - 1) / h;
  int64_t down = (rows + v - 1) / v;
  for (int64_t b = 0; b < across * down && (size_t)(b + 1) * block <= length; b++)
  {
    const uint8_t* p = raw + b * block;
    double cb = p[block - 2] - 127.0;
    double cr = p[block - 1] - 127.0;
    for (int k = 0; k < h * v; k++)
    {
      // With 2 x 2 blocks and three across, block 4 is the second of the second row, and its k = 3
      // lands at x = 1 * 2 + 1 = 3, y = 1 * 2 + 1 = 3.
      int x = (int)(b % across) * h + k % h;
      int y = (int)(b / across) * v + k / h;
      int px = x0 + x;
      int py = y0 + y;
      if (x >= width || y >= rows || px >= target.width || py >= target.height)
        continue;
      double red = p[k] + (2 - 2 * lr) * cr;
      double blue = p[k] + (2 - 2 * lb) * cb;
      // Luma is lr * red + lg * green + lb * blue; solving for green needs the red and blue values
      // before they are clamped.
      double green = (p[k] - lb * blue - lr * red) / lg;
      uint8_t* out = target.pixels + ((size_t)py * target.width + px) * target.bytesPerPixel;
      out[0] = Clamp(red);
      out[1] = Clamp(green);
      out[2] = Clamp(blue);
    }
  }
}
} // namespace

int TIFFConvertPiece(const TIFFHEADER& s, const TIFFLAYOUT& layout, uint8_t* raw,
                     size_t length, int x0, int y0, int width, int rows,
                     const TIFFTARGET& target)
{
  if (s.photometric == 6)
  {
    ConvertYCbCr(s, raw, length, x0, y0, width, rows, target);
    return TIFFSTATUS_OK;
  }
  bool planar = s.planar == 2;
  // Planes past the result's channels, such as extra samples that are not alpha, have no byte to
  // go to.
  if (planar && layout.first >= target.channels)
    return TIFFSTATUS_OK;
  PIXEL pixel{s, layout, raw};
  uint64_t available = (uint64_t)length * 8;
  for (int y = 0; y < rows; y++)
    for (int x = 0; x < width; x++)
    {
      pixel.position = (uint64_t)y * layout.rowBytes * 8 + (uint64_t)x * layout.pixelBits;
      // Data that ends early is not an error: the pixels before the end are kept and the rest stay
      // as preset.
      if (pixel.position + layout.pixelBits > available)
        return TIFFSTATUS_OK;
      int px = x0 + x;
      int py = y0 + y;
      // Edge tiles keep their full size, so the part outside the picture is skipped here.
      if (px >= target.width || py >= target.height)
        continue;
      uint8_t* out = target.pixels + ((size_t)py * target.width + px) * target.bytesPerPixel;
      if (planar)
        out[layout.first] = (uint8_t)pixel.Value(0);
      else
        ConvertChunky(pixel, target, out);
    }
  return TIFFSTATUS_OK;
}
