/*
 * Tests MOPRA::IMAGE and its format classes by comparing stored frames with references made
 * another way: PNG files decoded by GRPIMAGESTB, or values written out in the test. Those
 * references are top row first and the frames bottom row first, so comparisons turn the rows over.
 * IMAGE::Create hands back an object even when loading failed, and success is read from its
 * frames. The test deletes images it gets from Create, while images made through the cache are
 * left to it. The fixture deletes the cache and the other singletons after each test.
 */
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "images/base64.h"
#include "images/grpimagemanager.h"
#include "images/grpimagestb.h"
#include "images/mopraimage.h"
#include "images/mopraimagecache.h"
#include "images/mopraimagedds.h"
#include "images/mopraimagegif.h"
#include "images/mopraimagehdr.h"
#include "images/mopraimagepng.h"
#include "images/mopraimagetif.h"
#include "imagetest.h"
#include "platform/moprafactory.h"
#include "tests/support/logcapture.h"
#include "tests/support/testfolder.h"

using namespace IMAGETEST;

namespace
{
struct ENTITYIMAGES : testing::Test
{
  // Tests do not delete images made by CreateFromBase64Lines or LoadAndAdd, because the cache
  // holds them until it is deleted here.
  ~ENTITYIMAGES() override
  {
    MOPRA::IMAGECACHE::DelInstance();
    GRPIMAGEMANAGER::DelInstance();
    MOPRA::FACTORY::DelInstance();
  }
};

// A picture decoded independently, top row first, RGBA.
std::vector<uint8_t> Reference(const std::string& path, int& width, int& height)
{
  std::vector<uint8_t> bytes = ReadBytes(path);
  GRPIMAGESTB::PICTURE picture;
  // The callback always answers 4, so a reference has alpha even when its file has none; false
  // keeps the top row first.
  const char* failure =
      GRPIMAGESTB::Load(bytes.data(), bytes.size(), [](int) { return 4; }, false, picture);
  EXPECT_EQ(failure, nullptr) << path;
  width = picture.width;
  height = picture.height;
  std::vector<uint8_t> pixels(picture.pixels,
                              picture.pixels + (size_t)picture.width * picture.height * 4);
  GRPIMAGESTB::Free(picture.pixels);
  return pixels;
}

// Compares frame index of a 4-channel image (bottom row first) with a
// top-row-first reference file.
void ExpectFrameEquals(const MOPRA::IMAGE& image, int index, const std::string& reference)
{
  int w = 0, h = 0;
  std::vector<uint8_t> want = Reference(reference, w, h);
  // These checks stop the helper before it compares rows of different lengths, which could read
  // past a buffer. The frame index is not checked, so callers test the frame count first.
  ASSERT_EQ(image.width, w) << reference;
  ASSERT_EQ(image.height, h) << reference;
  ASSERT_EQ(image.channels, 4) << reference;
  const uint8_t* frame = (const uint8_t*)image.frames.data[index];
  size_t row = (size_t)w * 4;
  // Compared row by row, so a failure names the row: with h = 4, reference row 0 is held against
  // stored row 3.
  for (int y = 0; y < h; y++)
    EXPECT_EQ(0, std::memcmp(frame + (h - 1 - y) * row, want.data() + y * row, row))
        << reference << " row " << y;
}

// The running test's own current folder; names below it are relative, so
// that the first "." of a name is the one of its file.
struct FOLDER
{
  // A member is constructed before the constructor body runs, so pictures is created inside the
  // test's own folder.
  TESTFOLDER current;
  operator std::filesystem::path() const { return "pictures"; }
  FOLDER() { std::filesystem::create_directories("pictures"); }
};

void Copy(const std::string& data, const std::filesystem::path& to)
{
  // Overwriting matters where a loop reuses one name, as the TIFF tests do with expect.png and
  // picture.tif.
  std::filesystem::copy_file(DataPath(data), to, std::filesystem::copy_options::overwrite_existing);
}
} // namespace

