/*
 * Turns one strip or tile of a TIFF into plain bytes, choosing the scheme by compression number.
 * Apart from the CCITT schemes, which are passed on whole, each scheme fills a zeroed buffer of
 * limit bytes and stops when it is full, so output never grows past the expected size. The length
 * reported is what was really produced, and bytes after it stay zero. For LZW, a bit reader feeds
 * codes to a table of strings, which an output writer copies out.
 */
#include "images/tiffdecompress.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new> // std::nothrow

#include <zlib.h>

#include "images/tiffccitt.h"

namespace
{
enum : int
{
  LZW_CLEAR = 256,
  LZW_END = 257,
  LZW_FIRST = 258,
  LZW_ENTRIES = 4096
};

// Reads codes most or least significant bit first; -1 past the data.
struct LZWBITS
{
  // Both bit orders share position, a bit index from the start of data: position >> 3 is the byte,
  // position & 7 the bit within it.
  const uint8_t* data;
  size_t count;
  bool msbFirst;
  uint64_t position = 0;

  int Read(int width)
  {
    // The whole code must fit, so a few leftover bits at the end give -1 and not a short code.
    if (position + width > uint64_t(count) * 8)
      return -1;
    int code = 0;
    for (int i = 0; i < width; i++, position++)
    {
      int bit = msbFirst ? (data[position >> 3] >> (7 - (position & 7))) & 1
                         : (data[position >> 3] >> (position & 7)) & 1;
      code |= msbFirst ? bit << (width - 1 - i) : bit << i;
    }
    return code;
  }
};

// Each string is the string of its prefix code plus one suffix byte. The constructor sets only the
// 256 single-byte strings; entries from 258 up are written by DecodeLZW before it reads them.
struct LZWTABLE
{
  uint16_t prefix[LZW_ENTRIES];
  uint8_t suffix[LZW_ENTRIES];
  uint8_t first[LZW_ENTRIES];
  uint16_t length[LZW_ENTRIES];

  LZWTABLE()
  {
    for (int i = 0; i < 256; i++)
    {
      prefix[i] = 0;
      suffix[i] = first[i] = (uint8_t)i;
      length[i] = 1;
    }
  }
};

struct LZWOUT
{
  uint8_t* buffer;
  size_t limit;
  size_t used = 0;

  // Writes the string of code (as much as fits).
  void Write(const LZWTABLE& table, int code)
  {
    // The longest string fits: entry 258 has at most 2 bytes and each later entry adds at most
    // one, so entry 4095 has at most 3839. The prefix chain runs from last byte to first, hence
    // the backward fill.
    uint8_t text[LZW_ENTRIES];
    int n = table.length[code];
    for (int i = n - 1, c = code; i >= 0; i--, c = table.prefix[c])
      text[i] = table.suffix[c];
    size_t take = n < (int)(limit - used) ? (size_t)n : limit - used;
    memcpy(buffer + used, text, take);
    used += take;
  }
  bool Full() const { return used >= limit; }
};

// One pass over the codes; false on a code that cannot be read or is unknown.
bool DecodeLZW(LZWBITS& bits, LZWOUT& out, LZWTABLE* table)
{
  int width = 9;
  int next = LZW_FIRST;
  int previous = -1;
  // Most-significant-first data widens one code early: codes go from 9 to 10 bits once next
  // reaches 511, against 512 for the other order.
  int widen = bits.msbFirst ? 1 : 0;
  bool ok = false;
  while (!out.Full())
  {
    int code = bits.Read(width);
    if (code < 0 || code == LZW_END)
    {
      ok = code == LZW_END;
      break;
    }
    // The old entries need no wiping, because resetting next makes their codes unknown until they
    // are written again.
    if (code == LZW_CLEAR)
    {
      width = 9;
      next = LZW_FIRST;
      previous = -1;
      continue;
    }
    // The first code after a clear has no previous string to extend, so it must be a single byte
    // and adds no entry.
    if (previous < 0)
    {
      if (code > 255)
        break;
      out.Write(*table, code);
      previous = code;
      continue;
    }
    if (code > next || (code == next && next >= LZW_ENTRIES))
      break;
    // The new entry is stored before the code is written, since the code may be that very entry.
    // Its last byte is then the first byte of the previous string: after 65, code 258 means 65 65.
    // A full table takes no more entries but goes on decoding.
    if (next < LZW_ENTRIES)
    {
      int firstByte = code < next ? table->first[code] : table->first[previous];
      table->prefix[next] = (uint16_t)previous;
      table->suffix[next] = (uint8_t)firstByte;
      table->first[next] = table->first[previous];
      table->length[next] = (uint16_t)(table->length[previous] + 1);
      next++;
    }
    out.Write(*table, code);
    previous = code;
    if (next >= (1 << width) - widen && width < 12)
      width++;
  }
  // A full buffer counts as success even when no end code was met.
  return ok || out.Full();
}
} // namespace

uint8_t* TIFFZeroBuffer(size_t bytes, bool* refused)
{
  uint8_t* buffer = (uint8_t*)calloc(bytes, 1);
  if (!buffer && refused)
    *refused = true;
  return buffer;
}

