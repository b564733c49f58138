/*
 * Gives each test a clean folder named after it, and helpers to write and read raw files and to
 * convert between paths, UTF-8 and GRPSTRING.
 */
#ifndef MOPRA_TESTS_PLATFORM_TESTFOLDER_H
#define MOPRA_TESTS_PLATFORM_TESTFOLDER_H

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/grpstring.h"

// An empty folder of its own for the running test, under the build tree.
inline std::filesystem::path TestFolder()
{
  // Null outside a running test, so call this from a test or its fixture.
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path folder = std::filesystem::path(MOPRA_TEST_OUT) / "platform" /
                                 (std::string(info->test_suite_name()) + "." + info->name());
  // A second call in the same test empties the folder again.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
  // Binary mode keeps line ends as given on Windows.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string ReadBytes(const std::filesystem::path& path)
{
  // A file that cannot be opened reads as empty.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline GRPSTRING Wide(const std::filesystem::path& path)
{
  GRPSTRING text;
  text.ConvertFromUTF8(path.string());
  return text;
}

inline std::string Narrow(const GRPSTRING& text)
{
  return text.ConvertToStdString();
}

#endif
