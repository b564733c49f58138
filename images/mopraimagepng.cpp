#include "images/mopraimagepng.h"

#include "images/grpimagestb.h"

namespace MOPRA
{
namespace
{
// The frames of a result the image has not taken are freed with it.
struct HELDFRAMES
{
  GRPIMAGESTB::APNGRESULT& result;
  ~HELDFRAMES() { GRPIMAGESTB::FreeAPNGFrames(result); }
};
} // namespace

void IMAGEPNG::MakeRoom(void* owner, int count)
{
  IMAGEPNG* image = (IMAGEPNG*)owner;
  image->frames.Reserve((uint32_t)count);
  image->matrices.Reserve((uint32_t)count);
}

bool IMAGEPNG::Decode(const uint8_t* bytes, size_t length, std::string& failure)
{
  // Frames are composed top row first, so that the frame rectangles land
  // where the file means them, and flipped when finished.
  GRPIMAGESTB::SetFlipVerticallyOnLoad(false);
  GRPIMAGESTB::APNGRESULT result;
  GRPIMAGESTB::LoadAPNGFrames(bytes, length, result, MakeRoom, this);
  HELDFRAMES held{result};
  if (!result.loaded || result.framecount <= 0)
  {
    failure = result.failure.empty() ? "no frame" : result.failure;
    return false;
  }
  loop = result.playcount == 0;
  width = result.width;
  height = result.height;
  channels = result.channels;
  bitsperpixel = result.bitsperpixel;
  for (int i = 0; i < result.framecount; i++)
  {
    frames.Add(result.frames[i]);
    result.frames[i] = nullptr;
  }
  framecount = (int32_t)frames.size;
  framesize = width * height * channels;
  for (uint32_t i = 0; i < frames.size; i++)
    GRPIMAGESTB::FlipVertically(frames.data[i], width, height, 1, channels);
  AddIdentityMatrices();
  return true;
}

bool IMAGEPNG::Save()
{
  if (!frames.size || isfloat)
    return false;
  return GRPIMAGESTB::WritePNGFile(file.c_str(), width, height, channels,
                                   (const uint8_t*)frames.data[0]);
}
} // namespace MOPRA
