/*
 * Checks how folder keys become paths, how a path splits into name, extension and folder, and that
 * a listing leaves subfolders out. The fixture deletes the manager after each test, so base path
 * and entries do not carry over.
 */
#include <gtest/gtest.h>

#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "testfolder.h"

namespace
{
struct PATHS : testing::Test
{
  PATHMANAGER* paths = PATHMANAGER::GetInstance();
  ~PATHS() override
  {
    PATHMANAGER::DelInstance();
    MOPRA::FACTORY::DelInstance();
  }
};

bool Same(const char16_t* a, const char16_t* b)
{
  // A null on either side counts as different, so a missing path fails the check instead of being
  // read.
  return a && b && GRPSTRING(a) == b;
}
} // namespace

TEST_F(PATHS, FoldersAreBaseKeyAndSlash)
{
  EXPECT_EQ(paths->GetBasePath(), nullptr);
  paths->AddPath(u"fonts");
  EXPECT_TRUE(Same(paths->GetPath(u"fonts"), u"fonts/"));
  paths->SetBasePath(u"C:/game/resources");
  paths->AddPath(u"sounds");
  EXPECT_TRUE(Same(paths->GetBasePath(), u"C:/game/resources"));
  EXPECT_TRUE(Same(paths->GetPath(u"sounds"), u"C:/game/resources/sounds/"));
  paths->AddPath(u"fonts"); // replaces the older entry
  EXPECT_TRUE(Same(paths->GetPath(u"fonts"), u"C:/game/resources/fonts/"));
  EXPECT_EQ(paths->GetPath(u"unknown"), nullptr);
}

TEST_F(PATHS, PathPieces)
{
  // Without a dot the extension is the whole name, and without a slash the folder is the whole
  // path, so "plain" gives itself three times. Backslashes come out as slashes in the folder.
  struct CASE
  {
    const char16_t* path;
    const char16_t* name;
    const char16_t* extension;
    const char16_t* folder;
  } cases[] = {
      {u"C:\\data\\model.old.fbx", u"model.old.fbx", u"fbx", u"C:/data"},
      {u"C:/data/README", u"README", u"README", u"C:/data"},
      {u"C:\\data\\model.fbx", u"model.fbx", u"fbx", u"C:/data"},
      {u"a\\b/c.png", u"c.png", u"png", u"a/b"},
      {u"plain", u"plain", u"plain", u"plain"},
  };
  for (const CASE& c : cases)
  {
    EXPECT_TRUE(PATHMANAGER::GetFileName(c.path) == c.name);
    EXPECT_TRUE(PATHMANAGER::GetExtension(c.path) == c.extension);
    EXPECT_TRUE(PATHMANAGER::GetFolder(c.path) == c.folder);
  }
}

TEST_F(PATHS, ListFilesGivesTheFilesOnly)
{
  std::filesystem::path folder = TestFolder();
  WriteBytes(folder / "one.wav", "");
  std::filesystem::create_directory(folder / "sub");
  KVECTOR<GRPSTRING*> list;
  EXPECT_TRUE(paths->ListFiles(Wide(folder).Get(), list));
  ASSERT_EQ(list.size, 1u);
  EXPECT_TRUE(*list[0] == u"one.wav");
  // The listed strings are the caller's to free.
  list.DeleteContents();
}