TEST_F(ENTITYIMAGES, CreatePicksTheClassByTheTextFromTheFirstDot)
{
  FOLDER here;
  std::filesystem::path folder = here;
  enum KIND
  {
    NONE,
    BASE,
    PNG,
    GIF,
    HDR,
    DDS,
    TIF
  };
  // The text from the first dot must match exactly: a.b.png yields .b.png and a.PNG differs in
  // case, so both get the base class, which still decodes the PNG bytes. b.tif holds PNG bytes but
  // gets the TIFF class and ends without frames.
  struct
  {
    const char* name;
    const char* data;
    KIND kind;
    bool frames;
  } cases[] = {
      {"a.png", "good/rgb.png", PNG, true},   {"a.b.png", "good/rgb.png", BASE, true},
      {"a.PNG", "good/rgb.png", BASE, true},  {"a.gif", "good/anim.gif", GIF, true},
      {"a.hdr", "good/rle.hdr", HDR, true},   {"a.dds", "good/cube.dds", DDS, false},
      {"a.tiff", "repro/tiff-named-tiff.tiff", TIF, true}, {"b.tif", "good/rgb.png", TIF, false},
      {"c.tif", "good/tif_strips_le.tif", TIF, true},
      {"missing.png", nullptr, PNG, false},
  };
  for (const auto& c : cases)
  {
    std::filesystem::path path = folder / c.name;
    if (c.data)
      Copy(c.data, path);
    LOGCAPTURE log;
    // Even the missing file gives an object, with file set and no frames. Null is what a name
    // without a dot gets, as the checks after the loop show.
    MOPRA::IMAGE* image = MOPRA::IMAGE::Create(path.string());
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_EQ(image->file, path.string());
    EXPECT_EQ(image->name, "");
    KIND kind = dynamic_cast<MOPRA::IMAGEPNG*>(image)   ? PNG
                : dynamic_cast<MOPRA::IMAGEGIF*>(image) ? GIF
                : dynamic_cast<MOPRA::IMAGEHDR*>(image) ? HDR
                : dynamic_cast<MOPRA::IMAGEDDS*>(image) ? DDS
                : dynamic_cast<MOPRA::IMAGETIF*>(image) ? TIF
                                                        : BASE;
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_EQ(image->frames.size > 0, c.frames) << c.name;
    EXPECT_EQ(image->framecount, (int32_t)image->frames.size) << c.name;
    // A failed load says so once, naming the file.
    EXPECT_EQ(log.GetLines().size(), c.frames ? 0u : 1u) << c.name;
    if (!c.frames && !log.GetLines().empty())
    {
      EXPECT_NE(log.GetLines()[0].message.find(c.name), std::string::npos);
    }
    delete image;
  }
  EXPECT_EQ(MOPRA::IMAGE::Create("nodot"), nullptr);
  EXPECT_EQ(MOPRA::IMAGE::Create(""), nullptr);
  // The first dot of the file name decides: a folder with a dot does not.
  std::filesystem::create_directories(folder / "d.x");
  Copy("good/rgb.png", folder / "d.x" / "p.png");
  MOPRA::IMAGE* dotted = MOPRA::IMAGE::Create((folder / "d.x" / "p.png").string());
  EXPECT_NE(dynamic_cast<MOPRA::IMAGEPNG*>(dotted), nullptr);
  delete dotted;
}

TEST_F(ENTITYIMAGES, EveryImageIsStoredBottomRowFirstWhateverDecodedBefore)
{
  FOLDER here;
  std::filesystem::path folder = here;
  Copy("good/rgb.png", folder / "p.png");
  Copy("good/rgb.png", folder / "q.b.png");
  Copy("good/anim.gif", folder / "g.gif");
  Copy("good/rle.hdr", folder / "h.hdr");
  // Besides file names the steps include classic, a decode through GRPIMAGEMANAGER, and thread,
  // which sets the flip switch in another thread. Neither may change the row order of the loads
  // after it.
  std::vector<std::string> orders[] = {
      {"h.hdr", "p.png", "q.b.png", "g.gif"},
      {"classic", "p.png", "h.hdr", "q.b.png"},
      {"thread", "q.b.png", "classic", "p.png"},
  };
  for (const auto& order : orders)
    for (const std::string& step : order)
    {
      if (step == "classic")
      {
        delete GRPIMAGEMANAGER::GetInstance()->CreateImage(Wide(DataPath("good/rgb.png")).Get());
        continue;
      }
      if (step == "thread")
      {
        std::thread([] { GRPIMAGESTB::SetFlipVerticallyOnLoad(false); }).join();
        continue;
      }
      MOPRA::IMAGE* image = MOPRA::IMAGE::Create((folder / step).string());
      ASSERT_FALSE(image->frames.size == 0) << step;
      if (step == "h.hdr")
      {
        // Row 0 is the file's bottom row: green (y + 1) / 8 with y = height - 1.
        EXPECT_FLOAT_EQ(((const float*)image->frames.data[0])[1], image->height / 8.0f);
      }
      else if (step == "g.gif")
        ExpectFrameEquals(*image, 0, DataPath("gifref/anim_frame0.png"));
      else
      {
        // p.png goes to the PNG class and q.b.png to the base class, so both paths are compared.
        // The reference has four channels and the image may have fewer, hence the different
        // strides. The reference's last row, h - 1, must be the image's first.
        int w = 0, h = 0;
        std::vector<uint8_t> want = Reference(DataPath("good/rgb.png"), w, h);
        const uint8_t* bottom = (const uint8_t*)image->frames.data[0];
        for (int x = 0; x < w; x++)
          for (int k = 0; k < image->channels; k++)
            EXPECT_EQ(bottom[x * image->channels + k], want[((h - 1) * w + x) * 4 + k]) << step;
      }
      delete image;
    }
}

