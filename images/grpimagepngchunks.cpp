/*
 * Walks the chunks of a PNG held in memory to judge or repair what the decoder would take on
 * trust. The three public functions first read the header chunk, then step through the rest with
 * Next, which hands out only chunks lying wholly inside the data. Check gives a reason for
 * refusal, HasColourKey looks for a transparent colour, and PadPalette builds a copy with full
 * palettes and fresh checksums.
 */
#include "images/grpimagepngchunks.h"

#include <cstring> // memcmp

#include "images/grpimagelimits.h"

namespace
{
const size_t SIGNATURE_BYTES = 8;
const size_t PALETTE_BYTES = 256 * 3;

uint32_t BE32(const uint8_t* p)
{
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v)
{
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back((uint8_t)(v >> shift));
}

// Bit-by-bit CRC as PNG defines it, low bit first. The mask 0 - (crc & 1) is all ones when the bit
// shifted out is set, else zero, so the polynomial is applied without a branch.
uint32_t CRC32(const uint8_t* p, size_t n)
{
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; i++)
  {
    crc ^= p[i];
    for (int k = 0; k < 8; k++)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// One chunk of the data; Next answers false past the last whole chunk.
struct CHUNK
{
  size_t at = 0; // offset of the length field
  uint32_t length = 0;
  const uint8_t* data = nullptr;

  bool Is(const uint8_t* file, const char* type) const { return memcmp(file + at + 4, type, 4) == 0; }
};

// A chunk is length, type, data and CRC, so 12 bytes besides its data. Position moves only on
// success; after a false it still marks the end of the last whole chunk.
bool Next(const uint8_t* file, size_t size, size_t& position, CHUNK& chunk)
{
  if (position < SIGNATURE_BYTES || position > size || size - position < 12)
    return false;
  uint32_t length = BE32(file + position);
  // Added in 64 bits, since a length near 2^32 would wrap and pass.
  if ((uint64_t)length + 12 > size - position)
    return false;
  chunk.at = position;
  chunk.length = length;
  chunk.data = file + position + 8;
  position += (size_t)length + 12;
  return true;
}

struct HEADER
{
  uint64_t width = 0;
  uint64_t height = 0;
  int depth = 0;
  int colourType = -1;
};

bool ReadHeader(const uint8_t* file, size_t size, HEADER& header)
{
  size_t position = SIGNATURE_BYTES;
  CHUNK first;
  // The header must be the first chunk; its 13 bytes cover the fields read below.
  if (!Next(file, size, position, first) || !first.Is(file, "IHDR") || first.length < 13)
    return false;
  header.width = BE32(first.data);
  header.height = BE32(first.data + 4);
  header.depth = first.data[8];
  header.colourType = first.data[9];
  return true;
}

int SamplesPerPixel(int colourType)
{
  switch (colourType)
  {
  case 2:
    return 3;
  case 4:
    return 2;
  case 6:
    return 4;
  // Grey and palette pictures store one sample per pixel.
  default:
    return 1;
  }
}
} // namespace

const char* GRPIMAGEPNGCHUNKS::Check(const uint8_t* data, size_t size)
{
  HEADER header;
  if (!ReadHeader(data, size, header))
    return nullptr; // stb_image refuses it
  uint64_t compressed = 0, entries = 0;
  size_t position = SIGNATURE_BYTES;
  for (CHUNK c; Next(data, size, position, c);)
  {
    if (c.Is(data, "IDAT"))
      compressed += c.length;
    else if (c.Is(data, "PLTE"))
      entries = c.length / 3;
    // A palette filled up must not make room for a longer tRNS chunk.
    else if (c.Is(data, "tRNS") && header.colourType == 3 && c.length > entries)
      return "transparency longer than the palette";
  }
  // The bytes the rows need at least, filter bytes and rounding left out
  // (a double: the header's sizes are not checked here).
  double bytes = (double)header.width * header.height * header.depth *
                 SamplesPerPixel(header.colourType) / 8;
  // For example, 100 x 100 pixels of 8-bit truecolour need 30000 bytes; the IDAT total must be
  // able to inflate to that.
  if (bytes > (double)GRPIMAGELIMITS::MostDeflateBytes(compressed))
    return "image data too short for the picture size";
  return nullptr;
}

bool GRPIMAGEPNGCHUNKS::HasColourKey(const uint8_t* data, size_t size)
{
  HEADER header;
  // For palette pictures tRNS holds alpha per entry, not a colour key.
  if (!ReadHeader(data, size, header) || (header.colourType != 0 && header.colourType != 2))
    return false;
  size_t position = SIGNATURE_BYTES;
  for (CHUNK c; Next(data, size, position, c);)
  {
    // Only a tRNS ahead of the image data counts.
    if (c.Is(data, "IDAT"))
      return false;
    if (c.Is(data, "tRNS"))
      return true;
  }
  return false;
}

bool GRPIMAGEPNGCHUNKS::PadPalette(const uint8_t* data, size_t size, std::vector<uint8_t>& padded)
{
  padded.clear();
  HEADER header;
  if (!ReadHeader(data, size, header) || header.colourType != 3)
    return false;
  bool shortPalette = false;
  size_t position = SIGNATURE_BYTES;
  // Lengths not divisible by 3 are left alone, here and in the copy loop, which must apply the
  // same test.
  for (CHUNK c; Next(data, size, position, c);)
    shortPalette |= c.Is(data, "PLTE") && c.length < PALETTE_BYTES && c.length % 3 == 0;
  if (!shortPalette)
    return false;

  padded.reserve(size + PALETTE_BYTES);
  padded.assign(data, data + SIGNATURE_BYTES);
  position = SIGNATURE_BYTES;
  CHUNK c;
  while (Next(data, size, position, c))
  {
    if (!c.Is(data, "PLTE") || c.length >= PALETTE_BYTES || c.length % 3 != 0)
    {
      padded.insert(padded.end(), data + c.at, data + position);
      continue;
    }
    PutBE32(padded, (uint32_t)PALETTE_BYTES);
    // Marks where the type starts, because the CRC covers type and data but not the length.
    size_t type = padded.size();
    // A 6-byte palette copies 10 bytes, type included; the resize then adds 762 zeros to reach 4 +
    // 768. The old CRC is not copied.
    padded.insert(padded.end(), data + c.at + 4, c.data + c.length);
    padded.resize(type + 4 + PALETTE_BYTES, 0);
    PutBE32(padded, CRC32(padded.data() + type, 4 + PALETTE_BYTES));
  }
  // Whatever follows the last whole chunk stays as it was.
  padded.insert(padded.end(), data + position, data + size);
  return true;
}
