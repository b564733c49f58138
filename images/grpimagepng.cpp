#include "images/grpimagepng.h"

#include "images/grpimagestb.h"

bool GRPIMAGEPNG::DecodeData(const uint8_t* data, size_t size, std::string& failure)
{
  Clear();
  frameCount = 0;
  bytesPerPixel = 0;
  // Frames come top row first so that the frame rectangles land where the
  // file means them; the finished frames are flipped below.
  GRPIMAGESTB::SetFlipVerticallyOnLoad(false);
  GRPIMAGESTB::APNGRESULT result;
  GRPIMAGESTB::LoadAPNGFrames(data, size, result);
  if (!result.loaded)
  {
    failure = result.failure;
    return false;
  }
  AdoptFrames(result.frames, result.framecount, result.width, result.height, result.channels,
              result.framecount, result.bitsperpixel);
  FlipVertical();
  return true;
}

bool GRPIMAGEPNG::Save(const char16_t* path)
{
  uint8_t* buffer = GetFrame(0);
  if (!path || !buffer)
    return false;
  std::string file = GRPSTRING(path).ConvertToStdString();
  return GRPIMAGESTB::WritePNGFile(file.c_str(), width, height, bytesPerPixel, buffer);
}
