/*
 * Turns TGA bytes into a frame with red first and the bottom row first. DecodeData checks the
 * header, reads the pixels as stored, either straight or through ReadRunLength, then reorders or
 * widens true colour and undoes the file's origin. The read position is shared by those steps:
 * DecodeData sets it past the header and id field, and Read advances it and refuses to go beyond
 * the data.
 */
#include "images/grpimagetga.h"

#include <cstring> // memcpy

#include "images/grpimagelimits.h"
#include "images/grpimagestb.h"

namespace
{
const size_t HEADER_BYTES = 18;

bool IsTrueColour(int type)
{
  return type == 2 || type == 10;
}
} // namespace

bool GRPIMAGETGA::DecodeData(const uint8_t* data, size_t size, std::string& failure)
{
  Clear();
  readPosition = 0;
  if (!data || size < 3)
  {
    failure = "truncated header";
    return false;
  }
  int idLength = data[0], colourMapType = data[1], imageType = data[2];
  if (colourMapType == 1)
  {
    failure = "colour-mapped images are not supported";
    return false;
  }
  // Other image types load as an empty picture.
  if (imageType != 2 && imageType != 3 && imageType != 10 && imageType != 11)
    return true;
  // Asked for after the type test, so a short file of another type still loads as an empty
  // picture.
  if (size < HEADER_BYTES)
  {
    failure = "truncated header";
    return false;
  }
  int w = data[12] | data[13] << 8, h = data[14] | data[15] << 8;
  int depth = data[16], descriptor = data[17];
  int alphaBits = descriptor & 15;
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
  {
    failure = "unsupported pixel depth";
    return false;
  }
  if (alphaBits != 0 && alphaBits != 8)
  {
    failure = "unsupported alpha depth";
    return false;
  }
  if (const char* reason = GRPIMAGELIMITS::CheckImage(w, h, 4))
  {
    failure = reason;
    return false;
  }
  // Bit 0 of the code means rows run from the right, bit 1 that the top row comes first. A
  // descriptor of 0x28 gives code 2 and 8 alpha bits.
  originCode = (descriptor >> 4) & 3;
  int bpp = depth / 8;
  int64_t count = (int64_t)w * h;

  GRPIMAGEMEMORY::BUFFER pixels(NewBuffer((size_t)(count * bpp)));
  if (!pixels)
  {
    failure = GRPIMAGELIMITS::NO_MEMORY;
    return false;
  }
  readPosition = HEADER_BYTES + idLength;
  bool read = imageType >= 9 ? ReadRunLength(data, size, pixels.get(), count, bpp, failure)
                             : Read(data, pixels.get(), (size_t)(count * bpp), size);
  if (!read)
  {
    if (failure.empty())
      failure = "truncated pixel data";
    return false;
  }

  // The file stores blue, green, red (, alpha).
  if (IsTrueColour(imageType) && bpp == 2)
  {
    // WidenRGB555 has finished reading the old buffer by the time reset frees it.
    pixels.reset(WidenRGB555(pixels.get(), count));
    if (!pixels)
    {
      failure = GRPIMAGELIMITS::NO_MEMORY;
      return false;
    }
    bpp = 3;
  }
  else if (IsTrueColour(imageType) && bpp >= 3)
  {
    for (int64_t i = 0; i < count; i++)
    {
      uint8_t* p = pixels.get() + i * bpp;
      uint8_t t = p[0];
      p[0] = p[2];
      p[2] = t;
    }
  }

  // Rows stored from the right are turned to read from the left.
  if (originCode == 1 || originCode == 3)
    GRPIMAGESTB::FlipHorizontally(pixels.get(), w, h, 1, bpp);
  // The horizontal flip works on the raw buffer and so comes before this; FlipVertical needs the
  // adopted frame.
  AdoptFrame(std::move(pixels), w, h, bpp);
  // Rows stored from the top are turned bottom first.
  if (originCode == 2 || originCode == 3)
    FlipVertical();
  return true;
}

bool GRPIMAGETGA::ReadRunLength(const uint8_t* data, size_t size, uint8_t* pixels,
                                int64_t count, int bpp, std::string& failure)
{
  int64_t n = 0;
  while (n < count)
  {
    uint8_t packet = 0;
    if (!Read(data, &packet, 1, size))
      return false;
    // A packet byte of 0x83 repeats one stored pixel 4 times, and 0x03 is followed by 4 separate
    // pixels. Packets may cross row ends, since n counts over the whole picture.
    int64_t run = (packet & 127) + 1;
    if (n + run > count)
    {
      failure = "run-length packet past the last pixel";
      return false;
    }
    uint8_t* at = pixels + n * bpp;
    if (packet & 128)
    {
      if (!Read(data, at, bpp, size))
        return false;
      for (int64_t i = 1; i < run; i++)
        memcpy(at + i * bpp, at, bpp);
    }
    else if (!Read(data, at, (size_t)(run * bpp), size))
      return false;
    n += run;
  }
  return true;
}

// 16-bit pixels: A RRRRR GGGGG BBBBB, little-endian.
uint8_t* GRPIMAGETGA::WidenRGB555(const uint8_t* pixels, int64_t count)
{
  uint8_t* rgb = NewBuffer((size_t)(count * 3));
  if (!rgb)
    return nullptr;
  for (int64_t i = 0; i < count; i++)
  {
    int v = pixels[i * 2] | pixels[i * 2 + 1] << 8;
    int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
    // Repeating the top bits in the low ones stretches 0..31 to the full 0..255: 31 gives 248 | 7
    // = 255 and 16 gives 128 | 4 = 132.
    rgb[i * 3] = (uint8_t)(r << 3 | r >> 2);
    rgb[i * 3 + 1] = (uint8_t)(g << 3 | g >> 2);
    rgb[i * 3 + 2] = (uint8_t)(b << 3 | b >> 2);
  }
  return rgb;
}

bool GRPIMAGETGA::Read(const uint8_t* data, void* destination, size_t count, size_t size)
{
  // The position is tested before the subtraction, which would wrap for a position past the end,
  // such as Seek can leave.
  if (!data || readPosition < 0 || (uint64_t)readPosition > size ||
      count > size - (size_t)readPosition)
    return false;
  memcpy(destination, data + readPosition, count);
  readPosition += (int64_t)count;
  return true;
}

bool GRPIMAGETGA::Seek(int64_t offset, int origin, size_t size)
{
  if (origin == 0)
    readPosition = offset;
  else if (origin == 1)
    readPosition += offset;
  else
    readPosition = (int64_t)size + offset;
  return readPosition > (int64_t)size;
}

bool GRPIMAGETGA::Save(const char16_t* path)
{
  return true;
}