TEST_F(ENTITYIMAGES, AnimatedPNGFramesEqualTheApngdisFrames)
{
  struct
  {
    const char* file;
    // Number of the first reference file: with first = 1, frame 0 is compared with the file ending
    // in _frame1.png.
    int first;
    int frames;
    bool loop;
  } cases[] = {{"three", 1, 4, false}, {"palette", 1, 2, true}, {"firstframe", 1, 2, true}};
  for (const auto& c : cases)
  {
    MOPRA::IMAGE* image = MOPRA::IMAGE::Create(DataPath(std::string("apng/") + c.file + ".png"));
    ASSERT_EQ(image->framecount, c.frames) << c.file;
    EXPECT_EQ(image->matrices.size, (uint32_t)c.frames);
    for (int i = 0; i < c.frames; i++)
      ExpectFrameEquals(*image, i,
                        DataPath(std::string("apng/") + c.file + "_frame" +
                                 std::to_string(i + c.first) + ".png"));
    delete image;
  }
}

TEST_F(ENTITYIMAGES, GIFFramesEqualFramesSplitByPIL)
{
  for (auto [file, count] : {std::pair<const char*, int>{"anim", 3}, {"restore", 6}})
  {
    MOPRA::IMAGEGIF* image = dynamic_cast<MOPRA::IMAGEGIF*>(
        MOPRA::IMAGE::Create(DataPath(std::string("good/") + file + ".gif")));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->framecount, count) << file;
    EXPECT_EQ(image->delays.size(), (size_t)count);
    for (int i = 0; i < count; i++)
    {
      EXPECT_NE(image->frames.data[i], nullptr);
      ExpectFrameEquals(*image, i,
                        DataPath(std::string("gifref/") + file + "_frame" + std::to_string(i) +
                                 ".png"));
    }
    // Frames are separate buffers: one can be freed alone.
    MOPRA::IMAGE other;
    EXPECT_TRUE(other.AddFrames(*image));
    delete image;
    EXPECT_EQ(other.framecount, count);
  }
}

TEST_F(ENTITYIMAGES, HDRFloatsEqualTheValuesWritten)
{
  // 3 x 2 flat RGBE pixels with exponent 129: value = mantissa / 128.
  const uint8_t rgbe[2][3][4] = {{{64, 128, 32, 129}, {0, 16, 96, 129}, {128, 128, 128, 129}},
                                 {{32, 0, 64, 129}, {96, 64, 0, 129}, {16, 32, 48, 129}}};
  FOLDER here;
  std::filesystem::path path = std::filesystem::path(here) / "written.hdr";
  {
    // The inner block closes the stream, so the bytes are written out before Create reads the
    // file.
    std::ofstream out(path, std::ios::binary);
    // -Y 2 +X 3 means two rows from the top, three pixels each. A width below 8 is read as plain
    // pixels without run lengths, so the array can be written as it stands.
    out << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 3\n";
    out.write((const char*)rgbe, sizeof(rgbe));
  }
  MOPRA::IMAGE* image = MOPRA::IMAGE::Create(path.string());
  ASSERT_EQ(image->framecount, 1);
  EXPECT_TRUE(image->isfloat);
  EXPECT_EQ(image->channels, 3);
  EXPECT_EQ(image->bitsperpixel, 48);
  const float* pixels = (const float*)image->frames.data[0];
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++)
      for (int k = 0; k < 3; k++)
      {
        // File row 0 is stored second. Its first pixel {64, 128, 32} lands at float index (1 * 3 +
        // 0) * 3 = 9 as 0.5, 1.0, 0.25.
        float want = rgbe[y][x][k] ? rgbe[y][x][k] / 128.0f : 0.0f;
        EXPECT_FLOAT_EQ(pixels[((1 - y) * 3 + x) * 3 + k], want) << x << "," << y;
      }
  delete image;
}

