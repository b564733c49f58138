// Memory that runs out while a picture is decoded: each request of a load
// (operator new and new[], throwing and nothrow, and malloc, calloc and
// realloc of the project's code) refused in turn (tests/support/refusal.h),
// over every decoder's fuzz seeds. The load gives the whole picture, or no
// picture and one line; a refusal where the picture decodes says it is out
// of memory. No exception out of the load, no signal, no leak.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "images/base64.h"
#include "images/grpimagemanager.h"
#include "images/mopraimage.h"
#include "images/mopraimagecache.h"
#include "imagetest.h"
#include "platform/moprafactory.h"
#include "tests/support/logcapture.h"
#include "tests/support/refusal.h"
#include "tests/support/testfolder.h"

using namespace IMAGETEST;

namespace
{
const std::string CORPUS = MOPRA_TEST_DATA "/../../../fuzz/corpus/";

// The requests refused: every form of operator new and the C heap.
const int KINDS = REFUSAL::NEW | REFUSAL::C_HEAP;

// What a load gave: its sizes and each frame's bytes; empty when it failed.
struct PICTURE
{
  bool loaded = false;
  std::vector<int> sizes;
  std::vector<std::vector<uint8_t>> frames;
  bool operator==(const PICTURE& other) const
  {
    return loaded == other.loaded && sizes == other.sizes && frames == other.frames;
  }
};

// The test's own copies are made with counting paused.
PICTURE Picture(GRPIMAGE* image)
{
  REFUSALPAUSE pause;
  PICTURE picture;
  if (!image)
    return picture;
  picture.loaded = true;
  picture.sizes = {image->GetWidth(), image->GetHeight(), image->GetBytesPerPixel(), image->GetBufferCount()};
  for (int i = 0; i < image->GetBufferCount(); i++)
  {
    const uint8_t* frame = image->GetFrame(i);
    picture.frames.emplace_back(frame, frame + (frame ? image->GetFrameBytes() : 0));
  }
  return picture;
}

PICTURE Picture(const MOPRA::IMAGE* image)
{
  REFUSALPAUSE pause;
  PICTURE picture;
  if (!image || !image->frames.size)
    return picture;
  picture.loaded = true;
  picture.sizes = {image->width, image->height, image->channels, (int)image->frames.size, image->framecount};
  for (uint32_t i = 0; i < image->frames.size; i++)
  {
    const uint8_t* frame = (const uint8_t*)image->frames.data[i];
    picture.frames.emplace_back(frame, frame + image->GetFrameBytes());
  }
  return picture;
}

// The seed files of a fuzz corpus folder, in name order.
std::vector<std::filesystem::path> Seeds(const std::string& folder)
{
  std::vector<std::filesystem::path> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(CORPUS + folder))
    if (entry.is_regular_file())
      seeds.push_back(entry.path());
  std::sort(seeds.begin(), seeds.end());
  return seeds;
}

// The reasons a load gives when memory is refused: the decoders' own, and
// those of the file reading before them.
bool SaysMemory(const std::string& line, bool fromFile)
{
  if (line.find("out of memory") != std::string::npos)
    return true;
  return fromFile && (line.find("no file object") != std::string::npos ||
                      line.find("empty or unreadable file") != std::string::npos);
}

// The load with its n-th request refused; none when an exception left it.
template <typename LOAD>
std::optional<PICTURE> RefusedLoad(uint64_t n, LOAD load)
{
  try
  {
    return Refused(n, load, KINDS);
  }
  catch (const std::exception& e)
  {
    ADD_FAILURE() << "exception out of the load: " << e.what();
    return std::nullopt;
  }
}

// Loads with every request refused in turn: the whole picture with the
// lines of the unrefused load, or no picture and one line.
template <typename LOAD>
void Sweep(const std::string& seed, bool fromFile, LOAD load)
{
  SCOPED_TRACE(seed);
  size_t wholeLines = 0;
  PICTURE whole;
  {
    LOGCAPTURE log;
    whole = load();
    wholeLines = log.GetLines().size();
  }
  uint64_t requests = CountRequests(load, KINDS);
  for (uint64_t n = 1; n <= requests; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
    LOGCAPTURE log;
    std::optional<PICTURE> refused = RefusedLoad(n, load);
    if (!refused)
      continue;
    const PICTURE& picture = *refused;
    if (picture.loaded)
    {
      EXPECT_TRUE(picture == whole);
      EXPECT_EQ(log.GetLines().size(), wholeLines);
      continue;
    }
    ASSERT_EQ(log.GetLines().size(), 1u);
    EXPECT_TRUE(!whole.loaded || SaysMemory(log.GetLines()[0].message, fromFile)) << log.GetLines()[0].message;
  }
}

struct REFUSEDMEMORY : testing::Test
{
  TESTFOLDER folder;
  ~REFUSEDMEMORY() override
  {
    MOPRA::IMAGECACHE::DelInstance();
    GRPIMAGEMANAGER::DelInstance();
    MOPRA::FACTORY::DelInstance();
  }
};
} // namespace

