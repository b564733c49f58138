#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/grpstring.h"
#include "game/gamefiles.h"
#include "images/grpimagemanager.h"
#include "platform/pathmanager.h"

namespace
{
class GameFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    PATHMANAGER* paths = PATHMANAGER::GetInstance();
    paths->SetBasePath(GRPSTRING(MOPRA_RESOURCES).Get());
    for (const char16_t* folder : {u"graphics", u"fonts", u"sounds"})
      paths->AddPath(folder);
  }
  void TearDown() override
  {
    PATHMANAGER::DelInstance();
    GRPIMAGEMANAGER::DelInstance();
  }
};
} // namespace

// Every file of the shipped data reads whole, with no line.
TEST_F(GameFiles, ShippedFilesAreWhole)
{
  std::string line;
  std::vector<std::string> skipped;
  EXPECT_TRUE(GAMEFILES::CheckFolder(line)) << line;
  EXPECT_TRUE(GAMEFILES::CheckAll(line, skipped)) << line;
  EXPECT_TRUE(skipped.empty()) << (skipped.empty() ? "" : skipped[0]);
}

TEST_F(GameFiles, MissingFileIsNotFound)
{
  EXPECT_EQ("resources/graphics/none.png: not found",
            GAMEFILES::Check({GAMEFILES::GAMEFILES_PICTURE, "graphics", "none.png"}));
  EXPECT_EQ("resources/sounds/none.mp3: not found", GAMEFILES::Check({GAMEFILES::GAMEFILES_SOUND, "sounds", "none.mp3"}));
}
