#ifndef MOPRA_TESTS_SUPPORT_TESTFOLDER_H
#define MOPRA_TESTS_SUPPORT_TESTFOLDER_H

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

// Makes the current folder a fresh one named after the running test, with an
// empty "resources" folder in it, and goes back on destruction. Tests of one
// program run as parallel processes in the same folder; each keeps its log
// and resource files to itself.
class TESTFOLDER
{
public:
  TESTFOLDER() : previous(std::filesystem::current_path())
  {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "test";
    std::filesystem::path folder = previous / "runs" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "resources");
    std::filesystem::current_path(folder);
  }
  ~TESTFOLDER() { std::filesystem::current_path(previous); }

  // The log of the current folder's resources, and its whole text.
  static std::string LogPath() { return (std::filesystem::current_path() / "resources" / "log.log").string(); }
  static std::string ReadLog()
  {
    std::ifstream file(LogPath(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  TESTFOLDER(const TESTFOLDER&) = delete;
  TESTFOLDER& operator=(const TESTFOLDER&) = delete;

private:
  std::filesystem::path previous;
};

#endif
