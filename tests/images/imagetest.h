#ifndef MOPRA_TESTS_IMAGES_IMAGETEST_H
#define MOPRA_TESTS_IMAGES_IMAGETEST_H

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/grpstring.h"
#include "images/grpimage.h"

// Helpers shared by the image tests. Fixtures under data/ are made by
// tools/images/make_fixtures.py; Pattern() must match its pattern().
namespace IMAGETEST
{
typedef std::array<int, 4> RGBA;

inline RGBA Pattern(int x, int y)
{
  return {(x * 40 + 10) & 255, (y * 50 + 20) & 255, ((x + y) * 20 + 5) & 255, 255};
}

inline int Grey(int x, int y)
{
  return (x * 30 + y * 7 + 3) & 255;
}

inline std::string DataPath(const std::string& name)
{
  return std::string(MOPRA_TEST_DATA) + "/" + name;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline GRPSTRING Wide(const std::string& path)
{
  GRPSTRING text;
  text.ConvertFromUTF8(path);
  return text;
}

// An empty folder of the running test under the build tree.
inline std::filesystem::path OutFolder()
{
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path folder = std::filesystem::path(MOPRA_TEST_OUT) / "images" /
                                 (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// The pixel at (x, y) counted from the picture's top-left corner, in a buffer
// stored bottom row first.
inline const uint8_t* PixelFromTop(GRPIMAGE* image, int buffer, int x, int y)
{
  const uint8_t* frame = image->GetFrame(buffer);
  int row = image->GetHeight() - 1 - y;
  return frame + ((size_t)row * image->GetWidth() + x) * image->GetBytesPerPixel();
}
} // namespace IMAGETEST

#endif