TEST_F(ENTITYIMAGES, ColorImageHoldsTruncatedBytes)
{
  MOPRA::IMAGE* image = MOPRA::IMAGE::CreateFromColor(1.0f, 0.5f, 0.0f, 1.0f, 2, 2);
  ASSERT_EQ(image->framecount, 1);
  EXPECT_EQ(image->bitsperpixel, 32);
  EXPECT_EQ(image->matrices.size, 0u);
  // 0.5 * 255 is 127.5, cut to 127, where rounding up would give 128.
  const uint8_t want[] = {255, 127, 0, 255, 255, 127, 0, 255, 255, 127, 0, 255, 255, 127, 0, 255};
  EXPECT_EQ(0, std::memcmp(image->frames.data[0], want, sizeof(want)));
  delete image;
  image = MOPRA::IMAGE::CreateFromColor(1.0f, 0.0f, 0.0f, 1.0f, 0, 512);
  EXPECT_EQ(image->frames.size, 0u);
  delete image;
}

TEST_F(ENTITYIMAGES, SpriteCellsMapTheUnitSquareOntoEachCell)
{
  MOPRA::IMAGE* image = MOPRA::IMAGE::CreateFromColor(1, 1, 1, 1, 256, 128);
  image->CutSprites(4, 2, 0, 0, 0, 0);
  ASSERT_EQ(image->matrices.size, 8u);
  EXPECT_EQ(image->framecount, 1);
  // m[0] and m[5] scale the unit square to a cell, m[12] and m[13] move it. The first cell is in
  // the top row, and v = 0 is the picture's bottom edge, so the cell starts at v = 0.5.
  const GRPMATRIX& first = image->matrices.data[0];
  EXPECT_FLOAT_EQ(first.m[0], 0.25f);
  EXPECT_FLOAT_EQ(first.m[5], 0.5f);
  EXPECT_FLOAT_EQ(first.m[12], 0.0f);
  EXPECT_FLOAT_EQ(first.m[13], 0.5f);
  // v runs up as on meshes: (u, v) = (0, 0) lands on each cell's
  // bottom-left corner, (1, 1) on its top-right one (rows bottom-up).
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 4; c++)
    {
      // Cells are numbered row by row from the top left. Cell r = 1, c = 2 is matrix 6 and covers
      // (0.5, 0) to (0.75, 0.5).
      const GRPMATRIX& m = image->matrices.data[r * 4 + c];
      GRPVECTOR a = m.Transform(0, 0, 0, 1);
      GRPVECTOR b = m.Transform(1, 1, 0, 1);
      EXPECT_FLOAT_EQ(a.x, c * 0.25f);
      EXPECT_FLOAT_EQ(a.y, 0.5f - r * 0.5f);
      EXPECT_FLOAT_EQ(b.x, (c + 1) * 0.25f);
      EXPECT_FLOAT_EQ(b.y, 1.0f - r * 0.5f);
    }
  // Margins and spacings; counts below 1 count as 1.
  image->CutSprites(2, 0, 16, 8, 8, 4);
  // The new cut replaces the eight matrices. The margins (16, 8) are taken off once, the spacings
  // (8, 4) once per cell: 256 - 16 - 2 * 8 = 224 is left for two columns, and the second one
  // starts at 16 + 112 + 8 = 136.
  ASSERT_EQ(image->matrices.size, 2u);
  // cell width (256 - 16 - 16) / 2 = 112; second column at 16 + 120.
  EXPECT_FLOAT_EQ(image->matrices.data[1].m[12], 136.0f / 256.0f);
  EXPECT_FLOAT_EQ(image->matrices.data[1].m[0], 112.0f / 256.0f);
  // cell height 128 - 4 - 8 = 116, its bottom at 8 + 116 from the top.
  EXPECT_FLOAT_EQ(image->matrices.data[1].m[13], 1.0f - 124.0f / 128.0f);
  EXPECT_FLOAT_EQ(image->matrices.data[1].m[5], 116.0f / 128.0f);
  delete image;
  MOPRA::IMAGE empty;
  empty.CutSprites(13, 4, 0, 0, 0, 0);
  EXPECT_EQ(empty.matrices.size, 0u);
}

