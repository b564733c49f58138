/*
 * Loads animated and still PNG files and compares every frame with reference pictures, at three
 * levels: the frame loader of GRPIMAGESTB, the images the manager creates, and the reader used
 * directly. The loader and the stb_image calls share one flip switch, which both helpers below set
 * and leave set, so a test that depends on it must look before the next helper call. Frames from a
 * successful load belong to the test, which gives them back with FreeAPNGFrames. Broken files are
 * also checked for the reason they give and for what reaches the log.
 */
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "images/grpapngreader.h"
#include "images/grpimagemanager.h"
#include "images/grpimagestb.h"
#include "imagetest.h"
#include "platform/moprafactory.h"
#include "tests/support/logcapture.h"

using namespace IMAGETEST;

namespace
{
// The singletons outlive a test body, so each test ends by deleting them, the image manager before
// the factory; the next one starts without state from this one.
struct APNG : testing::Test
{
  ~APNG() override
  {
    GRPIMAGEMANAGER::DelInstance();
    MOPRA::FACTORY::DelInstance();
  }
};

GRPIMAGESTB::APNGRESULT LoadFrames(const std::string& name, bool flip = false)
{
  std::vector<uint8_t> bytes = ReadBytes(DataPath(name));
  // The switch must be set before the load, and it is not put back afterwards: the frame test
  // reads it again through a still picture.
  GRPIMAGESTB::SetFlipVerticallyOnLoad(flip);
  GRPIMAGESTB::APNGRESULT result;
  GRPIMAGESTB::LoadAPNGFrames(bytes.data(), bytes.size(), result);
  return result;
}

// A frame as apngdis composed it, top row first.
std::vector<uint8_t> Reference(const std::string& name, int w, int h)
{
  // This undoes any flip a previous LoadFrames left on, so the rows come top first whatever the
  // order of calls.
  GRPIMAGESTB::SetFlipVerticallyOnLoad(false);
  int x = 0, y = 0, n = 0;
  uint8_t* pixels = stbi_load(DataPath(name).c_str(), &x, &y, &n, 4);
  EXPECT_NE(pixels, nullptr) << name;
  EXPECT_EQ(x, w);
  EXPECT_EQ(y, h);
  // A picture that failed to load gives an empty vector instead of a read through null; the
  // caller's size check then stops the test.
  std::vector<uint8_t> frame(pixels, pixels + (pixels ? (size_t)w * h * 4 : 0));
  stbi_image_free(pixels);
  return frame;
}
} // namespace

