/*
 * Checks the system services against what the standard library reports for the same machine: the
 * working folder, disk space and elapsed time. File name splitting, program start, memory figures
 * and dialogs are checked through the same system object, which each fixture gets from the
 * platform factory. The shutdown request is tested on its own, by what it returns and prints.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/moprafactory.h"
#include "platform/os/osprocess.h"

namespace
{
struct SYSTEM : testing::Test
{
  // Belongs to the factory, so it is not deleted here and is valid only until DelInstance.
  KSYSTEM* system = MOPRA::FACTORY::GetInstance()->GetSystem();
  ~SYSTEM() override { MOPRA::FACTORY::DelInstance(); }
};
} // namespace

TEST_F(SYSTEM, CurrentFolderIsTheWorkingFolder)
{
  GRPSTRING folder = system->GetCurrentFolder();
  EXPECT_EQ(folder.ConvertToStdString(), std::filesystem::current_path().string());
}

TEST_F(SYSTEM, CurrentFolderHasNoLengthLimit)
{
  std::filesystem::path start = std::filesystem::current_path();
  std::filesystem::path deep = std::filesystem::path(MOPRA_TEST_OUT) / "platform" / "deep";
  // Twelve names of 40 characters with their separators add 12 * 41 = 492 characters, well over
  // the 260 checked below.
  for (int i = 0; i < 12; i++)
    deep /= std::string(40, (char)('a' + i));
  std::filesystem::create_directories(deep);
  std::filesystem::current_path(deep);
  std::string seen = system->GetCurrentFolder().ConvertToStdString();
  // The working folder is shared by the whole process, so it is put back before the checks.
  std::filesystem::current_path(start);
  EXPECT_GT(seen.size(), 260u);
  EXPECT_EQ(seen, deep.string());
}

TEST_F(SYSTEM, FileNameFromPath)
{
  // A backslash takes precedence over a slash: "a\b/c" is split at the backslash and gives "b/c".
  // A separator in first place does not split, and one at the end leaves an empty name.
  struct CASE
  {
    const char* path;
    const char* name;
  } cases[] = {
      {"a\\b\\c.txt", "c.txt"}, {"a/b/c.txt", "c.txt"}, {"a\\b/c", "b/c"}, {"\\x", "\\x"},
      {"/x", "/x"},             {"dir/", ""},            {"plain", "plain"},
  };
  for (const CASE& c : cases)
    EXPECT_EQ(system->GetFileNameFromPath(c.path), c.name) << c.path;
}

TEST_F(SYSTEM, ExecuteStartsAProgramOrSaysError)
{
  EXPECT_EQ(system->Execute("mopra-no-such-program", "x"), "ERROR");
  EXPECT_EQ(system->Execute("true", "x"), "OK");
}

TEST_F(SYSTEM, FiguresOfTheMachine)
{
  uint32_t total = 0, available = 0;
  EXPECT_TRUE(system->GetMemory(total, available));
  EXPECT_GT(total, 0u);
  // Starts at 7 to prove that the call itself writes the 0 expected below.
  uint64_t used = 0, second = 7;
  EXPECT_TRUE(system->GetProcessMemory(used, second));
  EXPECT_GT(used, 0u);
  EXPECT_EQ(second, 0u);
  uint32_t free = 1, size = 1;
  EXPECT_TRUE(system->GetFreeDiskSpace(free, size));
  // The network answers are whatever the machine has; they never fail.
  system->GetMACAddress();
  system->GetIp(nullptr);
}

TEST_F(SYSTEM, DiskSpaceAbove4GiBReadsAsTheLargest32BitSize)
{
  uint32_t free = 0, size = 0;
  ASSERT_TRUE(system->GetFreeDiskSpace(free, size));
  std::filesystem::space_info space = std::filesystem::space(".");
  // Sizes are bytes in 32 bits. A disk of 5 GiB must read as 0xFFFFFFFF; a bare cast would wrap it
  // to 1 GiB.
  auto saturated = [](uintmax_t bytes) { return (uint32_t)std::min<uintmax_t>(bytes, 0xFFFFFFFFu); };
  EXPECT_EQ(size, saturated(space.capacity));
  // Free space moves while others write; well above 4 GiB it cannot reach it.
  if (space.free > (8ull << 30))
  {
    EXPECT_EQ(free, 0xFFFFFFFFu);
  }
  EXPECT_LE(free, size);
}

TEST_F(SYSTEM, DialogsAnswerAsACancel)
{
  std::vector<std::string> list;
  EXPECT_FALSE(system->ShowOpenFileDialog(list));
  EXPECT_FALSE(system->ShowChooseFolderDialog(list));
  EXPECT_TRUE(list.empty());
}

TEST_F(SYSTEM, SleepWaitsAtLeastTheTime)
{
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(system->Sleep(5), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
}

TEST(SHUTDOWN, TheMachineIsNeverShutDown)
{
  testing::internal::CaptureStderr();
  EXPECT_FALSE(OSPROCESS::RequestShutdown(3));
  std::string said = testing::internal::GetCapturedStderr();
  // The refusal is reported as exactly one line on the error stream.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
}
