/*
 * Keeps the picture as floats: DecodeData hands the loader's buffer to the base class, and Save
 * reduces it to bytes for the PNG writer.
 */
#include "images/grpimagehdr.h"

#include <vector>

#include "images/grpimagestb.h"

bool GRPIMAGEHDR::DecodeData(const uint8_t* data, size_t size, std::string& failure)
{
  Clear();
  frameCount = 0;
  bytesPerPixel = 0;
  GRPIMAGESTB::HDRRESULT result;
  GRPIMAGESTB::LoadHDR(data, size, result);
  if (!result.loaded)
  {
    failure = result.failure ? result.failure : "decoding failed";
    return false;
  }
  AdoptFrame(GRPIMAGEMEMORY::BUFFER((uint8_t*)result.pixels), result.width, result.height,
             result.channels, 1, result.bitsperpixel);
  return true;
}

bool GRPIMAGEHDR::Save(const char16_t* path)
{
  const float* pixels = (const float*)GetFrame(0);
  if (!path || !pixels)
    return false;
  size_t count = (size_t)width * height * bytesPerPixel;
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; i++)
  {
    // 0.5 becomes 127.5 + 0.5 = 128. Both range tests come before the cast, so infinity gives 255
    // and only values between 0 and 1 are converted.
    float v = pixels[i];
    // NaN counts as 0.
    bytes[i] = !(v > 0.0f) ? 0 : v >= 1.0f ? 255 : (uint8_t)(v * 255.0f + 0.5f);
  }
  std::string file = GRPSTRING(path).ConvertToStdString();
  return GRPIMAGESTB::WritePNGFile(file.c_str(), width, height, bytesPerPixel, bytes.data());
}
