// The TIFF decoder against libtiff on every fixture: the decompressed strips
// and tiles byte for byte, and the pixels of libtiff's RGBA interface.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "images/tiffdecode.h"
#include "images/tiffrgba.h"
#include "imagetest.h"

using namespace IMAGETEST;

namespace
{
// libtiff's messages would flood the test log; the refusals are counted.
struct QUIETLIBTIFF
{
  TIFFErrorHandler error = TIFFSetErrorHandler(nullptr);
  TIFFErrorHandler warning = TIFFSetWarningHandler(nullptr);
  ~QUIETLIBTIFF()
  {
    TIFFSetErrorHandler(error);
    TIFFSetWarningHandler(warning);
  }
};

// Good fixtures, and the pictures the classic reader refuses but the decoder
// gives as raw inks.
std::vector<std::string> Fixtures()
{
  std::vector<std::string> names = {"broken/tif_cmyk.tif", "broken/tif_cmyk_extra.tif",
                                    "broken/tif_cmyk_planar.tif"};
  for (const auto& entry : std::filesystem::directory_iterator(DataPath("good")))
    if (entry.path().extension() == ".tif")
      names.push_back("good/" + entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct OURS
{
  std::vector<uint8_t> bytes;
  TIFFSOURCE source;
  TIFFHEADER state;
  int status = 0;

  explicit OURS(const std::string& path) : bytes(ReadBytes(path))
  {
    status = TIFFReadHeader(bytes.data(), bytes.size(), &source, &state);
  }
};

// The pieces libtiff cannot read, by file: what the decoder keeps there.
const std::map<std::string, const char*> LIBTIFF_REFUSES = {
    // zlib reports the checksum; the decoder keeps the bytes made (the
    // fixture table checks them).
    {"good/tif_deflate_bad_adler.tif", "wrong Adler-32"},
    // The stream ends after three of the five rows; the decoder keeps them.
    {"good/tif_deflate_short.tif", "not enough data"},
};
} // namespace

TEST(TIFFLIBTIFF, DecompressedPiecesEqualLibtiffBytes)
{
  QUIETLIBTIFF quiet;
  std::set<std::string> refused;
  for (const std::string& name : Fixtures())
  {
    OURS ours(DataPath(name));
    ASSERT_EQ(ours.status, 0) << name;
    TIFF* tif = TIFFOpen(DataPath(name).c_str(), "r");
    ASSERT_NE(tif, nullptr) << name;
    bool tiled = TIFFIsTiled(tif);
    uint32_t pieces = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    tmsize_t size = tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
    std::vector<uint8_t> want((size_t)size);
    uint16_t bits = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    for (uint32_t i = 0; i < pieces; i++)
    {
      tmsize_t got = tiled ? TIFFReadEncodedTile(tif, i, want.data(), size)
                           : TIFFReadEncodedStrip(tif, i, want.data(), size);
      size_t length = 0;
      int status = 0;
      uint8_t* mine = TIFFReadPiece(ours.state, ours.source, i, &length, &status);
      ASSERT_NE(mine, nullptr) << name << " piece " << i << ": " << TIFFStatusText(status);
      // libtiff hands wide samples over in the machine's byte order.
      if (TIFFIsByteSwapped(tif) && bits == 16)
        TIFFSwabArrayOfShort((uint16_t*)mine, (tmsize_t)(length / 2));
      if (TIFFIsByteSwapped(tif) && bits == 32)
        TIFFSwabArrayOfLong((uint32_t*)mine, (tmsize_t)(length / 4));
      if (got < 0)
        refused.insert(name);
      else
      {
        ASSERT_EQ(length, (size_t)got) << name << " piece " << i;
        EXPECT_EQ(memcmp(mine, want.data(), length), 0) << name << " piece " << i;
      }
      free(mine);
    }
    TIFFClose(tif);
  }
  std::set<std::string> expected;
  for (const auto& each : LIBTIFF_REFUSES)
    expected.insert(each.first);
  EXPECT_EQ(refused, expected);
}

// Every strip of the file as libtiff decodes it, one after the other.
std::vector<uint8_t> LibtiffStrips(const std::string& name)
{
  std::vector<uint8_t> all;
  TIFF* tif = TIFFOpen(DataPath(name).c_str(), "r");
  if (!tif)
    return all;
  std::vector<uint8_t> strip((size_t)TIFFStripSize(tif));
  for (uint32_t i = 0; i < TIFFNumberOfStrips(tif); i++)
  {
    tmsize_t got = TIFFReadEncodedStrip(tif, i, strip.data(), (tmsize_t)strip.size());
    if (got > 0)
      all.insert(all.end(), strip.begin(), strip.begin() + got);
  }
  TIFFClose(tif);
  return all;
}

// libtiff gives CMYK as the stored inks; so does the decoder (formats 2, 3),
// pixel by pixel also from planes.
TEST(TIFFLIBTIFF, CMYKPixelsAreTheStoredInks)
{
  QUIETLIBTIFF quiet;
  for (auto [name, planar] : {std::pair<const char*, bool>{"broken/tif_cmyk.tif", false},
                              {"broken/tif_cmyk_extra.tif", false},
                              {"broken/tif_cmyk_planar.tif", true}})
  {
    std::vector<uint8_t> bytes = ReadBytes(DataPath(name));
    int w = 0, h = 0, format = 0, status = 0;
    uint8_t* pixels = TIFFLoadFile(bytes.data(), bytes.size(), &w, &h, &format, &status);
    ASSERT_NE(pixels, nullptr) << name;
    std::vector<uint8_t> want = LibtiffStrips(name);
    int channels = TIFFFormatBytes(format);
    size_t count = (size_t)w * h;
    ASSERT_EQ(want.size(), count * channels) << name;
    if (planar)
    {
      std::vector<uint8_t> chunky(want.size());
      for (size_t i = 0; i < count; i++)
        for (int c = 0; c < channels; c++)
          chunky[i * channels + c] = want[c * count + i];
      want = chunky;
    }
    EXPECT_EQ(memcmp(pixels, want.data(), want.size()), 0) << name;
    free(pixels);
  }
}

// Unassociated alpha (ExtraSamples 2, as libtiff writes RGBA): colour and
// alpha are the stored samples, where libtiff's RGBA interface would
// premultiply.
TEST(TIFFLIBTIFF, UnassociatedAlphaKeepsTheStoredSamples)
{
  QUIETLIBTIFF quiet;
  for (const char* name : {"good/tif_extra2.tif", "good/tif_rgba_libtiff.tif",
                           "repro/tiff-unassociated-alpha.tif"})
  {
    std::vector<uint8_t> bytes = ReadBytes(DataPath(name));
    int w = 0, h = 0;
    const char* failure = nullptr;
    uint8_t* mine = TIFFLoadRGBA(bytes.data(), bytes.size(), &w, &h, &failure);
    ASSERT_NE(mine, nullptr) << name << ": " << failure;
    std::vector<uint8_t> samples = LibtiffStrips(name);
    ASSERT_EQ(samples.size(), (size_t)w * h * 4) << name;
    EXPECT_EQ(memcmp(mine, samples.data(), samples.size()), 0) << name;
    free(mine);
  }
  // The reduced file: alphas 0 and 128, as libtiff reads them.
  std::vector<uint8_t> samples = LibtiffStrips("repro/tiff-unassociated-alpha.tif");
  ASSERT_EQ(samples.size(), 8u);
  EXPECT_EQ(samples[3], 0);
  EXPECT_EQ(samples[7], 128);
}

// Float samples as libtiff reads them (one SampleFormat value stands for
// every sample): without SMaxSampleValue the range is 0..1, scaled to
// 0..255, truncated and clamped.
TEST(TIFFLIBTIFF, FloatSamplesAreTheUnitRangeLibtiffReads)
{
  QUIETLIBTIFF quiet;
  for (const char* name : {"good/tif_float_libtiff.tif", "repro/tiff-sampleformat-once.tif"})
  {
    std::vector<uint8_t> bytes = ReadBytes(DataPath(name));
    int w = 0, h = 0, format = 0, status = 0;
    uint8_t* mine = TIFFLoadFile(bytes.data(), bytes.size(), &w, &h, &format, &status);
    ASSERT_NE(mine, nullptr) << name << ": " << TIFFStatusText(status);
    std::vector<uint8_t> raw = LibtiffStrips(name);
    std::vector<float> floats(raw.size() / 4);
    memcpy(floats.data(), raw.data(), floats.size() * 4);
    size_t pixels = (size_t)w * h;
    ASSERT_EQ(floats.size() % pixels, 0u) << name;
    size_t samples = floats.size() / pixels;
    int channels = TIFFFormatBytes(format);
    int wrong = 0;
    for (size_t i = 0; i < pixels; i++)
      for (size_t c = 0; c < samples; c++)
      {
        float v = floats[i * samples + c] * 255.0f;
        int want = v <= 0 ? 0 : v >= 255 ? 255 : (int)v;
        wrong += mine[i * channels + c] != want;
      }
    EXPECT_EQ(wrong, 0) << name;
    free(mine);
  }
}

// Reduced files that cannot be read: refused with their reason. The square
// declares 8192 x 8192 RGBA in one Deflate strip of 2,055 bytes, which no
// stream of that size can fill; it is refused before anything is allocated.
TEST(TIFFLIBTIFF, ReducedFilesThatCannotBeReadAreRefused)
{
  QUIETLIBTIFF quiet;
  for (auto [name, want] : {std::pair<const char*, int>{"repro/tiff-ascii-stripoffsets.tif", TIFFSTATUS_TAGTYPE},
                            {"repro/tiff-8192-square-deflate.tif", TIFFSTATUS_SHORT}})
  {
    std::vector<uint8_t> bytes = ReadBytes(DataPath(name));
    int w = 0, h = 0, format = 0, status = 0;
    EXPECT_EQ(TIFFLoadFile(bytes.data(), bytes.size(), &w, &h, &format, &status), nullptr) << name;
    EXPECT_EQ(status, want) << name << ": " << TIFFStatusText(status);
    EXPECT_EQ(format, TIFFFORMAT_NONE) << name;
  }
}

// TIFFReadRGBAImageOriented, top row first, against the RGBA the entity
// image takes. Differences: 16-bit samples are rounded by libtiff (1);
// YCbCr follows the decoder's fixed centre of 127 where libtiff uses the
// default ReferenceBlackWhite (128). Pictures libtiff's RGBA interface does
// not give as the decoder does are left to the strip comparison above.
TEST(TIFFLIBTIFF, PixelsEqualLibtiffRGBA)
{
  QUIETLIBTIFF quiet;
  const std::map<std::string, int> tolerance = {
      {"good/tif_grey16_be.tif", 1}, {"good/tif_grey16_le.tif", 1},
      {"good/tif_grey16_predictor.tif", 1}, {"good/tif_rgb16_be.tif", 1},
      {"good/tif_rgb16_le.tif", 1}, {"good/tif_ycbcr11.tif", 3}, {"good/tif_ycbcr22.tif", 3}};
  const std::set<std::string> skipped = {
      // Unassociated alpha: libtiff premultiplies; the decoder keeps the
      // samples (compared as samples above).
      "good/tif_extra2.tif", "good/tif_greyalpha.tif", "good/tif_rgba_libtiff.tif",
      // Floating point samples: libtiff's RGBA interface refuses them.
      "good/tif_float.tif", "good/tif_float_bounds.tif", "good/tif_float_libtiff.tif",
      // libtiff refuses the strip (wrong Adler-32, too little data).
      "good/tif_deflate_bad_adler.tif", "good/tif_deflate_short.tif",
      // CMYK: compared as inks above.
      "broken/tif_cmyk.tif", "broken/tif_cmyk_extra.tif", "broken/tif_cmyk_planar.tif"};
  int compared = 0;
  for (const std::string& name : Fixtures())
  {
    if (skipped.count(name))
      continue;
    std::vector<uint8_t> bytes = ReadBytes(DataPath(name));
    int w = 0, h = 0;
    const char* failure = nullptr;
    uint8_t* mine = TIFFLoadRGBA(bytes.data(), bytes.size(), &w, &h, &failure);
    ASSERT_NE(mine, nullptr) << name << ": " << failure;
    TIFF* tif = TIFFOpen(DataPath(name).c_str(), "r");
    ASSERT_NE(tif, nullptr) << name;
    std::vector<uint32_t> raster((size_t)w * h);
    ASSERT_EQ(TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0), 1)
        << name;
    TIFFClose(tif);
    auto limit = tolerance.find(name);
    int allowed = limit == tolerance.end() ? 0 : limit->second;
    int worst = 0;
    for (size_t i = 0; i < raster.size(); i++)
    {
      int want[4] = {(int)TIFFGetR(raster[i]), (int)TIFFGetG(raster[i]), (int)TIFFGetB(raster[i]),
                     (int)TIFFGetA(raster[i])};
      for (int k = 0; k < 4; k++)
        worst = std::max(worst, std::abs(mine[i * 4 + k] - want[k]));
    }
    EXPECT_LE(worst, allowed) << name;
    free(mine);
    compared++;
  }
  EXPECT_GE(compared, 40);
}
