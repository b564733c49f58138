/*
 * Loads sample pictures through GRPIMAGEMANAGER and compares them with colours computed from each
 * pixel's position. The formulas count y from the top while the images store the bottom row first;
 * PixelFromTop converts between the two. Images returned by the manager belong to the test, which
 * deletes them. Other tests build images in memory to check resizing, flipping, saving and handing
 * over a buffer. Where input must be refused, the log is captured too, because a refusal has to
 * leave exactly one line.
 */
#include <cstring>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "images/base64.h"
#include "images/grpimagegif.h"
#include "images/grpimagehdr.h"
#include "images/grpimagemanager.h"
#include "images/grpimagepng.h"
#include "images/grpimagestb.h"
#include "images/grpimagetga.h"
#include "images/grpimagetif.h"
#include "imagetest.h"
#include "platform/grpsettings.h"
#include "platform/moprafactory.h"
#include "tests/support/logcapture.h"

using namespace IMAGETEST;

namespace
{
struct IMAGES : testing::Test
{
  ~IMAGES() override
  {
    GRPIMAGEMANAGER::DelInstance();
    MOPRA::FACTORY::DelInstance();
  }

  GRPIMAGE* Load(const std::string& name)
  {
    return GRPIMAGEMANAGER::GetInstance()->CreateImage(Wide(DataPath(name)).Get());
  }
};

// Expected channels of the picture at (x, y) from the top-left.
typedef RGBA (*EXPECT)(int x, int y);

RGBA RGBAPng(int x, int y)
{
  RGBA p = Pattern(x, y);
  p[3] = (x * 60 + y) & 255;
  return p;
}
RGBA GreyOne(int x, int y) { return {Grey(x, y), 0, 0, 0}; }
RGBA GreyAlpha(int x, int y) { return {Grey(x, y), Grey(x, y), Grey(x, y), 200}; }
RGBA TGAAlpha(int x, int y)
{
  RGBA p = Pattern(x, y);
  p[3] = 100 + x;
  return p;
}
// What an 8-bit channel becomes after being cut to 5 bits and widened again: the top five bits
// stay and the top three are repeated in the low three. Red 50 at x = 1 becomes 48 | 1 = 49.
RGBA Widened555(int x, int y)
{
  RGBA p = Pattern(x, y);
  for (int c = 0; c < 3; c++)
    p[c] = (p[c] & ~7) | (p[c] >> 5);
  return p;
}
// Four flat blocks of 8 x 8, the unit JPEG compresses in: 40 and 140 in the upper half, 90 and 190
// in the lower. Flat blocks lose little in compression, which lets the case use a tolerance of
// only 2.
RGBA JPEGBlocks(int x, int y)
{
  int v = 40 + (x / 8) * 100 + (y / 8) * 50;
  return {v, v, v, 255};
}
RGBA RunRaw(int x, int)
{
  static const RGBA p[] = {{1, 2, 3, 255}, {1, 2, 3, 255}, {1, 2, 3, 255}, {40, 50, 60, 70}, {80, 90, 100, 110}};
  return p[x];
}
RGBA LastRaw(int x, int)
{
  static const RGBA p[] = {{1, 2, 3, 255}, {1, 2, 3, 255}, {1, 2, 3, 255}, {80, 90, 100, 110}};
  return p[x];
}
RGBA RunLengthGrey(int x, int y)
{
  return {y == 0 ? x + 1 : 7, 0, 0, 0};
}

struct FORMATCASE
{
  const char* file;
  int width, height, bytesPerPixel, frames;
  EXPECT expect;
  int tolerance;
};

// Where Pattern is paired with four bytes per pixel, its fourth value also demands that the
// picture come out with alpha 255.
const FORMATCASE FORMATS[] = {
    {"good/rgba.png", 5, 4, 4, 1, RGBAPng, 0},
    {"good/rgb.png", 5, 4, 3, 1, Pattern, 0},
    {"good/grey.png", 5, 4, 1, 1, GreyOne, 0},          // still PNGs keep one channel
    {"good/greyalpha.png", 5, 4, 4, 1, GreyAlpha, 0},   // grey and alpha become RGBA
    {"good/picture", 5, 4, 3, 1, Pattern, 0},           // no extension: stb_image decides
    {"good/rgb.bmp", 5, 3, 3, 1, Pattern, 0},
    {"good/topdown.bmp", 5, 3, 3, 1, Pattern, 0},
    {"good/rgb.psd", 5, 4, 4, 1, Pattern, 0},
    {"good/rle.psd", 5, 4, 4, 1, Pattern, 0},
    {"good/grey.jpg", 16, 16, 3, 1, JPEGBlocks, 2},
    {"good/grey.tga", 3, 2, 1, 1, GreyOne, 0},
    {"good/rgb_bottom.tga", 3, 2, 3, 1, Pattern, 0},
    {"good/rgba_top.tga", 3, 2, 4, 1, TGAAlpha, 0},
    {"good/rgb16.tga", 3, 2, 3, 1, Widened555, 0},
    {"good/rle_runraw.tga", 5, 1, 4, 1, RunRaw, 0},
    {"good/rle_lastraw.tga", 4, 1, 4, 1, LastRaw, 0},
    {"good/rle_grey.tga", 4, 2, 1, 1, RunLengthGrey, 0},
    {"good/rgb.pic", 5, 4, 3, 1, Pattern, 0},           // stb_image's other formats pass too
    {"good/runs.pic", 5, 4, 4, 1, Pattern, 0},
};

// An ASSERT in a helper returns from the helper only, so after a mismatch the calling test goes
// on, deletes the image and tries the next file. Channels beyond bytesPerPixel are not looked at.
void ExpectPixels(GRPIMAGE* image, const FORMATCASE& c)
{
  for (int y = 0; y < c.height; y++)
    for (int x = 0; x < c.width; x++)
    {
      const uint8_t* p = PixelFromTop(image, 0, x, y);
      RGBA want = c.expect(x, y);
      for (int k = 0; k < c.bytesPerPixel; k++)
        ASSERT_NEAR(p[k], want[k], c.tolerance) << c.file << " at " << x << "," << y << " channel " << k;
    }
}
} // namespace

