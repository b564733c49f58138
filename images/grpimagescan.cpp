#include "images/grpimagescan.h"

#include <cstring> // memcmp, memchr

#include "images/grpimagebmpcore.h"
#include "images/grpimagecursor.h"
#include "images/grpimagejpegscan.h"
#include "images/grpimagelimits.h"
#include "images/grpimagepngchunks.h"

namespace
{
typedef GRPIMAGECURSOR CURSOR;

uint32_t BE16(const uint8_t* p)
{
  return (uint32_t)p[0] << 8 | p[1];
}

uint32_t BE32(const uint8_t* p)
{
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

bool StartsWith(const uint8_t* data, size_t size, const char* text)
{
  size_t n = strlen(text);
  return size >= n && memcmp(data, text, n) == 0;
}

} // namespace

const char* GRPIMAGESCAN::CheckJPEG(const uint8_t* data, size_t size)
{
  return GRPIMAGEJPEGSCAN::Check(data, size);
}

GRPIMAGESCAN::FORMAT GRPIMAGESCAN::Identify(const uint8_t* data, size_t size)
{
  if (StartsWith(data, size, "\x89PNG\r\n\x1A\n"))
    return PNG;
  if (StartsWith(data, size, "BM"))
    return BMP;
  if (StartsWith(data, size, "8BPS"))
    return PSD;
  if (GRPIMAGEJPEGSCAN::FindStart(data, size))
    return JPEG;
  if (StartsWith(data, size, "#?RADIANCE\n") || StartsWith(data, size, "#?RGBE\n"))
    return HDR;
  if (StartsWith(data, size, "\x53\x80\xF6\x34") && size >= 92 && memcmp(data + 88, "PICT", 4) == 0)
    return PIC;
  if (StartsWith(data, size, "GIF8"))
    return GIF;
  if (StartsWith(data, size, "P5") || StartsWith(data, size, "P6"))
    return PNM;
  return OTHER;
}

const char* GRPIMAGESCAN::Check(const uint8_t* data, size_t size, int width, int height)
{
  GIFLAYOUT layout;
  switch (Identify(data, size))
  {
  case PNG: return CheckPNG(data, size);
  case BMP: return CheckBMP(data, size);
  case PSD: return CheckPSD(data, size);
  case JPEG: return CheckJPEG(data, size);
  case HDR: return CheckHDR(data, size, width, height);
  case PIC: return CheckPIC(data, size, width, height);
  case GIF: return WalkGIF(data, size, layout);
  case PNM: return nullptr; // stb_image refuses it short
  case OTHER: break;
  }
  return CheckTGA(data, size);
}

//----------------------------------------------------------------------------
// TGA as stb_image 2.27 takes it: its header test, then the pixels (plain or
// run-length packets) must all be there. stb_image leaves missing plain rows
// unset.
//----------------------------------------------------------------------------
namespace
{
struct TGAHEADER
{
  int idLength = 0;
  bool runLength = false;
  uint64_t mapBytes = 0; // the colour map and what stb_image skips before it
  int width = 0;
  int height = 0;
  int pixelBytes = 0;
  bool rightToLeft = false; // descriptor bit 4
};

// stb_image's header test; bytes past the end read as 0, as there.
bool ReadTGAHeader(const uint8_t* data, size_t size, TGAHEADER& t)
{
  uint8_t h[18] = {};
  memcpy(h, data, size < 18 ? size : 18);
  int mapType = h[1], type = h[2], bits = h[16];
  if (mapType > 1)
    return false;
  if (mapType == 1)
  {
    int mapBits = h[7];
    if ((type != 1 && type != 9) || (bits != 8 && bits != 16) ||
        (mapBits != 8 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32))
      return false;
    t.mapBytes = CURSOR::LE16(h + 3) + (uint64_t)CURSOR::LE16(h + 5) * ((mapBits + 7) / 8);
  }
  else if (type != 2 && type != 3 && type != 10 && type != 11)
    return false;
  t.width = (int)CURSOR::LE16(h + 12);
  t.height = (int)CURSOR::LE16(h + 14);
  if (t.width < 1 || t.height < 1 ||
      (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32))
    return false;
  t.idLength = h[0];
  t.runLength = type >= 9;
  t.pixelBytes = (bits + 7) / 8;
  t.rightToLeft = (h[17] & 0x10) != 0;
  return true;
}
} // namespace

bool GRPIMAGESCAN::IsRightToLeftTGA(const uint8_t* data, size_t size)
{
  TGAHEADER t;
  return Identify(data, size) == OTHER && ReadTGAHeader(data, size, t) && t.rightToLeft;
}

const char* GRPIMAGESCAN::CheckTGA(const uint8_t* data, size_t size)
{
  TGAHEADER t;
  if (!ReadTGAHeader(data, size, t))
    return nullptr;
  CURSOR c(data, size, 0);
  if (!c.Skip(18 + (uint64_t)t.idLength + t.mapBytes))
    return "truncated pixel data";
  uint64_t pixels = (uint64_t)t.width * t.height;
  if (!t.runLength)
    return c.Has(pixels * t.pixelBytes) ? nullptr : "truncated pixel data";
  for (uint64_t n = 0; n < pixels;)
  {
    int packet = c.Byte();
    if (packet < 0)
      return "truncated pixel data";
    uint64_t run = (packet & 127) + 1;
    if (n + run > pixels)
      return "run-length packet past the last pixel";
    if (!c.Skip((packet & 128) ? t.pixelBytes : run * t.pixelBytes))
      return "truncated pixel data";
    n += run;
  }
  return nullptr;
}

//----------------------------------------------------------------------------
// BMP: the uncompressed rows must all be there.
//----------------------------------------------------------------------------
const char* GRPIMAGESCAN::CheckBMP(const uint8_t* data, size_t size)
{
  if (size < 30)
    return "truncated header";
  uint32_t offset = CURSOR::LE32(data + 10), header = CURSOR::LE32(data + 14);
  int64_t w, h;
  uint32_t bpp;
  if (header == 12)
  {
    w = CURSOR::LE16(data + 18), h = CURSOR::LE16(data + 20), bpp = CURSOR::LE16(data + 24);
  }
  else
  {
    if (size < 34)
      return "truncated header";
    w = (int32_t)CURSOR::LE32(data + 18), h = (int32_t)CURSOR::LE32(data + 22), bpp = CURSOR::LE16(data + 28);
  }
  if (h < 0)
    h = -h;
  if (w <= 0 || w > (1 << 24) || h > (1 << 24) || bpp == 0 || bpp > 32)
    return "bad header";
  uint64_t stride = ((uint64_t)w * bpp + 31) / 32 * 4;
  if ((uint64_t)offset + stride * (uint64_t)h > size)
    return "truncated pixel data";
  bool compressed = header != 12 && CURSOR::LE32(data + 30) != 0;
  if (bpp > 8 || compressed || offset > (1u << 30))
    return nullptr;
  // stb_image 2.27 takes the colour table for everything between the header
  // and the pixels, and leaves entries past it unset; an OS/2 1.x table is
  // handed to it widened (GRPIMAGEBMPCORE).
  int entries = header == 12 ? GRPIMAGEBMPCORE::CountEntries(data, size) : ((int)offset - 14 - (int)header) >> 2;
  return CheckBMPIndexes(data + offset, (size_t)stride, (int)w, (int)h, (int)bpp, entries);
}

const char* GRPIMAGESCAN::CheckBMPIndexes(const uint8_t* rows, size_t stride, int width,
                                          int height, int bpp, int entries)
{
  if (entries >= (1 << bpp))
    return nullptr;
  const char* past = "palette index past the colour table";
  if (entries <= 0 || (bpp != 1 && bpp != 4 && bpp != 8))
    return (bpp == 1 || bpp == 4 || bpp == 8) ? past : nullptr;
  for (int j = 0; j < height; j++, rows += stride)
    for (int i = 0; i < width; i++)
    {
      int index = bpp == 8 ? rows[i]
                  : bpp == 4 ? (rows[i >> 1] >> ((i & 1) ? 0 : 4)) & 15
                             : (rows[i >> 3] >> (7 - (i & 7))) & 1;
      if (index >= entries)
        return past;
    }
  return nullptr;
}

//----------------------------------------------------------------------------
// PSD: sections, then every channel plane (raw) or every packed row.
//----------------------------------------------------------------------------
const char* GRPIMAGESCAN::CheckPSD(const uint8_t* data, size_t size)
{
  if (size < 26)
    return "truncated header";
  uint64_t channels = BE16(data + 12), h = BE32(data + 14), w = BE32(data + 18);
  uint64_t depth = BE16(data + 22);
  CURSOR c(data, size, 26);
  for (int section = 0; section < 3; section++)
  {
    if (!c.Has(4))
      return "truncated sections";
    uint32_t length = BE32(c.Here());
    if (!c.Skip(4) || !c.Skip(length))
      return "truncated sections";
  }
  if (!c.Has(2))
    return "truncated pixel data";
  uint32_t compression = BE16(c.Here());
  c.Skip(2);
  if (compression == 0)
    return c.Has(channels * w * h * (depth / 8)) ? nullptr : "truncated pixel data";
  if (compression != 1)
    return nullptr;
  uint64_t rows = channels * h;
  if (!c.Has(rows * 2))
    return "truncated row sizes";
  uint64_t packed = 0;
  for (uint64_t i = 0; i < rows; i++)
    packed += BE16(c.Here() + i * 2);
  c.Skip(rows * 2);
  return c.Has(packed) ? nullptr : "truncated pixel data";
}

//----------------------------------------------------------------------------
// PNG: every chunk up to IEND must lie inside the data (stb_image 2.27
// reserves an IDAT chunk's claimed length before it reads the chunk); then
// the chunks' contents (GRPIMAGEPNGCHUNKS).
//----------------------------------------------------------------------------
const char* GRPIMAGESCAN::CheckPNG(const uint8_t* data, size_t size)
{
  CURSOR c(data, size, 8);
  while (c.Has(8))
  {
    uint32_t length = BE32(c.Here());
    bool end = memcmp(c.Here() + 4, "IEND", 4) == 0;
    if (length > 0x7FFFFFFFu || !c.Skip(12 + (uint64_t)length))
      return "chunk longer than the data";
    if (end)
      return GRPIMAGEPNGCHUNKS::Check(data, size);
  }
  return "truncated chunk list";
}

//----------------------------------------------------------------------------
// HDR: flat pixels must all be there; run-length scanlines must hold whole
// runs of at least one pixel (a zero count never ends in stb_image 2.27).
//----------------------------------------------------------------------------
const char* GRPIMAGESCAN::CheckHDR(const uint8_t* data, size_t size, int width, int height)
{
  // The header ends with an empty line; the resolution line follows.
  const uint8_t* end = data + size;
  const uint8_t* p = data;
  for (; p + 1 < end; p++)
    if (p[0] == '\n' && p[1] == '\n')
      break;
  if (p + 1 >= end)
    return "truncated header";
  const uint8_t* line = (const uint8_t*)memchr(p + 2, '\n', end - (p + 2));
  if (!line)
    return "truncated header";
  CURSOR c(data, size, (size_t)(line + 1 - data));
  uint64_t pixels = (uint64_t)width * height;
  if (width < 8 || width >= 32768)
    return c.Has(pixels * 4) ? nullptr : "truncated pixel data";
  for (int j = 0; j < height; j++)
  {
    if (!c.Has(4))
      return "truncated scanline";
    const uint8_t* s = c.Here();
    // Not run-length: stb_image reads the rest flat, from this scanline on.
    if (s[0] != 2 || s[1] != 2 || (s[2] & 0x80))
      return c.Has(pixels * 4) ? nullptr : "truncated pixel data";
    if ((int)BE16(s + 2) != width)
      return "bad scanline length";
    c.Skip(4);
    for (int k = 0; k < 4; k++)
    {
      for (int left = width; left > 0;)
      {
        int count = c.Byte();
        if (count < 0)
          return "truncated scanline";
        if (count == 0)
          return "zero-length run";
        bool run = count > 128;
        if (run)
          count -= 128;
        if (count > left)
          return "run past the scanline";
        if (!c.Skip(run ? 1 : (uint64_t)count))
          return "truncated scanline";
        left -= count;
      }
    }
  }
  return nullptr;
}

//----------------------------------------------------------------------------
// Softimage PIC: every packet of every row must decode as stb_image 2.27
// reads it. Its PIC reader goes on with a null buffer after a failed row.
//----------------------------------------------------------------------------
namespace
{
const size_t PIC_HEADER_BYTES = 104;
const int PIC_MAX_PACKETS = 10;

struct PICPACKET
{
  int size = 0;
  int type = 0;
  int channels = 0; // bytes of one value: one per bit of 0xF0
};

// A count byte that must not be the last byte of the data.
int PICCount(CURSOR& c)
{
  int count = c.Byte();
  return c.AtEnd() ? -1 : count;
}

// A 16-bit count; bytes past the end read as 0, as in stb_image.
int PICLongCount(CURSOR& c)
{
  int high = c.Byte(), low = c.Byte();
  return (high < 0 ? 0 : high) << 8 | (low < 0 ? 0 : low);
}

// Type 0 holds plain values, type 1 runs (count, value), type 2 runs
// (128 + count - 1 or 128 and a 16-bit count, value) and raw packets
// (count - 1, values).
const char* SkipPICRow(CURSOR& c, const PICPACKET& packet, int width)
{
  if (packet.type == 0)
    return c.Skip((uint64_t)packet.channels * width) ? nullptr : "truncated pixel data";
  for (int left = width; left > 0;)
  {
    int head = PICCount(c);
    if (head < 0)
      return "truncated run";
    int count = 0, values = 1;
    if (packet.type == 1)
      count = head > left ? left : head;
    else if (head >= 128)
      count = head == 128 ? PICLongCount(c) : head - 127;
    else
      count = values = head + 1;
    if (count > left)
      return "run past the scanline";
    if (!c.Skip((uint64_t)packet.channels * values))
      return "truncated pixel data";
    left -= count;
  }
  return nullptr;
}
} // namespace

const char* GRPIMAGESCAN::CheckPIC(const uint8_t* data, size_t size, int width, int height)
{
  CURSOR c(data, size, PIC_HEADER_BYTES);
  PICPACKET packets[PIC_MAX_PACKETS];
  int count = 0;
  for (bool chained = true; chained; count++)
  {
    if (count == PIC_MAX_PACKETS)
      return "too many packets";
    if (!c.Has(5))
      return "truncated packet list";
    const uint8_t* p = c.Here();
    c.Skip(4);
    chained = p[0] != 0;
    packets[count].size = p[1];
    packets[count].type = p[2];
    for (int bit = 0x80; bit >= 0x10; bit >>= 1)
      packets[count].channels += (p[3] & bit) ? 1 : 0;
    if (p[1] != 8)
      return "packet not 8 bits";
  }
  for (int j = 0; j < height; j++)
    for (int k = 0; k < count; k++)
    {
      if (packets[k].type > 2)
        return "unknown packet compression";
      if (const char* failure = SkipPICRow(c, packets[k], width))
        return failure;
    }
  return nullptr;
}

//----------------------------------------------------------------------------
// GIF: blocks must lie inside the data; frames are counted.
//----------------------------------------------------------------------------
namespace
{
// Skips a list of sub-blocks; bytes counts their data.
bool SkipSubBlocks(CURSOR& c, uint64_t* bytes = nullptr)
{
  for (;;)
  {
    int length = c.Byte();
    if (length < 0)
      return false;
    if (length == 0)
      return true;
    if (!c.Skip((uint64_t)length))
      return false;
    if (bytes)
      *bytes += (uint64_t)length;
  }
}

uint64_t ColourTableBytes(uint8_t flags)
{
  return (flags & 0x80) ? 3ull * (2u << (flags & 7)) : 0;
}
} // namespace

const char* GRPIMAGESCAN::WalkGIF(const uint8_t* data, size_t size, GIFLAYOUT& layout)
{
  layout = GIFLAYOUT();
  if (size < 13 || memcmp(data, "GIF8", 4) != 0 || (data[4] != '7' && data[4] != '9') ||
      data[5] != 'a')
    return "not a GIF";
  layout.width = (int)CURSOR::LE16(data + 6);
  layout.height = (int)CURSOR::LE16(data + 8);
  CURSOR c(data, size, 13);
  if (!c.Skip(ColourTableBytes(data[10])))
    return "truncated colour table";
  layout.tableEnd = c.Position();
  // A graphic control belongs to the frame after it.
  size_t control = 0;
  while (!c.AtEnd())
  {
    int tag = c.Byte();
    if (tag == 0x3B)
      return nullptr;
    if (tag == 0x21)
    {
      int label = c.Byte();
      if (label < 0)
        return "truncated extension";
      const uint8_t* block = c.Here();
      if (label == 0xF9 && c.Has(5) && block[0] == 4)
        control = c.Position() + 1;
      if (!SkipSubBlocks(c))
        return "truncated extension";
    }
    else if (tag == 0x2C)
    {
      if (!c.Has(9))
        return "truncated image descriptor";
      const uint8_t* d = c.Here();
      GIFFRAME frame;
      frame.control = control;
      frame.descriptor = c.Position();
      uint32_t x = CURSOR::LE16(d), y = CURSOR::LE16(d + 2), w = CURSOR::LE16(d + 4), h = CURSOR::LE16(d + 6);
      uint8_t flags = d[8];
      c.Skip(9);
      control = 0;
      if (x + w > (uint32_t)layout.width || y + h > (uint32_t)layout.height)
        return "frame outside the picture";
      if (!c.Skip(ColourTableBytes(flags)))
        return "truncated colour table";
      int codesize = c.Byte();
      if (codesize < 0 || codesize > 12)
        return "bad LZW code size";
      uint64_t bytes = 0;
      if (!SkipSubBlocks(c, &bytes))
        return "truncated image data";
      if ((uint64_t)w * h > GRPIMAGELIMITS::MostLZWBytes(bytes))
        return "image data too short for the frame size";
      frame.end = c.Position();
      frame.x = x, frame.y = y, frame.width = w, frame.height = h;
      layout.list.push_back(frame);
      layout.frames++;
    }
    else
      return "unknown block";
  }
  // A stream without its trailer is accepted when it ends between blocks.
  return nullptr;
}
