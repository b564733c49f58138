#include "tests/support/ownprocess.h"

#include <cstdio>
#include <cstdlib> // _Exit

#include <gtest/gtest.h>

namespace
{
// Writes the running test's failures to the error output and ends the
// process: status 0 when there were none.
[[noreturn]] void ReportAndExit()
{
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const testing::TestResult* result = test ? test->result() : nullptr;
  int failures = 0;
  for (int i = 0; result && i < result->total_part_count(); i++)
  {
    const testing::TestPartResult& outcome = result->GetTestPartResult(i);
    if (!outcome.failed())
      continue;
    failures++;
    fprintf(stderr, "%s:%d: %s\n", outcome.file_name() ? outcome.file_name() : "?", outcome.line_number(),
            outcome.message());
  }
  fflush(stderr);
  fflush(stdout);
  // No static destructors: the drivers' own ends are not this test's.
  std::_Exit(failures ? 1 : 0);
}
} // namespace

void RunInOwnProcess(const std::function<void()>& body)
{
  // Started afresh (fork and exec), never a fork sharing this process's
  // display connection; the flag is set back after the test by GoogleTest.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
    {
      body();
      ReportAndExit();
    },
    testing::ExitedWithCode(0), "")
    << "in a process of its own";
}