TEST_F(IMAGES, FormatsDecodeIntoBottomUpRowsOfRGBA)
{
  for (const FORMATCASE& c : FORMATS)
  {
    GRPIMAGE* image = Load(c.file);
    ASSERT_NE(image, nullptr) << c.file;
    EXPECT_EQ(image->GetWidth(), c.width) << c.file;
    EXPECT_EQ(image->GetHeight(), c.height) << c.file;
    EXPECT_EQ(image->GetBytesPerPixel(), c.bytesPerPixel) << c.file;
    EXPECT_EQ(image->GetBitsPerPixel(), 8 * c.bytesPerPixel) << c.file;
    EXPECT_EQ(image->GetFrameCount(), c.frames) << c.file;
    // The size is in bytes without row padding: 5 x 3 pixels of 3 bytes give 45, not the 48 that
    // BMP's four-byte row alignment would give.
    EXPECT_EQ(image->GetSize(), c.width * c.height * c.bytesPerPixel) << c.file;
    EXPECT_FALSE(image->IsFloat());
    EXPECT_EQ(image->GetName(), Wide(DataPath(c.file))) << c.file;
    ExpectPixels(image, c);
    delete image;
  }
}

// Only the names matter, as the test creates none of these files. Letter case is ignored, the last
// dot counts (a.b.tif), a dot in a folder name does not (old.maps/picture), and no extension or
// one such as webp gives the base class.
TEST_F(IMAGES, TheExtensionChoosesTheClass)
{
  struct
  {
    const char16_t* path;
    bool png, tga, tif, plain;
  } cases[] = {
      {u"Wood.PNG", true, false, false, false},     {u"wood.Targa", false, true, false, false},
      {u"wood", false, false, false, true},         {u"wood.webp", false, false, false, true},
      {u"old.maps/picture", false, false, false, true}, {u"a.b.tif", false, false, true, false},
      {u"a.TIFF", false, false, true, false},
  };
  for (const auto& c : cases)
  {
    GRPIMAGE* image = GRPIMAGEMANAGER::CreateImageForName(c.path);
    EXPECT_EQ(dynamic_cast<GRPIMAGEPNG*>(image) != nullptr, c.png);
    EXPECT_EQ(dynamic_cast<GRPIMAGETGA*>(image) != nullptr, c.tga);
    EXPECT_EQ(dynamic_cast<GRPIMAGETIF*>(image) != nullptr, c.tif);
    EXPECT_EQ(typeid(*image) == typeid(GRPIMAGE), c.plain);
    delete image;
  }
}