TEST_F(ENTITYIMAGES, FramesOfAnotherSizeAreSkipped)
{
  FOLDER here;
  std::filesystem::path folder = here;
  Copy("good/rgb.png", folder / "a.png");
  Copy("good/anim.gif", folder / "b.gif");
  Copy("good/rgb.png", folder / "c.png");
  LOGCAPTURE log;
  // The first file sets the size. The GIF differs and is skipped, the missing file adds nothing,
  // and c.png becomes frame 1, with the same pixels as a.png.
  MOPRA::IMAGE* image = MOPRA::IMAGE::CreateFromFiles(
      {(folder / "a.png").string(), (folder / "b.gif").string(), (folder / "c.png").string(),
       (folder / "none.png").string()});
  MOPRA::IMAGE* single = MOPRA::IMAGE::Create((folder / "a.png").string());
  EXPECT_EQ(image->framecount, 2);
  EXPECT_EQ(image->width, single->width);
  EXPECT_EQ(0, std::memcmp(image->frames.data[1], single->frames.data[0], single->GetFrameBytes()));
  EXPECT_TRUE(log.Has("", "MOPRA::IMAGE::AddFrames") || log.GetLines().size() >= 2);
  delete single;
  delete image;
}

TEST_F(ENTITYIMAGES, Base64ImagesAreCachedWhetherOrNotTheyDecode)
{
  std::vector<uint8_t> bytes = ReadBytes(DataPath("good/rgb.png"));
  std::string text = Base64Encode(bytes.data(), bytes.size());
  // 40 is a multiple of four, so the first line is complete base64 for 30 bytes and both lines can
  // be decoded by themselves.
  std::vector<std::string> lines = {text.substr(0, 40), text.substr(40)};
  MOPRA::IMAGE* image = MOPRA::IMAGE::CreateFromBase64Lines(lines, "embedded");
  EXPECT_EQ(image->framecount, 1);
  EXPECT_EQ(image->name, "embedded");
  EXPECT_EQ(MOPRA::IMAGECACHE::GetInstance()->Find("embedded"), image);
  LOGCAPTURE log;
  MOPRA::IMAGE* broken = MOPRA::IMAGE::CreateFromBase64Lines({"bm90IGEgcGljdHVyZQ=="}, "broken");
  // A failed picture is returned and cached as well, so a hit in Find does not mean there are
  // pixels; frames has to be looked at.
  EXPECT_EQ(broken->frames.size, 0u);
  EXPECT_EQ(MOPRA::IMAGECACHE::GetInstance()->Find("broken"), broken);
  EXPECT_EQ(log.GetLines().size(), 1u);
  EXPECT_FALSE(broken->LoadFromMemory(nullptr, 0));
}

