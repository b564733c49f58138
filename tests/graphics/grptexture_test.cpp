/*
 * Checks how a texture picks its frame, sizes its pixel memory and loads pictures, all without a
 * GL context. The frame tests fill the list of GL names with made-up ones, because SetFrame takes
 * the number of frames from that list. It turns a time into a frame index and may set a finished
 * flag, which ConsumeFinished returns and clears. The other tests look at the pixel memory
 * directly, where rows are stored bottom first.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/grptexture.h"
#include "images/base64.h"

namespace
{
// A texture that behaves as if n frames were uploaded (no GL involved).
struct FAKEFRAMES
{
  GRPTEXTURE texture;
  explicit FAKEFRAMES(uint32_t n, bool loop)
  {
    // Has to come first: GetGLTextures uploads a texture that is not marked as uploaded, and there
    // is no GL here to do it.
    texture.SetUploaded(true);
    for (uint32_t i = 0; i < n; i++)
      texture.GetGLTextures()->Add(100 + i);
    texture.SetLoop(loop);
  }
  // Empties the list before the texture is destroyed, so that its destructor finds none of the
  // made-up names to delete.
  ~FAKEFRAMES() { texture.GetGLTextures()->size = 0; }
};
} // namespace

TEST(GRPTEXTURE, LoopingFramesWrapAround)
{
  FAKEFRAMES f(4, true);
  struct
  {
    // The time is cut to a whole number and wrapped by the four frames: 5.7 gives 5, and 5 modulo
    // 4 is 1; 8.0 gives 0. GetFrame still returns the time as it was set.
    float time, frame;
  } steps[] = {{5.7f, 1}, {3.0f, 3}, {0.2f, 0}, {8.0f, 0}};
  for (auto& step : steps)
  {
    f.texture.SetFrame(step.time);
    EXPECT_EQ(f.texture.GetCurrentFrame(), step.frame) << step.time;
    EXPECT_EQ(f.texture.GetFrame(), step.time);
    EXPECT_FALSE(f.texture.ConsumeFinished());
  }
}

TEST(GRPTEXTURE, OneShotFramesStopAtTheLastAndReportOnce)
{
  FAKEFRAMES f(4, false);
  f.texture.SetFrame(2.5f);
  EXPECT_EQ(f.texture.GetCurrentFrame(), 2.0f);
  EXPECT_FALSE(f.texture.ConsumeFinished());
  f.texture.SetFrame(3.2f);
  EXPECT_EQ(f.texture.GetCurrentFrame(), 3.0f);
  EXPECT_TRUE(f.texture.ConsumeFinished());
  EXPECT_FALSE(f.texture.ConsumeFinished());
  f.texture.SetFrame(3.9f); // already at the end: clears the flag only
  EXPECT_FALSE(f.texture.IsFinished());
  EXPECT_EQ(f.texture.GetCurrentFrame(), 3.0f);
  // The time is left alone as well: it stays 3.2, not 3.9.
  EXPECT_EQ(f.texture.GetFrame(), 3.2f);
}

TEST(GRPTEXTURE, SingleFrameIgnoresTime)
{
  FAKEFRAMES f(1, false);
  f.texture.SetFrame(7.0f);
  EXPECT_EQ(f.texture.GetCurrentFrame(), 0.0f);
  EXPECT_FALSE(f.texture.ConsumeFinished());
  // Odd times never index outside the frames.
  FAKEFRAMES g(3, true);
  // Times below zero or too large for an int. 2147483648 is one more than the largest 32-bit int,
  // and converting such a float directly is undefined in C++.
  for (float t : {-1.0f, -1e30f, 1e30f, 2147483648.0f})
  {
    g.texture.SetFrame(t);
    EXPECT_LT(g.texture.GetCurrentFrame(), 3.0f) << t;
  }
}

TEST(GRPTEXTURE, CreateSizesTheFrame)
{
  GRPTEXTURE texture;
  ASSERT_TRUE(texture.Create(nullptr, 0, 4, 2, 3, 24, 0));
  EXPECT_EQ(texture.GetFrameCount(), 1);
  EXPECT_EQ(texture.GetFrameSize(), 24u);
  for (int i = 0; i < 24; i++)
    EXPECT_EQ(texture.GetFramePixels(0)[i], 0);
  // A size smaller than the pixels need still gives a whole frame.
  const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // 4 * 4 pixels of 4 bytes need 64 bytes. The 8 given are copied to the front and the rest is
  // zero.
  ASSERT_TRUE(texture.Create(eight, 8, 4, 4, 4, 32, 0));
  EXPECT_EQ(texture.GetFrameSize(), 64u);
  EXPECT_EQ(texture.GetFramePixels(0)[7], 8);
  EXPECT_EQ(texture.GetFramePixels(0)[63], 0);
  // Absurd sizes give no frame.
  EXPECT_FALSE(texture.Create(nullptr, 0, 1 << 20, 1 << 20, 4, 32, 0));
  EXPECT_EQ(texture.GetFramePixels(0), nullptr);
}

TEST(GRPTEXTURE, CreateCubeMakesSixFaces)
{
  GRPTEXTURE texture;
  ASSERT_TRUE(texture.CreateCube(8, 4, 1, 16, 8));
  EXPECT_TRUE(texture.IsCube());
  EXPECT_EQ(texture.GetFrameCount(), 6);
  EXPECT_EQ(texture.GetFrameSize(), 32u);
  // Kept as passed in, not worked out from the 1 byte per pixel that sizes a face: 8 * 4 * 1 = 32.
  EXPECT_EQ(texture.GetBitsPerPixel(), 16);
  EXPECT_EQ(texture.GetLayerType(), 8u);
  EXPECT_NE(texture.GetFramePixels(5), nullptr);
  EXPECT_EQ(texture.GetFramePixels(6), nullptr);
}

TEST(GRPTEXTURE, EveryChannelIsTaken)
{
  GRPTEXTURE texture;
  EXPECT_TRUE(texture.SetAnimatedValue(nullptr, 1, 2, 3.0, 0.0));
  EXPECT_TRUE(texture.SetAnimatedValue(nullptr, 99, 0, 3.0, 0.0));
}

namespace
{
std::string DataPath(const char* name)
{
  return std::string(MOPRA_TEST_DATA) + "/" + name;
}
} // namespace

TEST(GRPTEXTURE, LoadFromBase64ReplacesThePixels)
{
  std::ifstream file(DataPath("a.png"), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  GRPTEXTURE texture;
  texture.SetLayerType(4);
  ASSERT_TRUE(texture.Create(nullptr, 0, 8, 8, 3, 24, 4));
  // The 8 x 8 picture of 3 bytes gives way to the decoded one, 2 pixels wide with 4 bytes each,
  // while the layer type 4 stays.
  ASSERT_TRUE(texture.LoadFromBase64(Base64Encode(bytes.data(), bytes.size())));
  EXPECT_EQ(texture.GetWidth(), 2.0f);
  EXPECT_EQ(texture.GetBytesPerPixel(), 4);
  EXPECT_EQ(texture.GetLayerType(), 4u);
  EXPECT_FALSE(texture.IsUploaded());
  EXPECT_EQ(texture.GetFramePixels(0)[2], 255); // bottom row first: blue
  EXPECT_FALSE(texture.LoadFromBase64("not a picture"));
}

TEST(GRPTEXTURE, CubeFromSixFiles)
{
  std::u16string good, missing;
  for (char c : DataPath("a.png"))
    good += (char16_t)c;
  for (char c : DataPath("none.png"))
    missing += (char16_t)c;
  const char16_t* six[6] = {good.c_str(), good.c_str(), good.c_str(), good.c_str(), good.c_str(), good.c_str()};
  GRPTEXTURE cube;
  ASSERT_TRUE(cube.LoadCubeFromFiles(six));
  EXPECT_TRUE(cube.IsCube());
  EXPECT_EQ(cube.GetFrameCount(), 6);
  EXPECT_EQ(cube.GetFrameSize(), 16u);
  // A row is 2 * 4 = 8 bytes, so byte 8 is the red of the second row's first pixel.
  EXPECT_EQ(cube.GetFramePixels(5)[8], 255); // top row: red
  // One missing file out of six is enough to fail the whole cube.
  six[3] = missing.c_str();
  GRPTEXTURE broken;
  EXPECT_FALSE(broken.LoadCubeFromFiles(six));
}