TEST_F(IMAGES, AnimatedGIFKeepsEveryComposedFrame)
{
  GRPIMAGE* image = Load("good/anim.gif");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetFrameCount(), 3);
  EXPECT_EQ(image->GetBufferCount(), 3);
  EXPECT_EQ(image->GetBytesPerPixel(), 4);
  const RGBA palette[] = {{0, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}, {255, 255, 255, 255}};
  // Frame 0 follows (x + y) % 4: (5, 4) gives 9 % 4 = 1, red. Later frames must contain what
  // earlier ones left behind: (0, 0) in frame 1 is still index 0, (1, 1) in frame 2 is still frame
  // 1's yellow, and (4, 2) in frame 2 shows the first pattern's 6 % 4 = 2, green.
  struct
  {
    int frame, x, y, index;
  } cases[] = {
      {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 5, 4, 1}, {1, 1, 1, 4}, {1, 2, 2, 4}, {1, 0, 0, 0},
      {2, 3, 2, 5}, {2, 4, 2, (4 + 2) % 4}, {2, 5, 4, 5}, {2, 1, 1, 4},
  };
  for (const auto& c : cases)
  {
    const uint8_t* p = PixelFromTop(image, c.frame, c.x, c.y);
    for (int k = 0; k < 4; k++)
      EXPECT_EQ(p[k], palette[c.index][k]) << c.frame << " " << c.x << "," << c.y;
  }
  delete image;

  // Restoring the previous frame over many frames decodes without reading
  // outside the decoder's buffers.
  image = Load("good/restore.gif");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetFrameCount(), 6);
  delete image;
}

TEST_F(IMAGES, HDRHoldsFloatsBottomRowFirst)
{
  for (const char* file : {"good/rle.hdr", "good/flat.hdr"})
  {
    GRPIMAGE* image = Load(file);
    ASSERT_NE(image, nullptr) << file;
    EXPECT_TRUE(image->IsFloat());
    // For a float picture this is the number of channels, and GetSize counts floats, not bytes.
    // Pixels have to be reached through a float pointer; PixelFromTop steps in bytes and would
    // land inside other values.
    EXPECT_EQ(image->GetBytesPerPixel(), 3);
    EXPECT_EQ(image->GetBitsPerPixel(), 48);
    EXPECT_EQ(image->GetSize(), image->GetWidth() * image->GetHeight() * 3);
    const float* f = (const float*)image->GetFrame(0);
    for (int y = 0; y < image->GetHeight(); y++)
      for (int x = 0; x < image->GetWidth(); x++)
      {
        const float* p = f + ((image->GetHeight() - 1 - y) * image->GetWidth() + x) * 3;
        EXPECT_FLOAT_EQ(p[0], (x + 1) / 16.0f) << file;
        EXPECT_FLOAT_EQ(p[1], (y + 1) / 8.0f) << file;
        EXPECT_FLOAT_EQ(p[2], 0.5f) << file;
      }
    delete image;
  }
}

TEST_F(IMAGES, DDSCubeMapsHoldSixFaces)
{
  for (const char* file : {"good/cube.dds", "good/cube_nopitch.dds"})
  {
    GRPIMAGE* image = Load(file);
    ASSERT_NE(image, nullptr) << file;
    EXPECT_TRUE(image->IsCubeMap());
    // The faces count as buffers, not as frames, and GetSize covers a single face: 3 x 2 pixels of
    // 4 bytes are 24.
    EXPECT_EQ(image->GetBufferCount(), 6);
    EXPECT_EQ(image->GetFrameCount(), 1);
    EXPECT_EQ(image->GetSize(), 3 * 2 * 4);
    for (int f = 0; f < 6; f++)
      for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
        {
          // Blue and alpha depend on the face, so swapped or repeated faces are noticed. Pixel (0,
          // 0) of face 2 must have blue 5 + 60 = 65 and alpha 202.
          RGBA want = Pattern(x, y);
          want[2] = (want[2] + f * 30) & 255;
          want[3] = 200 + f;
          const uint8_t* p = PixelFromTop(image, f, x, y);
          for (int k = 0; k < 4; k++)
            EXPECT_EQ(p[k], want[k]) << file << " face " << f;
        }
    delete image;
  }
}

