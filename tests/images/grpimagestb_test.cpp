/*
 * Checks the GRPIMAGESTB decoding, resizing and PNG writing functions directly on byte buffers,
 * without the image classes. Row order is judged by the green value of the first stored pixel.
 * What a call returns stays with the test until it is given back through Free or FreeAPNGFrames.
 */
#include <cstring>
#include <thread>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "images/grpimagestb.h"
#include "imagetest.h"

using namespace IMAGETEST;

namespace
{
// Given to Load as the callback that turns the file's channel count into the one to decode to;
// this one leaves it unchanged.
int Keep(int channels)
{
  return channels;
}

int TopRowGreen(bool flip)
{
  std::vector<uint8_t> png = ReadBytes(DataPath("good/rgb.png"));
  GRPIMAGESTB::PICTURE picture;
  // Load returns null on success and a failure text otherwise. The green read below depends on the
  // row alone: 20 for the top row and 170 for the bottom one of this four-row picture.
  EXPECT_EQ(GRPIMAGESTB::Load(png.data(), png.size(), Keep, flip, picture), nullptr);
  int green = picture.pixels[1];
  GRPIMAGESTB::Free(picture.pixels);
  return green;
}
} // namespace

TEST(IMAGESTB, TheFlipSwitchBelongsToTheCallingThread)
{
  int top = Pattern(0, 0)[1], bottom = Pattern(0, 3)[1];
  EXPECT_EQ(TopRowGreen(false), top);
  EXPECT_EQ(TopRowGreen(true), bottom);
  int other = -1;
  // The other thread flips its own load; the last call below shows that this thread still gets the
  // top row first.
  std::thread([&] { other = TopRowGreen(true); }).join();
  EXPECT_EQ(other, bottom);
  EXPECT_EQ(TopRowGreen(false), top);
}

TEST(IMAGESTB, HDRLoadingLeavesTheSwitchOff)
{
  std::vector<uint8_t> hdr = ReadBytes(DataPath("good/rle.hdr"));
  GRPIMAGESTB::HDRRESULT result;
  EXPECT_EQ(GRPIMAGESTB::LoadHDR(hdr.data(), hdr.size(), result), 1);
  ASSERT_TRUE(result.loaded);
  EXPECT_EQ(result.channels, 3);
  EXPECT_EQ(result.bitsperpixel, 48);
  EXPECT_FLOAT_EQ(result.pixels[1], 3 / 8.0f); // bottom row first
  GRPIMAGESTB::Free(result.pixels);

  // A still PNG through the animation entry now comes top row first.
  std::vector<uint8_t> png = ReadBytes(DataPath("good/rgb.png"));
  GRPIMAGESTB::APNGRESULT frames;
  GRPIMAGESTB::LoadAPNGFrames(png.data(), png.size(), frames);
  ASSERT_TRUE(frames.loaded);
  EXPECT_EQ(frames.frames[0][1], Pattern(0, 0)[1]);
  GRPIMAGESTB::FreeAPNGFrames(frames);

  std::vector<uint8_t> broken = ReadBytes(DataPath("broken/hdr_truncated_rle.hdr"));
  // result is reused after a successful load, so a failing one must clear loaded again.
  GRPIMAGESTB::LoadHDR(broken.data(), broken.size(), result);
  EXPECT_FALSE(result.loaded);
  EXPECT_NE(result.failure, nullptr);
}

TEST(IMAGESTB, ResizeFiltersBytesAndFloats)
{
  uint8_t flat[4 * 4 * 3];
  memset(flat, 77, sizeof(flat));
  uint8_t* small = GRPIMAGESTB::Resize(flat, 4, 4, 2, 1, 3);
  ASSERT_NE(small, nullptr);
  for (int i = 0; i < 2 * 3; i++)
    EXPECT_EQ(small[i], 77);
  GRPIMAGESTB::Free(small);
  uint8_t* large = GRPIMAGESTB::Resize(flat, 4, 4, 9, 9, 3);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(large[9 * 9 * 3 - 1], 77);
  GRPIMAGESTB::Free(large);

  float values[2 * 2 * 3];
  for (float& v : values)
    v = 3.5f; // beyond what a byte holds
  float* resized = GRPIMAGESTB::ResizeFloat(values, 2, 2, 1, 1, 3);
  ASSERT_NE(resized, nullptr);
  EXPECT_FLOAT_EQ(resized[0], 3.5f);
  GRPIMAGESTB::Free(resized);

  EXPECT_EQ(GRPIMAGESTB::Resize(flat, 4, 4, 0, 2, 3), nullptr);
}

TEST(IMAGESTB, PNGInMemoryDecodesToTheSamePixels)
{
  uint8_t pixels[3 * 2 * 4];
  // The largest value is 23 * 9 = 207, so nothing wraps and each byte differs from the others.
  for (int i = 0; i < (int)sizeof(pixels); i++)
    pixels[i] = (uint8_t)(i * 9);
  int length = 0;
  uint8_t* png = GRPIMAGESTB::WritePNGToMemory(3, 2, 4, pixels, length);
  ASSERT_NE(png, nullptr);
  EXPECT_TRUE(GRPIMAGESTB::IsPNGSignature(png));
  GRPIMAGESTB::PICTURE picture;
  ASSERT_EQ(GRPIMAGESTB::Load(png, length, Keep, false, picture), nullptr);
  EXPECT_EQ(memcmp(picture.pixels, pixels, sizeof(pixels)), 0);
  GRPIMAGESTB::Free(picture.pixels);
  GRPIMAGESTB::Free(png);
  EXPECT_FALSE(GRPIMAGESTB::IsPNGSignature((const uint8_t*)"GIF8"));
}

TEST(IMAGESTB, FlipVerticallyTurnsEverySlice)
{
  uint8_t slices[] = {1, 2, 3, 4, 5, 6}; // two slices of 1 x 3
  // The numbers are width, height, slices and channels. Rows swap only inside their own slice, so
  // 1, 2, 3 never mix with 4, 5, 6.
  GRPIMAGESTB::FlipVertically(slices, 1, 3, 2, 1);
  const uint8_t want[] = {3, 2, 1, 6, 5, 4};
  EXPECT_EQ(memcmp(slices, want, 6), 0);
}
