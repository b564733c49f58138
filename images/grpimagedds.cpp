/*
 * Turns DDS bytes into four-channel frames by one of two paths. DecodeData checks the signature
 * and the length of the fixed header, then sends cube maps to DecodeCube and other files to
 * GRPIMAGESTB. DecodeCube reads header fields without testing the length again, so it depends on
 * that earlier check. Both paths end by adopting their buffers and then flipping the rows.
 */
#include "images/grpimagedds.h"

#include <cstring> // memcmp, memset
#include <new>     // std::nothrow

#include "images/grpimagelimits.h"
#include "images/grpimagestb.h"

namespace
{
// "DDS " and the 124-byte header; pixel data follows.
const size_t HEADER_END = 128;
const int FACES = 6;

// Header fields, as offsets from the start of the file.
const size_t FLAGS = 4 + 4;
const size_t HEIGHT = 4 + 8;
const size_t WIDTH = 4 + 12;
const size_t PITCH = 4 + 16;
const size_t FORMAT_FLAGS = 4 + 76;
const size_t RGB_BITS = 4 + 84;
const size_t CAPS2 = 4 + 108;

const uint32_t FLAG_PITCH = 0x8;
const uint32_t FORMAT_RGB = 0x40;
const uint32_t FORMAT_FOURCC = 0x4;
const uint32_t CAPS2_CUBEMAP = 0x200;

// Built from single bytes, so neither the alignment of p nor the byte order of the machine
// matters: 00 02 00 00 gives 512.
uint32_t ReadLE32(const uint8_t* p)
{
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Ignores its argument, so the answer agrees with the 4 channels DecodeData passes to AdoptFrame.
int FourChannels(int)
{
  return 4;
}
} // namespace

bool GRPIMAGEDDS::DecodeData(const uint8_t* data, size_t size, std::string& failure)
{
  Clear();
  if (!data || size < 4 || memcmp(data, "DDS ", 4) != 0)
  {
    failure = "not a DDS file";
    return false;
  }
  // The last header field used, CAPS2, ends at byte 116, so this one test covers the reads here
  // and in DecodeCube.
  if (size < HEADER_END)
  {
    failure = "truncated header";
    return false;
  }
  if (ReadLE32(data + CAPS2) & CAPS2_CUBEMAP)
    return DecodeCube(data, size, failure);

  GRPIMAGESTB::PICTURE picture;
  if (const char* reason = GRPIMAGESTB::Load(data, size, FourChannels, false, picture))
  {
    failure = reason;
    return false;
  }
  AdoptFrame(GRPIMAGEMEMORY::BUFFER(picture.pixels), picture.width, picture.height, 4);
  FlipVertical();
  return true;
}

bool GRPIMAGEDDS::DecodeCube(const uint8_t* data, size_t size, std::string& failure)
{
  uint32_t formatFlags = ReadLE32(data + FORMAT_FLAGS);
  // Only six 32-bit RGB faces make a cube; compressed or other faces would
  // leave it short.
  if (!(formatFlags & FORMAT_RGB) || ReadLE32(data + RGB_BITS) != 32)
  {
    failure = (formatFlags & (FORMAT_RGB | FORMAT_FOURCC)) ? "cube map faces are not 32-bit RGB"
                                                           : "unknown pixel format";
    return false;
  }
  int64_t w = ReadLE32(data + WIDTH), h = ReadLE32(data + HEIGHT);
  if (const char* reason = GRPIMAGELIMITS::CheckImage(w, h, 4, FACES))
  {
    failure = reason;
    return false;
  }
  // The pitch field counts only when its flag is set; otherwise rows are packed, 1024 bytes for a
  // width of 256.
  uint64_t row = (ReadLE32(data + FLAGS) & FLAG_PITCH) ? ReadLE32(data + PITCH) : 4 * w;
  if (row < (uint64_t)(4 * w))
  {
    failure = "row pitch shorter than a row";
    return false;
  }
  // The height is at most 16384 and the row below 2^32, so the product stays under 2^49 and cannot
  // overflow.
  if ((uint64_t)FACES * h * row > size - HEADER_END)
  {
    failure = "truncated face data";
    return false;
  }

  uint8_t** list = new (std::nothrow) uint8_t*[FACES]();
  const uint8_t* source = data + HEADER_END;
  for (int f = 0; f < FACES; f++)
  {
    // A refused list shows up here on the first pass and leaves by the same exit as a refused
    // face. At that point f is the number of faces already stored.
    uint8_t* face = list ? NewBuffer((size_t)(w * h * 4)) : nullptr;
    if (!face)
    {
      FreeFrameList(list, f);
      failure = GRPIMAGELIMITS::NO_MEMORY;
      return false;
    }
    // The source pointer is not reset between faces: it steps by the pitch, skipping row padding,
    // and ends each face at the start of the next.
    for (int64_t j = 0; j < h; j++, source += row)
    {
      uint8_t* d = face + j * w * 4;
      // Blue, green, red, alpha to red, green, blue, alpha.
      for (int64_t i = 0; i < w; i++)
      {
        d[i * 4] = source[i * 4 + 2];
        d[i * 4 + 1] = source[i * 4 + 1];
        d[i * 4 + 2] = source[i * 4];
        d[i * 4 + 3] = source[i * 4 + 3];
      }
    }
    list[f] = face;
  }
  AdoptFrames(list, FACES, (int)w, (int)h, 4);
  cubeMap = true;
  FlipVertical();
  return true;
}