TEST_F(APNG, FramesMatchTheReferenceDecoder)
{
  struct
  {
    const char* file;
    // firstReference is the number in the file name of the reference for frame 0: with 1, frame 2
    // is compared with "_frame3.png".
    int width, height, frames, playcount, firstReference;
  } cases[] = {
      {"three", 8, 6, 4, 0, 1},
      {"firstframe", 6, 4, 2, 0, 1},
      {"hiddendefault", 4, 4, 2, 3, 1}, // apngdis numbers the hidden default image 0
      {"palette", 4, 2, 2, 0, 1},
      {"palette_short", 4, 2, 2, 0, 1}, // indexes past the palette are opaque black
      // Without alpha: four channels, alpha 255.
      {"rgb", 4, 4, 2, 0, 1},
      {"palette_no_trns", 4, 2, 2, 0, 1},
      // As writers make them, a frame's data split over several chunks.
      {"pil_rgba", 48, 40, 3, 0, 1},
      {"pil_rgb", 48, 40, 3, 0, 1},
      {"pil_p", 48, 40, 3, 0, 1},
      {"pil_l", 48, 40, 3, 0, 1},
      {"ffmpeg_rgba", 48, 40, 3, 0, 1},
      {"ffmpeg_rgb24", 48, 40, 3, 0, 1},
      {"ffmpeg_pal8", 48, 40, 3, 0, 1},
      {"ffmpeg_gray", 48, 40, 3, 0, 1},
  };
  // With the flip switch on, the same frames come bottom row first and the
  // switch stays on.
  for (bool flip : {false, true})
  for (const auto& c : cases)
  {
    GRPIMAGESTB::APNGRESULT result = LoadFrames(std::string("apng/") + c.file + ".png", flip);
    int x = 0, y = 0, n = 0;
    // This still picture shows the state of the switch, so it has to be loaded before the first
    // Reference call below, which turns the switch off.
    uint8_t* still = stbi_load(DataPath("good/rgb.png").c_str(), &x, &y, &n, 3);
    ASSERT_NE(still, nullptr);
    // The first pixel in memory is that of the top row, y = 0, or with the flip on that of the
    // bottom row, y = 3; the green byte tells them apart.
    EXPECT_EQ(still[1], Pattern(0, flip ? 3 : 0)[1]) << c.file << ": the switch is kept";
    stbi_image_free(still);
    ASSERT_TRUE(result.loaded) << c.file << ": " << result.failure;
    EXPECT_EQ(result.width, c.width);
    EXPECT_EQ(result.height, c.height);
    EXPECT_EQ(result.channels, 4);
    EXPECT_EQ(result.bitsperpixel, 32);
    EXPECT_EQ(result.playcount, c.playcount);
    ASSERT_EQ(result.framecount, c.frames) << c.file;
    for (int i = 0; i < c.frames; i++)
    {
      std::string reference = std::string("apng/") + c.file + "_frame" +
                              std::to_string(i + c.firstReference) + ".png";
      std::vector<uint8_t> want = Reference(reference, c.width, c.height);
      ASSERT_EQ(want.size(), (size_t)c.width * c.height * 4);
      size_t row = (size_t)c.width * 4;
      for (int y = 0; y < c.height; y++)
      {
        // Reference rows run from the top, so a flipped frame is read from its other end: with a
        // height of 6, row 0 is found at row 5.
        const uint8_t* got = result.frames[i] + (flip ? c.height - 1 - y : y) * row;
        EXPECT_EQ(memcmp(got, want.data() + y * row, row), 0) << reference << " row " << y << " flip " << flip;
      }
    }
    GRPIMAGESTB::FreeAPNGFrames(result);
  }
}

TEST_F(APNG, OverBlendingWeighsByAlpha)
{
  // Frame 2 of "three" lays alpha-128 pixels over opaque ones: alpha 255,
  // colours weighted 32640 : 32385.
  GRPIMAGESTB::APNGRESULT result = LoadFrames("apng/three.png");
  ASSERT_TRUE(result.loaded);
  int x = 3, y = 1; // frame pixel (1, 0): translucent(1, 0) has alpha 128
  // The offset is counted in a canvas 8 pixels wide with 4 bytes each: (1 * 8 + 3) * 4 = 44. Frame
  // pixel (1, 0) lands at (3, 1), so the upper colour is taken at the frame's own coordinates and
  // the lower one at the canvas coordinates.
  const uint8_t* d = result.frames[1] + (y * 8 + x) * 4;
  RGBA s = Pattern(1, 0), under = Pattern(x, y);
  // The weights are 128 * 255 for the upper pixel and (255 - 128) * 255 for the lower; their sum,
  // 65025, is 255 * 255, hence the full alpha. The division drops the fraction: 200 over 100 gives
  // 9766500 / 65025, so 150.
  for (int k = 0; k < 3; k++)
    EXPECT_EQ(d[k], (s[k] * 32640 + under[k] * 32385) / (32640 + 32385)) << k;
  EXPECT_EQ(d[3], 255);
  GRPIMAGESTB::FreeAPNGFrames(result);
}