// TIFF pictures, from ".tif" files and from memory, against the PNG each
// fixture's decoder reference was written as: RGBA, bottom row first.
TEST_F(ENTITYIMAGES, TIFFPicturesEqualTheirReferences)
{
  FOLDER folder;
  for (const char* name : {"tif_strips_le.tif", "tif_greyalpha.tif", "tif_palette8.tif", "tif_tiles.tif",
                           "tif_ycbcr22.tif", "tif_fax_group4.tif"})
  {
    std::string data = std::string("good/") + name;
    Copy(data, std::filesystem::path(folder) / name);
    Copy(data + ".expect.png", std::filesystem::path(folder) / "expect.png");
    MOPRA::IMAGE* expect = MOPRA::IMAGE::Create((std::filesystem::path(folder) / "expect.png").string());
    MOPRA::IMAGE* file = MOPRA::IMAGE::Create((std::filesystem::path(folder) / name).string());
    std::vector<uint8_t> bytes = ReadBytes(DataPath(data));
    // Filed in the cache under name, so only expect and file are deleted at the end of the round.
    MOPRA::IMAGE* memory = MOPRA::IMAGE::CreateFromBase64Lines({Base64Encode(bytes.data(), bytes.size())}, name);
    ASSERT_EQ(expect->frames.size, 1u) << name;
    for (MOPRA::IMAGE* image : {file, memory})
    {
      ASSERT_EQ(image->frames.size, 1u) << name;
      ASSERT_EQ(image->width, expect->width) << name;
      ASSERT_EQ(image->height, expect->height) << name;
      EXPECT_EQ(image->channels, 4) << name;
      EXPECT_EQ(image->matrices.size, 1u) << name;
      const uint8_t* got = (const uint8_t*)image->frames.data[0];
      const uint8_t* want = (const uint8_t*)expect->frames.data[0];
      size_t mismatches = 0;
      // The TIFF frames have four channels while the reference keeps its own count, so each side
      // uses its own stride. Only the three colours are compared. Mismatches are counted to give
      // one message per picture instead of one per channel.
      for (int i = 0; i < expect->width * expect->height; i++)
        for (int k = 0; k < 3; k++)
          mismatches += got[i * 4 + k] != want[i * expect->channels + k];
      EXPECT_EQ(mismatches, 0u) << name;
    }
    delete expect;
    delete file;
  }
}

// TIFF bytes through the TIFF class and through the base class's fall-back,
// and ".tif" files: CMYK (4 or 5 samples) is refused as the classic reader
// refuses it, never handed on as RGBA; every refusal is false, no frame and
// one line naming the reason.
TEST_F(ENTITYIMAGES, TIFFLoadsAnswerFalseWithOneLineWhenRefused)
{
  struct
  {
    const char* data;
    bool decodes;
    const char* reason; // part of the log line when refused
  } cases[] = {
      {"good/tif_strips_be.tif", true, nullptr},
      {"good/tif_greyalpha.tif", true, nullptr},
      {"broken/tif_cmyk.tif", false, "CMYK"},
      {"broken/tif_cmyk_extra.tif", false, "CMYK"},
      {"broken/tif_jpeg.tif", false, "compression"},
      {"broken/tif_version0.tif", false, ""},
      {"good/rgb.png", false, ""},
  };
  FOLDER folder;
  for (const auto& c : cases)
  {
    std::vector<uint8_t> bytes = ReadBytes(DataPath(c.data));
    MOPRA::IMAGETIF tif;
    MOPRA::IMAGE base;
    std::filesystem::path path = std::filesystem::path(folder) / "picture.tif";
    Copy(c.data, path);
    MOPRA::IMAGETIF file;
    file.file = path.string();
    struct
    {
      MOPRA::IMAGE* image;
      std::function<bool()> load;
    } ways[] = {{&tif, [&] { return tif.LoadFromMemory(bytes.data(), bytes.size()); }},
                {&file, [&] { return file.LoadFile(); }},
                // The base class reads PNG itself: only TIFF bytes here.
                {&base, [&] { return base.LoadFromMemory(bytes.data(), bytes.size()); }}};
    for (const auto& way : ways)
    {
      if (way.image == &base && std::string(c.data).find(".png") != std::string::npos)
        continue;
      LOGCAPTURE log;
      EXPECT_EQ(way.load(), c.decodes) << c.data;
      EXPECT_EQ(way.image->frames.size, c.decodes ? 1u : 0u) << c.data;
      // A refused load must leave the channel count at 0 as well as the frames empty.
      EXPECT_EQ(way.image->channels, c.decodes ? 4 : 0) << c.data;
      ASSERT_EQ(log.GetLines().size(), c.decodes ? 0u : 1u) << c.data;
      if (!c.decodes)
      {
        EXPECT_NE(log.GetLines()[0].message.find(c.reason), std::string::npos)
            << c.data << ": " << log.GetLines()[0].message;
      }
    }
  }
}