// An image object comes back here, unlike for a malformed file, but it has no buffer. Callers have
// to check the buffer as well as the returned pointer.
TEST_F(IMAGES, UnknownTGATypesLoadEmpty)
{
  GRPIMAGE* image = Load("good/type1.tga");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 0);
  EXPECT_EQ(image->GetBufferCount(), 0);
  EXPECT_EQ(image->GetFrame(0), nullptr);
  delete image;
}

TEST_F(IMAGES, RowOrderDoesNotDependOnTheLoadBefore)
{
  // Every loader sets the decoder's row order itself: whatever ran before
  // (the HDR loader, the PNG loader, a thread that switched flipping on),
  // the bottom row comes first.
  std::thread([] { GRPIMAGESTB::SetFlipVerticallyOnLoad(true); }).join();
  GRPIMAGESTB::SetFlipVerticallyOnLoad(true);
  const char* orders[][5] = {
      {"good/rle.hdr", "good/rgb.bmp", "good/anim.gif", "good/rgb.png", "good/picture"},
      {"good/rgb.png", "good/picture", "good/rle.hdr", "good/anim.gif", "good/rgb.bmp"},
      {"good/anim.gif", "good/rle.hdr", "good/picture", "good/rgb.bmp", "good/rgb.png"},
  };
  for (const auto& order : orders)
    for (const char* file : order)
    {
      GRPIMAGE* image = Load(file);
      ASSERT_NE(image, nullptr) << file;
      if (image->IsFloat())
      {
        // Top row: g = 1/8; bottom row: g = height/8.
        const float* f = (const float*)image->GetFrame(0);
        EXPECT_FLOAT_EQ(f[1], image->GetHeight() / 8.0f) << file;
      }
      else if (std::string(file) != "good/anim.gif")
      {
        const uint8_t* bottom = image->GetFrame(0);
        // Green is y * 50 + 20, so the first stored pixel must show 170 in the four-row PNG and
        // 120 in the three-row BMP. A picture stored top row first would show 20.
        EXPECT_EQ(bottom[1], Pattern(0, image->GetHeight() - 1)[1]) << file;
      }
      else
      {
        // Bottom-left pixel: palette index (0 + 4) % 4 = 0, black.
        EXPECT_EQ(image->GetFrame(0)[0], 0) << file;
        EXPECT_EQ(PixelFromTop(image, 0, 1, 0)[0], 255) << file;
      }
      delete image;
    }
}

TEST_F(IMAGES, MissingFilesAndTIFFAreRefusedWithOneLogLine)
{
  LOGCAPTURE log;
  // The extension picks the class, so the log line comes from the PNG class even though there is
  // no file.
  EXPECT_EQ(Load("good/nothing.png"), nullptr);
  ASSERT_EQ(log.GetLines().size(), 1u);
  EXPECT_EQ(log.GetLines()[0].source, "GRPIMAGEPNG::LoadFile");
  log.Clear();

  std::filesystem::path tif = OutFolder() / "picture.tif";
  std::filesystem::copy_file(DataPath("good/rgb.png"), tif);
  // The copied bytes are a readable PNG; it is the .tif name that leads to the refusal.
  EXPECT_EQ(GRPIMAGEMANAGER::GetInstance()->CreateImage(Wide(tif.string()).Get()), nullptr);
  ASSERT_EQ(log.GetLines().size(), 1u);
  EXPECT_EQ(log.GetLines()[0].source, "GRPIMAGETIF::LoadFile");
  EXPECT_NE(log.GetLines()[0].message.find("TIFF"), std::string::npos);
}

TEST_F(IMAGES, MalformedFilesFailWithOneLogLine)
{
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(DataPath("broken")))
    files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  // Keeps the test from passing on a nearly empty folder, where the loop would check little or
  // nothing.
  ASSERT_GT(files.size(), 50u);
  for (const auto& file : files)
  {
    LOGCAPTURE log;
    GRPIMAGE* image = GRPIMAGEMANAGER::GetInstance()->CreateImage(Wide(file.string()).Get());
    EXPECT_EQ(image, nullptr) << file;
    delete image;
    ASSERT_EQ(log.GetLines().size(), 1u) << file;
    EXPECT_NE(log.GetLines()[0].source.find("::LoadFile"), std::string::npos) << file;

    // The stb_image path of the base class takes the same bytes without harm.
    std::vector<uint8_t> bytes = ReadBytes(file.string());
    GRPIMAGE plain;
    plain.LoadFromMemory(bytes.data(), bytes.size());
  }
}