TEST_F(APNG, ClassicImagesHoldEveryFrameBottomRowFirst)
{
  GRPIMAGE* image = GRPIMAGEMANAGER::GetInstance()->CreateImage(Wide(DataPath("apng/three.png")).Get());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetFrameCount(), 4);
  EXPECT_EQ(image->GetBufferCount(), 4);
  for (int i = 0; i < 4; i++)
  {
    std::vector<uint8_t> want = Reference("apng/three_frame" + std::to_string(i + 1) + ".png", 8, 6);
    // One comparison spans the whole row of 8 pixels, so it also requires the image to hold four
    // bytes per pixel. PixelFromTop takes y from the top, as the reference does.
    for (int y = 0; y < 6; y++)
      EXPECT_EQ(memcmp(PixelFromTop(image, i, 0, y), want.data() + y * 8 * 4, 8 * 4), 0) << i << " row " << y;
  }
  delete image;
}

TEST_F(APNG, StillPicturesGoThroughStbImage)
{
  // Unlike animations, which come out with four channels, stills may keep fewer: grey stays at
  // one, while grey with alpha is widened to RGBA.
  struct
  {
    const char* file;
    int channels;
  } cases[] = {{"good/rgba.png", 4}, {"good/rgb.png", 3}, {"good/grey.png", 1}, {"good/greyalpha.png", 4}};
  for (const auto& c : cases)
  {
    GRPIMAGESTB::APNGRESULT result = LoadFrames(c.file);
    ASSERT_TRUE(result.loaded) << c.file;
    EXPECT_EQ(result.framecount, 1);
    EXPECT_EQ(result.playcount, 0);
    EXPECT_EQ(result.channels, c.channels) << c.file;
    GRPIMAGESTB::FreeAPNGFrames(result);
  }
  // Not a PNG at all: stb_image decides (a JPEG under a PNG name loads).
  GRPIMAGESTB::APNGRESULT jpeg = LoadFrames("good/grey.jpg");
  EXPECT_TRUE(jpeg.loaded);
  EXPECT_EQ(jpeg.framecount, 1);
  GRPIMAGESTB::FreeAPNGFrames(jpeg);
}

TEST_F(APNG, BrokenAnimationsFailWithoutLeakingFrames)
{
  struct
  {
    const char* file;
    const char* reason;
  } cases[] = {
      {"broken/apng_frame_wraps.png", "load_one_chunk"},
      {"broken/apng_frame_outside.png", "load_one_chunk"},
      {"broken/apng_short_fdat.png", "load_one_chunk"},
      {"broken/apng_bad_frame_data.png", "image_t"},
      {"broken/apng_huge_length.png", "read_chunk"},
      {"broken/apng_bad_dispose.png", "parse_as_fcTL"},
      {"broken/apng_huge_frames.png", "too"},
  };
  for (const auto& c : cases)
  {
    GRPIMAGESTB::APNGRESULT result = LoadFrames(c.file);
    EXPECT_FALSE(result.loaded) << c.file;
    // A failed load must hand out no frames, which is why this loop has nothing to free.
    EXPECT_EQ(result.frames, nullptr) << c.file;
    EXPECT_NE(result.failure.find(c.reason), std::string::npos) << c.file << ": " << result.failure;

    // The capture starts after the direct load, so the single line expected below is the one
    // logged while the manager creates the image.
    LOGCAPTURE log;
    EXPECT_EQ(GRPIMAGEMANAGER::GetInstance()->CreateImage(Wide(DataPath(c.file)).Get()), nullptr);
    ASSERT_EQ(log.GetLines().size(), 1u) << c.file;
    EXPECT_EQ(log.GetLines()[0].source, "GRPIMAGEPNG::LoadFile");
  }
}