// The bytes decoded by the class the image manager makes for the name's
// extension.
PICTURE DecodeAs(const GRPSTRING& name, const std::vector<uint8_t>& bytes)
{
  PICTURE picture;
  GRPIMAGE* image = GRPIMAGEMANAGER::CreateImageForName(name.Get());
  if (image && image->LoadFromData(bytes.data(), bytes.size()))
    picture = Picture(image);
  delete image;
  return picture;
}

// Each format's decoder over its seeds, decoding from memory.
TEST_F(REFUSEDMEMORY, EveryDecoderGivesTheWholePictureOrOneLine)
{
  for (const char* format : {"bmp", "dds", "gif", "hdr", "jpg", "pic", "png", "psd", "tga", "tif"})
    for (const std::filesystem::path& seed : Seeds(std::string("image_") + format))
    {
      std::vector<uint8_t> bytes = ReadBytes(seed.string());
      GRPSTRING name = Wide("seed." + std::string(format));
      Sweep(seed.filename().string(), false, [&] { return DecodeAs(name, bytes); });
    }
}

// A run-length TGA of 16-bit pixels stored from the top right, which the
// seeds lack: 3 x 2, a run of two pixels, then four raw ones. Each 5-bit
// channel widens to 8 bits as (c << 3) | (c >> 2).
TEST_F(REFUSEDMEMORY, RunLengthTGAOf16BitsIsWholeOrOneLine)
{
  const uint16_t STORED[6] = {0x7C00, 0x7C00, 0x03E0, 0x001F, 0x1234, 0x5A5A};
  std::vector<uint8_t> bytes = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 16, 0x30};
  auto put = [&](uint16_t v) { bytes.insert(bytes.end(), {(uint8_t)v, (uint8_t)(v >> 8)}); };
  bytes.push_back(0x80 | 1);
  put(STORED[0]);
  bytes.push_back(3);
  for (int i = 2; i < 6; i++)
    put(STORED[i]);
  // Stored pixel i is at column 2 - i % 3 of row i / 3 from the top; the
  // picture holds the bottom row first.
  std::vector<uint8_t> expected(3 * 2 * 3);
  for (int i = 0; i < 6; i++)
  {
    uint8_t* at = expected.data() + ((1 - i / 3) * 3 + 2 - i % 3) * 3;
    for (int c = 0; c < 3; c++)
    {
      int five = STORED[i] >> (10 - 5 * c) & 31;
      at[c] = (uint8_t)(five << 3 | five >> 2);
    }
  }
  GRPSTRING name = Wide("seed.tga");
  PICTURE whole = DecodeAs(name, bytes);
  ASSERT_TRUE(whole.loaded);
  EXPECT_EQ(whole.sizes, (std::vector<int>{3, 2, 3, 1}));
  EXPECT_EQ(whole.frames, std::vector<std::vector<uint8_t>>{expected});
  Sweep("16-bit run-length TGA", false, [&] { return DecodeAs(name, bytes); });
}

// The image manager's own load, from a file (reading, decoding, texture
// detail and the name): a still picture, an animation and a cube map.
TEST_F(REFUSEDMEMORY, ManagerImagesAreWholeOrOneLine)
{
  GRPIMAGEMANAGER* manager = GRPIMAGEMANAGER::GetInstance();
  for (const char* file : {"good/rgb.png", "good/anim.gif", "good/cube.dds"})
  {
    GRPSTRING path = Wide(DataPath(file));
    auto load = [&] {
      GRPIMAGE* image = manager->CreateImage(path.Get());
      PICTURE picture = Picture(image);
      delete image;
      return picture;
    };
    ASSERT_TRUE(load().loaded) << file;
    Sweep(file, true, load);
  }
}

// The entity layer's pictures over their seeds: the first byte picks the
// extension, the rest is the file (as the fuzz target reads them).
TEST_F(REFUSEDMEMORY, EntityPicturesAreWholeOrOneLine)
{
  const char* const EXTENSIONS[] = {".png", ".gif", ".hdr", ".jpg", ".dds"};
  for (const std::filesystem::path& seed : Seeds("mopra_image"))
  {
    std::vector<uint8_t> bytes = ReadBytes(seed.string());
    if (bytes.empty())
      continue;
    std::string path = std::string("seed") + EXTENSIONS[bytes[0] % 5];
    {
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file.write((const char*)bytes.data() + 1, (std::streamsize)(bytes.size() - 1));
    }
    Sweep(seed.filename().string(), true, [&] {
      MOPRA::IMAGE* image = MOPRA::IMAGE::Create(path);
      PICTURE picture = Picture(image);
      delete image;
      return picture;
    });
  }
}

