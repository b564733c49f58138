// The TIFF decoder's own cases: decompressors on hand-made bytes, sample
// values, and the classic TIFF class's row order. The pixels of whole files
// are compared with the fixture table (fixturetable_test.cpp).
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "images/grpimagemanager.h"
#include "images/grpimagepng.h"
#include "images/tiffccitt.h"
#include "images/tiffconvert.h"
#include "images/tiffdecompress.h"
#include "imagetest.h"
#include "platform/moprafactory.h"

using namespace IMAGETEST;

namespace
{
struct TIFF : testing::Test
{
  ~TIFF() override
  {
    GRPIMAGEMANAGER::DelInstance();
    MOPRA::FACTORY::DelInstance();
  }
};

std::vector<uint8_t> Bytes(uint8_t* buffer, size_t length)
{
  std::vector<uint8_t> bytes;
  if (buffer)
    bytes.assign(buffer, buffer + length);
  free(buffer);
  return bytes;
}

std::vector<uint8_t> Decompress(const std::vector<uint8_t>& in, int compression, size_t limit,
                                int width = 1, int rows = 1)
{
  size_t length = 0;
  uint8_t* out = TIFFDecompress(in.data(), in.size(), compression, &length, width, rows, 0, 1,
                                limit);
  return Bytes(out, length);
}

// Codes of 9 bits, most significant first (TIFF 6.0 LZW order).
std::vector<uint8_t> Codes9(std::initializer_list<int> codes)
{
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (int code : codes)
  {
    bits = (bits << 9) | code;
    count += 9;
    while (count >= 8)
    {
      out.push_back((uint8_t)(bits >> (count - 8)));
      count -= 8;
    }
  }
  if (count)
    out.push_back((uint8_t)(bits << (8 - count)));
  return out;
}

GRPIMAGE* Load(const std::string& name)
{
  return GRPIMAGEMANAGER::GetInstance()->CreateImage(Wide(DataPath(name)).Get());
}
} // namespace

TEST_F(TIFF, PackBitsRunsAndLiterals)
{
  EXPECT_EQ(Decompress({0xFE, 0x41, 0x02, 0x42, 0x43, 0x44, 0x80}, 32773, 64),
            (std::vector<uint8_t>{0x41, 0x41, 0x41, 0x42, 0x43, 0x44}));
  // A literal run past its input fails the strip.
  EXPECT_TRUE(Decompress({0x05, 0x01, 0x02}, 32773, 64).empty());
  // Runs stop at the strip's expected size.
  std::vector<uint8_t> bomb;
  for (int i = 0; i < 1000; i++)
    bomb.insert(bomb.end(), {0x81, 0x07});
  EXPECT_EQ(Decompress(bomb, 32773, 100), std::vector<uint8_t>(100, 0x07));
}

TEST_F(TIFF, LZWClearLiteralEndGivesOneByte)
{
  EXPECT_EQ(Decompress(Codes9({256, 65, 257}), 5, 16), std::vector<uint8_t>{65});
  // The code just being defined (KwKwK), then a repeat of it.
  EXPECT_EQ(Decompress(Codes9({256, 65, 258, 258, 257}), 5, 16),
            (std::vector<uint8_t>{65, 65, 65, 65, 65}));
  // No Clear code first in either bit order, a code past the table, and a
  // stream that ends before EndOfInformation all fail.
  EXPECT_TRUE(Decompress(Codes9({65, 257}), 5, 16).empty());
  EXPECT_TRUE(Decompress(Codes9({256, 65, 300, 257}), 5, 16).empty());
  EXPECT_TRUE(Decompress(Codes9({256, 65, 66}), 5, 16).empty());
}

TEST_F(TIFF, UnknownCompressionsAreRefused)
{
  for (int compression : {0, 6, 7, 9, 34712, 65535})
    EXPECT_TRUE(Decompress({1, 2, 3, 4}, compression, 16).empty()) << compression;
  // Two-dimensional T.4 coding and its uncompressed mode are refused.
  size_t length = 0;
  uint8_t data[] = {0xB2};
  for (uint32_t options : {1u, 2u})
    EXPECT_EQ(TIFFDecompressCCITT(data, 1, 3, &length, 10, 1, options, 1), nullptr);
}