// The frames a file holds are the animation when it holds fewer than its
// acTL announces; one line says so.
TEST_F(APNG, MissingFramesLeaveTheFramesHeld)
{
  // The capture has to exist before the load, since the line about the missing frames is logged
  // during it.
  LOGCAPTURE log;
  GRPIMAGESTB::APNGRESULT result = LoadFrames("apng/missing_frames.png");
  ASSERT_TRUE(result.loaded) << result.failure;
  ASSERT_EQ(result.framecount, 2);
  ASSERT_EQ(log.GetLines().size(), 1u);
  EXPECT_NE(log.GetLines()[0].message.find("2 of the 5"), std::string::npos) << log.GetLines()[0].message;
  const uint8_t grey[4] = {5, 5, 5, 255}, dot[4] = {1, 2, 3, 255};
  for (int i = 0; i < 8 * 8; i++)
  {
    // The dot covers the 2 x 2 pixels in the top left corner of a canvas 8 wide: i = 9 is column 1
    // of row 1 and inside, i = 10 is column 2 and outside. Around the dot, the second frame must
    // still show the grey of the first.
    bool inDot = i % 8 < 2 && i / 8 < 2;
    EXPECT_EQ(memcmp(result.frames[0] + i * 4, grey, 4), 0) << i;
    EXPECT_EQ(memcmp(result.frames[1] + i * 4, inDot ? dot : grey, 4), 0) << i;
  }
  GRPIMAGESTB::FreeAPNGFrames(result);
}

TEST_F(APNG, LargeAncillaryChunksEndTheAnimation)
{
  // Every frame's PNG repeats the other chunks: megabytes of text are refused
  // rather than copied per frame. The still picture is not affected.
  auto chunk = [](const char* type, const std::vector<uint8_t>& data) {
    // A PNG chunk starts with the length of its data alone, high byte first, without the type or
    // the CRC: 5 << 20 bytes are written as 0, 0x50, 0, 0.
    std::vector<uint8_t> c = {(uint8_t)(data.size() >> 24), (uint8_t)(data.size() >> 16),
                              (uint8_t)(data.size() >> 8), (uint8_t)data.size()};
    c.insert(c.end(), type, type + 4);
    c.insert(c.end(), data.begin(), data.end());
    c.insert(c.end(), 4, 0); // CRCs are not checked
    return c;
  };
  std::vector<uint8_t> bytes = ReadBytes(DataPath("apng/three.png"));
  std::vector<uint8_t> text = chunk("tEXt", std::vector<uint8_t>(5 << 20, 'x'));
  // Each chunk has 12 bytes besides its data, so IHDR with 13 takes 25 and acTL with 8 takes 20.
  // The text goes in at offset 53, between two chunks; any other place inside a chunk would break
  // the file for a different reason.
  size_t afterACTL = 8 + 25 + 20; // signature, IHDR, acTL
  bytes.insert(bytes.begin() + afterACTL, text.begin(), text.end());
  GRPIMAGESTB::APNGRESULT result;
  GRPIMAGESTB::LoadAPNGFrames(bytes.data(), bytes.size(), result);
  EXPECT_FALSE(result.loaded);
  EXPECT_NE(result.failure.find("load_one_chunk"), std::string::npos) << result.failure;
}

TEST_F(APNG, TheReaderThrowsItsOwnExceptions)
{
  // sizeof counts the closing zero too, so the reader is given 13 bytes, none of which begin a PNG
  // signature.
  const uint8_t notPNG[] = "GIF89a......";
  EXPECT_THROW(GRPAPNGREADER(notPNG, sizeof(notPNG)), GRPAPNGREADER::EXCEPTION);
  std::vector<uint8_t> bytes = ReadBytes(DataPath("apng/three.png"));
  GRPAPNGREADER reader(bytes.data(), bytes.size());
  EXPECT_EQ(reader.GetNumFrames(), 4u);
  for (int i = 0; i < 4; i++)
  {
    // Each call moves the reader on by one frame, so the indexes must come in order, and only the
    // first frame is marked as the default image.
    GRPAPNGREADER::FRAME frame = reader.next_frame();
    EXPECT_EQ(frame.index, i);
    EXPECT_EQ(frame.image.width, 8u);
    EXPECT_EQ(frame.delay_den, 10);
    EXPECT_EQ(frame.defaultimage, i == 0);
  }
  EXPECT_FALSE(reader.has_frame());
  // Asking past the end throws instead of repeating the last frame, so a caller has to check
  // has_frame or count the frames.
  EXPECT_THROW(reader.next_frame(), GRPAPNGREADER::EXCEPTION);
}
