#ifndef MOPRA_TESTS_UI_PAGEFONTFOLDER_H
#define MOPRA_TESTS_UI_PAGEFONTFOLDER_H

#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/grpstring.h"
#include "platform/pathmanager.h"

// A folder per test under the test output, named after the group and the
// running test (CTest runs the tests of a file side by side), with a copy of
// the font in its "fonts" folder; it becomes the resource base. Its path.
inline std::filesystem::path MakePageFontFolder(const char* group)
{
  std::filesystem::path base = std::filesystem::path(MOPRA_TEST_OUT) / "ui" / group /
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(base / "fonts");
  // The sources' root is three levels above the test data folder.
  std::filesystem::path root = std::filesystem::path(MOPRA_TEST_DATA).parent_path().parent_path().parent_path();
  std::filesystem::copy_file(root / "resources" / "fonts" / "arial.ttf", base / "fonts" / "arial.ttf",
                             std::filesystem::copy_options::overwrite_existing);
  PATHMANAGER::GetInstance()->SetBasePath(GRPSTRING(base.string().c_str()).Get());
  PATHMANAGER::GetInstance()->AddPath(u"fonts");
  return base;
}

#endif