TEST_F(ENTITYIMAGES, TIFFDirectoryIsReadFromTheBytesInTheFilesByteOrder)
{
  for (auto [data, order] : {std::pair<const char*, int>{"good/tif_strips_le.tif", 2},
                             {"good/tif_strips_be.tif", 1}})
  {
    std::vector<uint8_t> bytes = ReadBytes(DataPath(data));
    MOPRA::IMAGETIF tif;
    ASSERT_TRUE(tif.LoadFromMemory(bytes.data(), bytes.size())) << data;
    EXPECT_EQ(tif.byteorder, order) << data;
    // The bytes were the caller's: nothing points into them afterwards.
    EXPECT_EQ(tif.database, nullptr);
    // Loading left database null, so it is pointed at the bytes again for ReadIFDs to read from.
    // bytes is declared before tif and so outlives it.
    tif.database = bytes.data();
    tif.databasesize = bytes.size();
    // Reads n bytes as one number without using the class under test. In the big-endian file i = 0
    // takes the last byte, so the bytes 1, 0 give 0 + (1 << 8) = 256; in the other file 0, 1 give
    // the same.
    auto read = [&](size_t at, int n) {
      uint32_t value = 0;
      for (int i = 0; i < n; i++)
        value |= (uint32_t)bytes[at + (order == 2 ? i : n - 1 - i)] << (8 * i);
      return value;
    };
    // A TIFF header holds the directory's offset at byte 4, and the directory starts with a
    // two-byte entry count.
    uint32_t directory = read(4, 4);
    std::vector<MOPRA::IMAGETIF::IFDENTRY> entries;
    ASSERT_TRUE(tif.ReadIFDs(directory, entries)) << data;
    ASSERT_EQ(entries.size(), read(directory, 2)) << data;
    EXPECT_EQ(entries[0].tag, 256) << data; // ImageWidth
    EXPECT_EQ(entries[0].value, tif.width) << data;
    // At the last byte not even the two-byte count fits, so this must fail rather than read past
    // the end.
    EXPECT_FALSE(tif.ReadIFDs(bytes.size() - 1, entries)) << data;
  }
}

TEST_F(ENTITYIMAGES, LoadAndAddKeepsEachLoad)
{
  MOPRA::IMAGECACHE* cache = MOPRA::IMAGECACHE::GetInstance();
  MOPRA::IMAGE* image = cache->LoadAndAdd(DataPath("good/rgb.png"));
  ASSERT_NE(image, nullptr);
  // The path given to LoadAndAdd is the key. The image stays with the cache and is not deleted
  // here.
  EXPECT_EQ(cache->Find(DataPath("good/rgb.png")), image);
  EXPECT_EQ(cache->LoadAndAdd("nodot"), nullptr);
}

TEST_F(ENTITYIMAGES, YCbCrToRGBTruncatesAndClamps)
{
  // Luma runs from 16 to 235 in video range: 16 gives 0, and 235 gives 254 rather than 255 because
  // the result is truncated. The last two cases push red and blue beyond either end, where they
  // are held at 255 and 0, while green stays in between.
  struct
  {
    int y, cb, cr;
    uint8_t r, g, b;
  } cases[] = {{16, 128, 128, 0, 0, 0}, {235, 128, 128, 254, 254, 254}, {255, 255, 255, 255, 125, 255},
               {0, 0, 0, 0, 135, 0}};
  for (const auto& c : cases)
  {
    // Start values that no case expects, so an output left unwritten is noticed.
    uint8_t r = 1, g = 1, b = 1;
    EXPECT_EQ(MOPRA::IMAGE::YCbCrToRGB(c.y, c.cb, c.cr, r, g, b), 0);
    EXPECT_EQ(r, c.r) << c.y;
    EXPECT_EQ(g, c.g) << c.y;
    EXPECT_EQ(b, c.b) << c.y;
  }
}

TEST_F(ENTITYIMAGES, PNGSaveWritesFrameZero)
{
  FOLDER here;
  std::filesystem::path folder = here;
  MOPRA::IMAGEPNG image;
  image.file = (folder / "saved.png").string();
  // There are no frames yet, so Save has nothing to write and reports false.
  EXPECT_FALSE(image.Save());
  MOPRA::IMAGE* color = MOPRA::IMAGE::CreateFromColor(0, 1, 0, 1, 3, 2);
  image.AddFrames(*color);
  // color is gone before Save runs, so AddFrames must have given image pixels of its own.
  delete color;
  EXPECT_TRUE(image.Save());
  int w = 0, h = 0;
  std::vector<uint8_t> back = Reference(image.file, w, h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(back[1], 255);
}
