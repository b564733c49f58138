#include "images/grpimagescan.h"

#include <cstring> // memcmp, memchr

namespace
{
uint32_t LE16(const uint8_t* p)
{
  return p[0] | (uint32_t)p[1] << 8;
}

uint32_t LE32(const uint8_t* p)
{
  return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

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

// A cursor that cannot step past the end.
class CURSOR
{
public:
  CURSOR(const uint8_t* bytes, size_t length, size_t start = 0)
      : b(bytes), n(length), p(start < length ? start : length)
  {
  }
  bool Has(uint64_t count) const { return count <= n - p; }
  bool Skip(uint64_t count)
  {
    if (!Has(count))
      return false;
    p += (size_t)count;
    return true;
  }
  // Next byte, or -1 at the end.
  int Byte() { return p < n ? b[p++] : -1; }
  const uint8_t* Here() const { return b + p; }
  size_t Position() const { return p; }
  bool AtEnd() const { return p >= n; }

private:
  const uint8_t* b;
  size_t n;
  size_t p;
};
} // namespace

const char* GRPIMAGESCAN::Check(const uint8_t* data, size_t size, int width, int height)
{
  if (StartsWith(data, size, "\x89PNG\r\n\x1A\n"))
    return CheckPNG(data, size);
  if (StartsWith(data, size, "BM"))
    return CheckBMP(data, size);
  if (StartsWith(data, size, "8BPS"))
    return CheckPSD(data, size);
  if (StartsWith(data, size, "\xFF\xD8"))
    return CheckJPEG(data, size);
  if (StartsWith(data, size, "#?RADIANCE\n") || StartsWith(data, size, "#?RGBE\n"))
    return CheckHDR(data, size, width, height);
  if (StartsWith(data, size, "\x53\x80\xF6\x34") && size >= 92 && memcmp(data + 88, "PICT", 4) == 0)
    return CheckPIC(data, size, width, height);
  if (StartsWith(data, size, "GIF8"))
  {
    GIFLAYOUT layout;
    return WalkGIF(data, size, layout);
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
  uint32_t offset = LE32(data + 10), header = LE32(data + 14);
  int64_t w, h;
  uint32_t bpp;
  if (header == 12)
  {
    w = LE16(data + 18), h = LE16(data + 20), bpp = LE16(data + 24);
  }
  else
  {
    if (size < 34)
      return "truncated header";
    w = (int32_t)LE32(data + 18), h = (int32_t)LE32(data + 22), bpp = LE16(data + 28);
  }
  if (h < 0)
    h = -h;
  if (w <= 0 || w > (1 << 24) || h > (1 << 24) || bpp == 0 || bpp > 32)
    return "bad header";
  uint64_t stride = ((uint64_t)w * bpp + 31) / 32 * 4;
  if ((uint64_t)offset + stride * (uint64_t)h > size)
    return "truncated pixel data";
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
// reserves an IDAT chunk's claimed length before it reads the chunk).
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
      return nullptr;
  }
  return "truncated chunk list";
}

//----------------------------------------------------------------------------
// JPEG: a walk over the marker segments. Every segment must fit, every scan
// must use Huffman and quantisation tables defined before it (stb_image 2.27
// decodes with whatever an undefined table's memory holds), and the
// end-of-image marker must follow the scans.
//----------------------------------------------------------------------------
namespace
{
struct JPEGTABLES
{
  unsigned dc = 0;     // bit i: DC Huffman table i defined
  unsigned ac = 0;     // bit i: AC Huffman table i defined
  unsigned quant = 0;  // bit i: quantisation table i defined
  bool progressive = false;
  int components = 0;
  uint8_t ids[4] = {};
  uint8_t quantOf[4] = {};
};

const char* ReadDHT(const uint8_t* p, size_t length, JPEGTABLES& t)
{
  CURSOR c(p, length);
  while (!c.AtEnd())
  {
    int info = c.Byte();
    if (!c.Has(16))
      return "truncated Huffman table";
    unsigned count = 0;
    for (int i = 0; i < 16; i++)
      count += c.Here()[i];
    c.Skip(16);
    if ((info >> 4) > 1 || (info & 15) > 3 || count > 256 || !c.Skip(count))
      return "bad Huffman table";
    ((info >> 4) ? t.ac : t.dc) |= 1u << (info & 15);
  }
  return nullptr;
}

const char* ReadDQT(const uint8_t* p, size_t length, JPEGTABLES& t)
{
  CURSOR c(p, length);
  while (!c.AtEnd())
  {
    int info = c.Byte();
    if ((info >> 4) > 1 || (info & 15) > 3 || !c.Skip((info >> 4) ? 128 : 64))
      return "bad quantisation table";
    t.quant |= 1u << (info & 15);
  }
  return nullptr;
}

const char* ReadSOF(const uint8_t* p, size_t length, JPEGTABLES& t)
{
  if (length < 6)
    return "truncated frame header";
  int n = p[5];
  if ((n != 1 && n != 3 && n != 4) || length < 6 + (size_t)n * 3)
    return "bad frame header";
  t.components = n;
  for (int i = 0; i < n; i++)
  {
    t.ids[i] = p[6 + i * 3];
    t.quantOf[i] = p[8 + i * 3] & 15;
  }
  return nullptr;
}

const char* ReadSOS(const uint8_t* p, size_t length, const JPEGTABLES& t)
{
  if (!t.components)
    return "scan before the frame header";
  if (length < 1)
    return "truncated scan header";
  int n = p[0];
  if (n < 1 || n > 4 || length < 4 + (size_t)n * 2)
    return "bad scan header";
  int ss = p[1 + n * 2], ah = p[3 + n * 2] >> 4;
  for (int i = 0; i < n; i++)
  {
    int k = 0;
    while (k < t.components && t.ids[k] != p[1 + i * 2])
      k++;
    if (k == t.components)
      return "scan of an unknown component";
    if (!(t.quant & (1u << t.quantOf[k])))
      return "undefined quantisation table";
    int table = p[2 + i * 2];
    if ((table >> 4) > 3 || (table & 15) > 3)
      return "bad Huffman table number";
    bool needDC = t.progressive ? (ss == 0 && ah == 0) : true;
    bool needAC = t.progressive ? (ss > 0) : true;
    if ((needDC && !(t.dc & (1u << (table >> 4)))) || (needAC && !(t.ac & (1u << (table & 15)))))
      return "undefined Huffman table";
  }
  return nullptr;
}
} // namespace

const char* GRPIMAGESCAN::CheckJPEG(const uint8_t* data, size_t size)
{
  CURSOR c(data, size, 2); // after SOI
  JPEGTABLES tables;
  bool scanned = false;
  while (c.Has(2))
  {
    if (c.Here()[0] != 0xFF)
    {
      if (!scanned)
        return "bad marker";
      c.Skip(1); // entropy-coded data
      continue;
    }
    int marker = c.Here()[1];
    if (marker == 0xFF)
    {
      c.Skip(1); // fill byte
      continue;
    }
    c.Skip(2);
    if (marker == 0xD9)
      return scanned ? nullptr : "no image data";
    // Stuffed zeros and restart markers carry no length.
    if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
      continue;
    if (!c.Has(2))
      break;
    size_t length = BE16(c.Here());
    if (length < 2 || !c.Has(length))
      return "truncated segment";
    const uint8_t* body = c.Here() + 2;
    size_t bodyLength = length - 2;
    const char* error = nullptr;
    if (marker == 0xC4)
      error = ReadDHT(body, bodyLength, tables);
    else if (marker == 0xDB)
      error = ReadDQT(body, bodyLength, tables);
    else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
    {
      tables.progressive = marker == 0xC2;
      error = ReadSOF(body, bodyLength, tables);
    }
    else if (marker == 0xDA)
    {
      error = ReadSOS(body, bodyLength, tables);
      scanned = true;
    }
    if (error)
      return error;
    c.Skip(length);
  }
  return scanned ? "truncated image data" : "no image data";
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
bool SkipSubBlocks(CURSOR& c)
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
  layout.width = (int)LE16(data + 6);
  layout.height = (int)LE16(data + 8);
  CURSOR c(data, size, 13);
  if (!c.Skip(ColourTableBytes(data[10])))
    return "truncated colour table";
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
      if (label == 0xF9 && c.Has(2) && block[0] == 4 && ((block[1] >> 2) & 7) == 3)
        layout.restoreprevious.push_back(c.Position() + 1);
      if (!SkipSubBlocks(c))
        return "truncated extension";
    }
    else if (tag == 0x2C)
    {
      if (!c.Has(9))
        return "truncated image descriptor";
      const uint8_t* d = c.Here();
      uint32_t x = LE16(d), y = LE16(d + 2), w = LE16(d + 4), h = LE16(d + 6);
      uint8_t flags = d[8];
      c.Skip(9);
      if (x + w > (uint32_t)layout.width || y + h > (uint32_t)layout.height)
        return "frame outside the picture";
      if (!c.Skip(ColourTableBytes(flags)))
        return "truncated colour table";
      int codesize = c.Byte();
      if (codesize < 0 || codesize > 12)
        return "bad LZW code size";
      if (!SkipSubBlocks(c))
        return "truncated image data";
      layout.frames++;
    }
    else
      return "unknown block";
  }
  // A stream without its trailer is accepted when it ends between blocks.
  return nullptr;
}