uint8_t* TIFFDecompressLZW(const uint8_t* source, size_t count, size_t limit, size_t* length,
                           bool* refused)
{
  // A zero size is turned away first, as calloc may answer null for it, which would pass for
  // refused memory.
  if (limit == 0)
    return nullptr;
  // The stream must open with a clear code, which reveals its bit order: bytes 80 00 (hex) read as
  // 256 most significant bit first, bytes 00 01 least significant first.
  for (bool msb : {true, false})
  {
    LZWBITS bits{source, count, msb};
    if (bits.Read(9) != LZW_CLEAR)
      continue;
    // Rewinds so that DecodeLZW meets the clear code itself.
    bits.position = 0;
    LZWTABLE* table = new (std::nothrow) LZWTABLE();
    uint8_t* buffer = table ? TIFFZeroBuffer(limit, refused) : nullptr;
    if (!table && refused)
      *refused = true;
    LZWOUT out{buffer, limit};
    bool decoded = buffer && DecodeLZW(bits, out, table);
    delete table;
    if (!decoded)
    {
      free(buffer);
      return nullptr;
    }
    *length = out.used;
    return buffer;
  }
  return nullptr;
}

uint8_t* TIFFDecompressPackBits(const uint8_t* source, size_t count, size_t limit,
                                size_t* length, bool* refused)
{
  if (limit == 0)
    return nullptr;
  uint8_t* buffer = TIFFZeroBuffer(limit, refused);
  if (!buffer)
    return nullptr;
  size_t in = 0;
  size_t out = 0;
  while (in < count && out < limit)
  {
    // A count byte of 2 copies the next 3 bytes; 254, read as -2, repeats the next byte 3 times;
    // 128, read as -128, does nothing.
    int n = (int8_t)source[in++];
    if (n == -128)
      continue;
    size_t run = n >= 0 ? (size_t)n + 1 : (size_t)(1 - n);
    size_t need = n >= 0 ? run : 1;
    // A run cut off by the end of the input fails the whole piece, while input that ends between
    // runs gives a shorter result.
    if (count - in < need)
    {
      free(buffer);
      return nullptr;
    }
    // Only the output is clipped to the room left; the input still advances by the full need.
    size_t take = run < limit - out ? run : limit - out;
    if (n >= 0)
      memcpy(buffer + out, source + in, take);
    else
      memset(buffer + out, source[in], take);
    in += need;
    out += take;
  }
  *length = out;
  return buffer;
}

uint8_t* TIFFDecompressDeflate(const uint8_t* source, size_t count, size_t limit,
                               size_t* length, bool* refused)
{
  if (limit == 0 || count < 2)
    return nullptr;
  uint8_t* buffer = TIFFZeroBuffer(limit, refused);
  if (!buffer)
    return nullptr;
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  if (inflateInit(&stream) != Z_OK)
  {
    free(buffer);
    return nullptr;
  }
  size_t used = 0;
  const uint8_t* in = source;
  size_t left = count;
  // Errors end the stream: the bytes made so far are kept.
  while (used < limit)
  {
    // zlib counts in uInt, which may be narrower than size_t, so each call is offered at most 1
    // GiB of input and of room.
    uInt chunkIn = left > 0x40000000u ? 0x40000000u : (uInt)left;
    size_t room = limit - used;
    uInt chunkOut = room > 0x40000000u ? 0x40000000u : (uInt)room;
    stream.next_in = const_cast<uint8_t*>(in);
    stream.avail_in = chunkIn;
    stream.next_out = buffer + used;
    stream.avail_out = chunkOut;
    int status = inflate(&stream, Z_NO_FLUSH);
    in += chunkIn - stream.avail_in;
    left -= chunkIn - stream.avail_in;
    size_t made = chunkOut - stream.avail_out;
    used += made;
    // Z_STREAM_END leaves here as errors do. The second test stops a call that neither read nor
    // wrote from repeating forever.
    if (status != Z_OK || (made == 0 && chunkIn == stream.avail_in))
      break;
  }
  inflateEnd(&stream);
  if (used == 0)
  {
    free(buffer);
    return nullptr;
  }
  *length = used;
  return buffer;
}

uint8_t* TIFFDecompress(const uint8_t* source, size_t count, int compression, size_t* length,
                        int width, int rows, uint32_t t4options, int fillOrder,
                        size_t limit, bool* refused)
{
  *length = 0;
  switch (compression)
  {
  case 1:
  {
    size_t take = count < limit ? count : limit;
    // Empty input is a failure here too, not a buffer of zeros.
    if (take == 0)
      return nullptr;
    uint8_t* buffer = TIFFZeroBuffer(limit, refused);
    if (!buffer)
      return nullptr;
    memcpy(buffer, source, take);
    *length = take;
    return buffer;
  }
  case 2:
  case 3:
  case 4:
    return TIFFDecompressCCITT(source, count, compression, length, width, rows, t4options,
                               fillOrder, refused);
  case 5:
    return TIFFDecompressLZW(source, count, limit, length, refused);
  case 8:
  case 32946:
    return TIFFDecompressDeflate(source, count, limit, length, refused);
  case 32773:
    return TIFFDecompressPackBits(source, count, limit, length, refused);
  default:
    return nullptr;
  }
}