// TIFF pictures through the entity layer, which its seeds lack: a fax of
// two-dimensional rows, LZW strips, grey with alpha widened. The whole
// picture is PIL's (the fixture's .expect.png, RGBA).
TEST_F(REFUSEDMEMORY, EntityTIFFPicturesAreWholeOrOneLine)
{
  auto load = [](const std::string& path) {
    return [path] {
      MOPRA::IMAGE* image = MOPRA::IMAGE::Create(path);
      PICTURE picture = Picture(image);
      delete image;
      return picture;
    };
  };
  for (const char* name : {"tif_fax_group4.tif", "tif_tiff_lzw.tif", "tif_greyalpha.tif"})
  {
    std::string path = DataPath(std::string("good/") + name);
    PICTURE expected = load(path + ".expect.png")();
    ASSERT_TRUE(expected.loaded) << name;
    EXPECT_TRUE(load(path)() == expected) << name;
    Sweep(name, true, load(path));
  }
}

// Pictures the entity layer makes and copies: a refused frame is one line
// and leaves no frame made by that call.
TEST_F(REFUSEDMEMORY, EntityFramesMadeAndCopiedAreWholeOrOneLine)
{
  MOPRA::IMAGE* color = MOPRA::IMAGE::CreateFromColor(0, 1, 0, 1, 3, 2);
  ASSERT_EQ(color->frames.size, 1u);
  MOPRA::IMAGE two;
  ASSERT_TRUE(two.AddFrames(*color));
  ASSERT_TRUE(two.AddFrames(*color));
  const std::string png = DataPath("good/rgb.png");
  std::vector<uint8_t> bytes = ReadBytes(png);
  const std::vector<std::string> lines = {Base64Encode(bytes.data(), bytes.size())};
  // Pictures the cache holds are deleted with it.
  auto cached = [](MOPRA::IMAGE* image) {
    PICTURE picture = Picture(image);
    MOPRA::IMAGECACHE::DelInstance();
    return picture;
  };
  struct CASE
  {
    const char* name;
    std::function<PICTURE()> work;
    bool fromFile = false; // the file's reading may say why instead
  };
  const CASE cases[] = {
      {"CreateFromColor",
       [] {
         MOPRA::IMAGE* image = MOPRA::IMAGE::CreateFromColor(0, 1, 0, 1, 3, 2);
         PICTURE picture = Picture(image);
         delete image;
         return picture;
       }},
      {"AllocateFrames",
       [] {
         MOPRA::IMAGE image;
         image.width = 3, image.height = 2, image.channels = 4;
         PICTURE picture;
         if (image.AllocateFrames(3))
         {
           REFUSALPAUSE pause;
           picture.sizes = {(int)image.frames.size, image.framecount};
         }
         picture.loaded = !picture.sizes.empty();
         EXPECT_TRUE(picture.loaded || image.frames.size == 0);
         return picture;
       }},
      {"AddFrames",
       [&] {
         MOPRA::IMAGE image;
         PICTURE picture = image.AddFrames(two) ? Picture(&image) : PICTURE();
         EXPECT_TRUE(picture.loaded || image.frames.size == 0);
         return picture;
       }},
      {"CreateFromBase64Lines", [&] { return cached(MOPRA::IMAGE::CreateFromBase64Lines(lines, "embedded")); }},
      {"LoadAndAdd",
       [&] {
         MOPRA::IMAGECACHE* cache = nullptr;
         {
           REFUSALPAUSE pause;
           cache = MOPRA::IMAGECACHE::GetInstance();
         }
         return cached(cache->LoadAndAdd(png));
       },
       true},
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.name);
    {
      LOGCAPTURE log;
      ASSERT_TRUE(c.work().loaded);
      ASSERT_TRUE(log.GetLines().empty());
    }
    ASSERT_GE(CountRequests(c.work, KINDS), 1u);
    Sweep(c.name, c.fromFile, c.work);
  }
  delete color;
}

// A picture cut into 4 x 3 sprite cells, each request refused in turn: all
// twelve cells as a cut never refused gives them, and no line; or none,
// false and one line. No exception.
TEST(RefusedMemory, SpriteCellsAllOrNone)
{
  std::unique_ptr<MOPRA::IMAGE> image(MOPRA::IMAGE::CreateFromColor(1, 1, 1, 1, 64, 48));
  ASSERT_NE(image, nullptr);
  auto cut = [&] { return image->CutSprites(4, 3, 2, 2, 1, 1); };
  ASSERT_TRUE(cut());
  ASSERT_EQ(image->matrices.size, 12u);
  const std::vector<GRPMATRIX> whole(image->matrices.data, image->matrices.data + 12);
  const uint64_t requests = CountRequests(cut, KINDS);
  ASSERT_GE(requests, 1u);
  for (uint64_t n = 1; n <= requests; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
    image->CutSprites(2, 1, 0, 0, 0, 0);
    LOGCAPTURE log;
    bool made = false;
    EXPECT_NO_THROW(made = Refused(n, cut, KINDS));
    if (made)
    {
      ASSERT_EQ(image->matrices.size, 12u);
      for (size_t i = 0; i < whole.size(); i++)
        for (int k = 0; k < 16; k++)
          EXPECT_EQ(image->matrices.data[i].m[k], whole[i].m[k]) << i;
      EXPECT_TRUE(log.GetLines().empty());
    }
    else
    {
      EXPECT_EQ(image->matrices.size, 0u);
      EXPECT_EQ(log.GetLines().size(), 1u);
    }
  }
}
