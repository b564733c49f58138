// The fixture tables written by tools/images/make_fixtures.py: the pixels an
// independent decoder (PIL) gives for each good picture, and the reason each
// broken file is refused for.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "images/grpimagemanager.h"
#include "images/grpimagestb.h"
#include "images/mopraimage.h"
#include "images/mopraimagecache.h"
#include "imagetest.h"
#include "platform/moprafactory.h"
#include "tests/support/logcapture.h"

using namespace IMAGETEST;

namespace
{
const std::string EXPECT_SUFFIX = ".expect.png";

struct FIXTURES : testing::Test
{
  ~FIXTURES() override
  {
    MOPRA::IMAGECACHE::DelInstance();
    GRPIMAGEMANAGER::DelInstance();
    MOPRA::FACTORY::DelInstance();
  }
};

std::vector<std::string> ExpectationFiles()
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(DataPath("good")))
  {
    std::string name = entry.path().filename().string();
    if (name.size() > EXPECT_SUFFIX.size() &&
        name.compare(name.size() - EXPECT_SUFFIX.size(), EXPECT_SUFFIX.size(), EXPECT_SUFFIX) == 0)
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// JPEG decoders may round the inverse transform differently.
int Tolerance(const std::string& file)
{
  return file.find(".jpg") != std::string::npos ? 3 : 0;
}

// Compares every pixel; the image's channels are grey (1), RGB (3) or RGBA
// (4). A picture without alpha must be opaque in the reference.
void ExpectReference(GRPIMAGE* image, const std::string& file, const uint8_t* want, int w, int h)
{
  int channels = image->GetBytesPerPixel();
  int tolerance = Tolerance(file);
  int wrong = 0;
  for (int y = 0; y < h && wrong < 5; y++)
    for (int x = 0; x < w && wrong < 5; x++)
    {
      const uint8_t* got = PixelFromTop(image, 0, x, y);
      const uint8_t* p = want + ((size_t)y * w + x) * 4;
      int expected[4] = {p[0], p[1], p[2], p[3]};
      int actual[4] = {got[0], channels >= 3 ? got[1] : got[0], channels >= 3 ? got[2] : got[0],
                       channels == 4 ? got[3] : 255};
      for (int k = 0; k < 4; k++)
        if (std::abs(actual[k] - expected[k]) > tolerance)
        {
          ADD_FAILURE() << file << " at " << x << "," << y << " channel " << k << ": " << actual[k]
                        << " instead of " << expected[k];
          wrong++;
          break;
        }
    }
}
} // namespace

TEST_F(FIXTURES, GoodPicturesMatchTheIndependentDecoder)
{
  std::vector<std::string> expectations = ExpectationFiles();
  ASSERT_GE(expectations.size(), 20u);
  for (const std::string& expectation : expectations)
  {
    std::string file = "good/" + expectation.substr(0, expectation.size() - EXPECT_SUFFIX.size());
    GRPIMAGESTB::SetFlipVerticallyOnLoad(false);
    int w = 0, h = 0, n = 0;
    uint8_t* want = stbi_load(DataPath("good/" + expectation).c_str(), &w, &h, &n, 4);
    ASSERT_NE(want, nullptr) << expectation;
    GRPIMAGE* image = GRPIMAGEMANAGER::GetInstance()->CreateImage(Wide(DataPath(file)).Get());
    EXPECT_NE(image, nullptr) << file;
    if (image)
    {
      EXPECT_EQ(image->GetWidth(), w) << file;
      EXPECT_EQ(image->GetHeight(), h) << file;
      if (image->GetWidth() == w && image->GetHeight() == h)
        ExpectReference(image, file, want, w, h);
    }
    delete image;
    stbi_image_free(want);
  }
}

TEST_F(FIXTURES, TransparencyKeepsAnAlphaChannel)
{
  // Grey + alpha and the tRNS colour key of grey and colour pictures come
  // out as RGBA, through the PNG class and through the base class alike.
  for (const char* file :
       {"good/greyalpha.png", "good/greyalpha16.png", "good/grey_trns.png", "good/grey16_trns.png",
        "good/rgb_trns.png", "good/rgb16_trns.png", "good/palette_short_trns.png"})
  {
    GRPIMAGE* image = GRPIMAGEMANAGER::GetInstance()->CreateImage(Wide(DataPath(file)).Get());
    ASSERT_NE(image, nullptr) << file;
    EXPECT_EQ(image->GetBytesPerPixel(), 4) << file;
    delete image;
    std::vector<uint8_t> bytes = ReadBytes(DataPath(file));
    GRPIMAGE plain;
    ASSERT_TRUE(plain.LoadFromMemory(bytes.data(), bytes.size())) << file;
    EXPECT_EQ(plain.GetBytesPerPixel(), 4) << file;
  }
  // Grey without a key: one channel in the PNG class, RGB in the base class.
  std::vector<uint8_t> bytes = ReadBytes(DataPath("good/grey.png"));
  GRPIMAGE plain;
  ASSERT_TRUE(plain.LoadFromMemory(bytes.data(), bytes.size()));
  EXPECT_EQ(plain.GetBytesPerPixel(), 3);
}