TEST_F(TIFF, ModifiedHuffmanRowKeepsTheFileSamples)
{
  // White run of 4 (1011), black run of 6 (0010): black bits are 1 and white
  // bits 0, the six padding bits 0; in either fill order.
  for (auto [byte, fill] : {std::pair<uint8_t, int>{0xB2, 1}, {0x4D, 2}})
  {
    size_t length = 0;
    uint8_t* out = TIFFDecompressCCITT(&byte, 1, 2, &length, 10, 1, 0, fill);
    EXPECT_EQ(Bytes(out, length), (std::vector<uint8_t>{0x0F, 0xC0})) << fill;
  }
  // A run past the row's end fails the strip.
  uint8_t tooLong[] = {0x4E, 0x00};
  size_t length = 0;
  EXPECT_EQ(TIFFDecompressCCITT(tooLong, 2, 2, &length, 3, 1, 0, 1), nullptr);
}

TEST_F(TIFF, FloatSamplesAreScaledAndClamped)
{
  TIFFHEADER state;
  state.byteorder = 2;
  auto value = [&](float f) {
    uint8_t bytes[4];
    memcpy(bytes, &f, 4);
    return TIFFSampleValue(state, bytes, 4, 3, 0);
  };
  // Without SMaxSampleValue the range is 0..1.
  EXPECT_EQ(value(0.5f), 127);
  EXPECT_EQ(value(256.0f), 255);
  EXPECT_EQ(value(-10.0f), 0);
  EXPECT_EQ(value(1e9f), 255);
  state.minSampleValues = {5};
  state.maxSampleValues = {5};
  EXPECT_EQ(value(7.0f), 0);
  state.maxSampleValues = {10};
  EXPECT_EQ(value(7.0f), 102);
  // Integer samples give their most significant byte in either order.
  uint8_t sample[2] = {0x12, 0x34};
  EXPECT_EQ(TIFFSampleValue(state, sample, 2, 1, 0), 0x34);
  state.byteorder = 1;
  EXPECT_EQ(TIFFSampleValue(state, sample, 2, 1, 0), 0x12);
}

TEST_F(TIFF, ClassicImagesAreRGBABottomRowFirst)
{
  for (const char* name : {"good/tif_strips_le.tif", "good/tif_greyalpha.tif"})
  {
    GRPIMAGE* image = Load(name);
    ASSERT_NE(image, nullptr) << name;
    EXPECT_EQ(image->GetBytesPerPixel(), 4);
    EXPECT_EQ(image->GetBitsPerPixel(), 32);
    const uint8_t* bottom = image->GetFrame(0);
    const uint8_t* top = PixelFromTop(image, 0, 0, 0);
    // Row 0 of the buffer is the picture's last row.
    EXPECT_EQ(bottom, PixelFromTop(image, 0, 0, image->GetHeight() - 1));
    if (std::string(name).find("greyalpha") != std::string::npos)
    {
      EXPECT_EQ(top[0], Grey(0, 0));
      EXPECT_EQ(top[1], Grey(0, 0));
      EXPECT_EQ(bottom[0], Grey(0, image->GetHeight() - 1));
    }
    else
    {
      EXPECT_EQ(top[1], Pattern(0, 0)[1]);
      EXPECT_EQ(bottom[1], Pattern(0, image->GetHeight() - 1)[1]);
    }
    delete image;
  }
}

TEST_F(TIFF, DecodedPicturesAreSavedForViewing)
{
  std::filesystem::path folder = OutFolder();
  for (const char* name : {"tif_tiles", "tif_fax_group4", "tif_ycbcr22", "tif_palette8"})
  {
    GRPIMAGE* image = Load(std::string("good/") + name + ".tif");
    ASSERT_NE(image, nullptr) << name;
    GRPIMAGEPNG png;
    png.SetBuffer(image->ReleaseFrame(0), image->GetWidth(), image->GetHeight(), 4);
    EXPECT_TRUE(png.Save(Wide((folder / (std::string(name) + ".png")).string()).Get()));
    delete image;
  }
}
