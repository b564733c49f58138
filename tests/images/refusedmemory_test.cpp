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
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// Each format's decoder over its seeds (the class the image manager makes
// for the format's extension), decoding from memory.
TEST_F(REFUSEDMEMORY, EveryDecoderGivesTheWholePictureOrOneLine)
{
  for (const char* format : {"bmp", "dds", "gif", "hdr", "jpg", "pic", "png", "psd", "tga", "tif"})
    for (const std::filesystem::path& seed : Seeds(std::string("image_") + format))
    {
      std::vector<uint8_t> bytes = ReadBytes(seed.string());
      GRPSTRING name = Wide("seed." + std::string(format));
      Sweep(seed.filename().string(), false, [&] {
        GRPIMAGE* image = GRPIMAGEMANAGER::CreateImageForName(name.Get());
        PICTURE picture;
        if (image && image->LoadFromData(bytes.data(), bytes.size()))
          picture = Picture(image);
        delete image;
        return picture;
      });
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

// Pictures the entity layer makes and copies: a refused frame is one line
// and leaves no frame made by that call.
TEST_F(REFUSEDMEMORY, EntityFramesMadeAndCopiedAreWholeOrOneLine)
{
  MOPRA::IMAGE* color = MOPRA::IMAGE::CreateFromColor(0, 1, 0, 1, 3, 2);
  ASSERT_EQ(color->frames.size, 1u);
  MOPRA::IMAGE two;
  ASSERT_TRUE(two.AddFrames(*color));
  ASSERT_TRUE(two.AddFrames(*color));
  struct CASE
  {
    const char* name;
    std::function<PICTURE()> work;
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
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.name);
    PICTURE whole = c.work();
    ASSERT_TRUE(whole.loaded);
    uint64_t requests = CountRequests(c.work, KINDS);
    ASSERT_GE(requests, 1u);
    for (uint64_t n = 1; n <= requests; n++)
    {
      LOGCAPTURE log;
      std::optional<PICTURE> refused = RefusedLoad(n, c.work);
      if (!refused)
        continue;
      const PICTURE& picture = *refused;
      if (picture.loaded)
      {
        EXPECT_TRUE(picture == whole) << n;
        EXPECT_TRUE(log.GetLines().empty()) << n;
        continue;
      }
      ASSERT_EQ(log.GetLines().size(), 1u) << n;
      EXPECT_NE(log.GetLines()[0].message.find("out of memory"), std::string::npos) << log.GetLines()[0].message;
    }
  }
  delete color;
}