TEST_F(FIXTURES, BrokenFilesGiveTheirReason)
{
  std::ifstream table(DataPath("broken.txt"));
  ASSERT_TRUE(table.good());
  int rows = 0;
  for (std::string line; std::getline(table, line);)
  {
    if (line.empty() || line[0] == '#')
      continue;
    size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    std::string file = "broken/" + line.substr(0, tab), reason = line.substr(tab + 1);
    rows++;

    LOGCAPTURE log;
    GRPIMAGE* image = GRPIMAGEMANAGER::GetInstance()->CreateImage(Wide(DataPath(file)).Get());
    EXPECT_EQ(image, nullptr) << file;
    delete image;
    ASSERT_EQ(log.GetLines().size(), 1u) << file;
    EXPECT_NE(log.GetLines()[0].message.find(reason), std::string::npos)
        << file << ": " << log.GetLines()[0].message;

    // The base class refuses the same bytes.
    std::vector<uint8_t> bytes = ReadBytes(DataPath(file));
    GRPIMAGE plain;
    EXPECT_FALSE(plain.LoadFromMemory(bytes.data(), bytes.size())) << file;
  }
  EXPECT_GE(rows, 13);
}

namespace
{
// A pixel of a frame, from the top-left corner, as other readers show it.
struct SHOWN
{
  const char* file;
  int frame;
  int x, y;
  RGBA rgba; // alpha 0: transparent, whatever the colour
};

// The pixel of the classic factory's picture, RGBA.
RGBA ClassicPixel(GRPIMAGE* image, int frame, int x, int y)
{
  const uint8_t* p = PixelFromTop(image, frame, x, y);
  int channels = image->GetBytesPerPixel();
  return {p[0], channels >= 3 ? p[1] : p[0], channels >= 3 ? p[2] : p[0], channels == 4 ? p[3] : 255};
}

// The pixel of an entity image (rows bottom first), RGBA.
RGBA EntityPixel(const MOPRA::IMAGE& image, int frame, int x, int y)
{
  const uint8_t* p = (const uint8_t*)image.frames.data[frame] +
                     ((size_t)(image.height - 1 - y) * image.width + x) * image.channels;
  int c = image.channels;
  return {p[0], c >= 3 ? p[1] : p[0], c >= 3 ? p[2] : p[0], c == 4 ? p[3] : 255};
}

void ExpectShown(const RGBA& got, const SHOWN& row, const char* stack)
{
  SCOPED_TRACE(std::string(stack) + " " + row.file + " frame " + std::to_string(row.frame) + " at " +
               std::to_string(row.x) + "," + std::to_string(row.y));
  EXPECT_EQ(got[3], row.rgba[3]);
  if (row.rgba[3] != 0)
  {
    EXPECT_EQ(got, row.rgba);
  }
}
} // namespace

// Files of other readers' test suites: each pixel as PIL, ffmpeg or a
// browser shows it, through the classic factory and the entity images.
TEST_F(FIXTURES, SuitePicturesShowAsOtherReadersShowThem)
{
  const SHOWN rows[] = {
    // Right-to-left origin: stored red then blue (PIL: blue, red).
    {"repro/tga-right-origin.tga", 0, 0, 0, {0, 0, 255, 255}},
    {"repro/tga-right-origin.tga", 0, 1, 0, {255, 0, 0, 255}},
    // OS/2 1.x, 2-colour table (PIL: white, black, ...).
    {"repro/bmp-os2-short-palette.bmp", 0, 0, 0, {255, 255, 255, 255}},
    {"repro/bmp-os2-short-palette.bmp", 0, 1, 0, {0, 0, 0, 255}},
    {"repro/bmp-os2-short-palette.bmp", 0, 7, 0, {0, 0, 0, 255}},
    // Frame 1 (the whole screen, one blue pixel) is disposed of to the
    // background: frame 2 is its red pixel alone (ffmpeg, browsers).
    {"repro/gif-dispose-background.gif", 1, 0, 0, {0, 0, 255, 255}},
    {"repro/gif-dispose-background.gif", 1, 1, 0, {255, 255, 0, 255}},
    {"repro/gif-dispose-background.gif", 2, 0, 0, {0, 0, 0, 0}},
    {"repro/gif-dispose-background.gif", 2, 2, 2, {0, 0, 0, 0}},
    {"repro/gif-dispose-background.gif", 2, 3, 3, {255, 0, 0, 255}},
    // What the first frame leaves is transparent (browsers).
    {"repro/gif-background-index.gif", 0, 0, 0, {0, 0, 255, 255}},
    {"repro/gif-background-index.gif", 0, 1, 0, {0, 0, 0, 0}},
    // A TIFF named ".tiff" (PIL).
    {"repro/tiff-named-tiff.tiff", 0, 0, 0, {255, 255, 255, 255}},
    {"repro/tiff-named-tiff.tiff", 0, 99, 0, {0, 0, 0, 255}},
    {"repro/tiff-named-tiff.tiff", 0, 99, 99, {255, 255, 255, 255}},
  };
  for (const SHOWN& row : rows)
  {
    LOGCAPTURE log;
    GRPIMAGE* classic = GRPIMAGEMANAGER::GetInstance()->CreateImage(Wide(DataPath(row.file)).Get());
    EXPECT_NE(classic, nullptr) << row.file;
    if (classic && row.frame < classic->GetBufferCount())
      ExpectShown(ClassicPixel(classic, row.frame, row.x, row.y), row, "classic");
    else if (classic)
      ADD_FAILURE() << row.file << ": " << classic->GetBufferCount() << " frames";
    delete classic;
    MOPRA::IMAGE* entity = MOPRA::IMAGE::Create(DataPath(row.file));
    ASSERT_NE(entity, nullptr) << row.file;
    if (row.frame < (int)entity->frames.size)
      ExpectShown(EntityPixel(*entity, row.frame, row.x, row.y), row, "entity");
    else
      ADD_FAILURE() << row.file << ": " << entity->frames.size << " entity frames";
    delete entity;
    EXPECT_TRUE(log.GetLines().empty()) << row.file << ": " << log.GetLines()[0].message;
  }
}