TEST_F(IMAGES, TextureDetailReducesEveryBuffer)
{
  // Levels 1 to 4 scale to 1/8, 1/4, 1/2 and 3/4, rounding down: level 1 turns 100 x 60 into 12 x
  // 7. The other values here, 0, 5 and 7, leave the size alone. A side does not drop to zero: 5 x
  // 4 at level 1 becomes 1 x 1.
  struct
  {
    int detail, width, height, newWidth, newHeight;
  } cases[] = {
      {1, 100, 60, 12, 7}, {2, 100, 60, 25, 15}, {3, 100, 60, 50, 30}, {4, 100, 60, 75, 45},
      {0, 100, 60, 100, 60}, {5, 100, 60, 100, 60}, {7, 100, 60, 100, 60}, {1, 5, 4, 1, 1},
  };
  for (const auto& c : cases)
  {
    GRPIMAGE image;
    ASSERT_TRUE(image.Create(c.width, c.height, 32));
    uint8_t* before = image.GetFrame(0);
    EXPECT_TRUE(image.ApplyTextureDetail(c.detail));
    EXPECT_EQ(image.GetWidth(), c.newWidth) << c.detail;
    EXPECT_EQ(image.GetHeight(), c.newHeight) << c.detail;
    EXPECT_EQ(image.GetSize(), c.newWidth * c.newHeight * 4);
    if (c.detail == 0 || c.detail == 5)
    {
      EXPECT_EQ(image.GetFrame(0), before);
    }
    const uint8_t* p = image.GetFrame(0);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0); // a flat colour stays flat
  }

  // The factory reads the setting; every frame of an animation is reduced.
  GRPSETTINGS::Get().textureDetail = 2;
  GRPIMAGE* gif = Load("good/anim.gif");
  // The setting is global. It goes back to 5, which reduces nothing, before the ASSERT that could
  // leave the test early and pass level 2 on to later tests.
  GRPSETTINGS::Get().textureDetail = 5;
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->GetWidth(), 1);
  EXPECT_EQ(gif->GetHeight(), 1);
  EXPECT_EQ(gif->GetBufferCount(), 3);
  for (int i = 0; i < 3; i++)
    EXPECT_NE(gif->GetFrame(i), nullptr);
  delete gif;
}

TEST_F(IMAGES, TextureDetailResizesHDRAsFloats)
{
  GRPIMAGE* image = Load("good/rle.hdr");
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->ApplyTextureDetail(3));
  EXPECT_EQ(image->GetWidth(), 4);
  EXPECT_EQ(image->GetHeight(), 1);
  const float* f = (const float*)image->GetFrame(0);
  // Averaging keeps red within the range of its neighbours and blue at its constant 0.5; treating
  // the floats as bytes while resizing would break both.
  for (int i = 0; i < 4; i++)
  {
    EXPECT_GT(f[i * 3], 0.0f);
    EXPECT_LT(f[i * 3], 0.7f);
    EXPECT_NEAR(f[i * 3 + 2], 0.5f, 1e-4);
  }
  delete image;
}

TEST_F(IMAGES, CreateMakesAMagentaPlaceholder)
{
  GRPIMAGE image;
  ASSERT_TRUE(image.Create(32, 32, 32));
  EXPECT_EQ(image.GetSize(), 4096);
  EXPECT_EQ(image.GetBytesPerPixel(), 4);
  EXPECT_EQ(image.GetBitsPerPixel(), 32);
  EXPECT_EQ(image.GetFrameCount(), 1);
  for (int i = 0; i < 32 * 32; i++)
    ASSERT_EQ(memcmp(image.GetFrame(0) + i * 4, "\xFF\x00\xFF\xFF", 4), 0) << i;

  // One byte per pixel: nothing written past the buffer.
  GRPIMAGE grey;
  ASSERT_TRUE(grey.Create(3, 3, 8));
  EXPECT_EQ(grey.GetSize(), 9);
  for (int i = 0; i < 9; i++)
    EXPECT_EQ(grey.GetFrame(0)[i], 0xFF);
  EXPECT_FALSE(grey.Create(0, 3, 32));
  EXPECT_FALSE(grey.Create(3, 3, 12));
}

TEST_F(IMAGES, FlipVerticalKeepsTheMiddleRow)
{
  GRPIMAGE image;
  uint8_t* rows = GRPIMAGE::NewBuffer(2 * 5);
  // Five rows of two equal bytes, 0 to 4 from first to last. With an odd number of rows the third
  // one has no partner and must stay where it is.
  for (int i = 0; i < 10; i++)
    rows[i] = (uint8_t)(i / 2);
  image.SetBuffer(rows, 2, 5, 1);
  EXPECT_EQ(image.GetBitsPerPixel(), 8);
  EXPECT_TRUE(image.FlipVertical());
  const uint8_t want[] = {4, 4, 3, 3, 2, 2, 1, 1, 0, 0};
  EXPECT_EQ(memcmp(image.GetFrame(0), want, 10), 0);
  EXPECT_EQ(image.GetFrame(1), nullptr);
  EXPECT_EQ(image.GetFrame(-1), nullptr);
}

TEST_F(IMAGES, Base64LinesJoinIntoOnePicture)
{
  std::vector<uint8_t> png = ReadBytes(DataPath("good/rgb.png"));
  // If half is not a multiple of three, the first line ends in padding, which a decoder of the
  // joined text would meet in the middle of the picture.
  size_t half = png.size() / 2;
  KVECTOR<GRPSTRING> lines;
  lines.Add(GRPSTRING(Base64Encode(png.data(), half)));
  lines.Add(GRPSTRING(Base64Encode(png.data() + half, png.size() - half)));
  GRPIMAGE split, whole;
  ASSERT_TRUE(split.LoadFromBase64Lines(lines));
  ASSERT_TRUE(whole.LoadFromBase64(Base64Encode(png.data(), png.size())));
  EXPECT_EQ(split.GetWidth(), 5);
  EXPECT_EQ(whole.GetHeight(), 4);
  EXPECT_EQ(memcmp(split.GetFrame(0), whole.GetFrame(0), split.GetSize()), 0);

  LOGCAPTURE log;
  GRPIMAGE bad;
  EXPECT_FALSE(bad.LoadFromBase64("not a picture"));
  ASSERT_EQ(log.GetLines().size(), 1u);
  EXPECT_EQ(log.GetLines()[0].source, "GRPIMAGE::LoadFromMemory");
}

TEST_F(IMAGES, SavedPNGShowsTheTopRowFirst)
{
  // As the render target saves: pixels read back bottom row first, flipped,
  // saved.
  uint8_t* pixels = GRPIMAGE::NewBuffer(3 * 2 * 4);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++)
      for (int k = 0; k < 4; k++)
        pixels[((1 - y) * 3 + x) * 4 + k] = (uint8_t)Pattern(x, y)[k];
  GRPIMAGEPNG image;
  image.SetBuffer(pixels, 3, 2, 4);
  // Save writes the first row in memory as the top of the picture, so the bottom-up pixels must be
  // flipped first. Without the flip the greens 20 and 70 of the two rows would come back swapped.
  image.FlipVertical();
  std::filesystem::path file = OutFolder() / "saved.png";
  ASSERT_TRUE(image.Save(Wide(file.string()).Get()));

  int w = 0, h = 0, n = 0;
  uint8_t* back = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++)
      EXPECT_EQ(back[(y * 3 + x) * 4 + 1], Pattern(x, y)[1]);
  stbi_image_free(back);

  GRPIMAGE empty;
  EXPECT_TRUE(empty.Save(u"ignored.png"));
  GRPIMAGEPNG nothing;
  // OutFolder empties the folder on each call, so saved.png is gone after this and had to be read
  // back before.
  EXPECT_FALSE(nothing.Save(Wide((OutFolder() / "nothing.png").string()).Get()));
}

TEST_F(IMAGES, HDRTakenOverByATextureIsNotFreedTwice)
{
  GRPIMAGE* image = Load("good/flat.hdr");
  ASSERT_NE(image, nullptr);
  // ReleaseFrame gives the buffer to the caller and leaves null in the image, so deleting the
  // image does not free it. The caller must then release it once with FreeBuffer.
  uint8_t* floats = image->ReleaseFrame(0);
  ASSERT_NE(floats, nullptr);
  EXPECT_EQ(image->GetFrame(0), nullptr);
  delete image;
  GRPIMAGE::FreeBuffer(floats);
}
