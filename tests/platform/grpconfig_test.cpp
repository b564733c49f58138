#include <gtest/gtest.h>

#include "foundation/kreaderlimits.h"
#include "platform/grpconfig.h"
#include "platform/grpsettings.h"
#include "platform/moprafactory.h"
#include "platform/mopralog.h"
#include "platform/pathmanager.h"
#include "testfolder.h"

namespace
{
struct SETTINGS : testing::Test
{
  GRPCONFIG config;
  std::filesystem::path folder = TestFolder();

  SETTINGS()
  {
    GRPSETTINGS::Get() = GRPSETTINGS();
    PATHMANAGER::GetInstance()->SetBasePath(Wide(folder).Get());
  }
  ~SETTINGS() override
  {
    GRPSETTINGS::Get() = GRPSETTINGS();
    MOPRA::LOG::DelInstance();
    MOPRA::FACTORY::DelInstance();
    PATHMANAGER::DelInstance();
  }
};

// What an INI text leaves in the record, starting from the built-in values,
// and the refusals it gives. Names are read without regard to case and
// blanks round names and values are left out, as INI files are read where
// the settings come from.
struct CASE
{
  std::string text;
  bool windowed;
  int width;
  bool sound;
  int bloom;
  std::vector<std::string> refusals;
};

using namespace std::string_literals;

const std::string NOT_WHOLE = " is not a whole number from -2147483648 to 2147483647; ";

const CASE CASES[] = {
    {"[SCREEN]\nisfull=no\nresolutionx=800\n", true, 800, false, 1, {}},
    {"[SCREEN]\r\nisfull=no\r\nresolutionx=800\r\n", true, 800, false, 1, {}}, // CR LF
    {"[SCREEN]\nisfull=no\nresolutionx=800", true, 800, false, 1, {}},           // no last LF
    {"[SCREEN]\nisfull=yes\nresolutionx=800\n", false, 800, false, 1, {}},
    {"[SCREEN]\nisfull=yesterday\n", false, 1920, false, 1, {"isfull=yesterday is neither yes nor no; yes used"}},
    {"[SCREEN]\nisfull=ye\n", false, 1920, false, 1, {"isfull=ye is neither yes nor no; yes used"}},
    {"[SCREEN]\nresolutionx = 800\n", false, 800, false, 1, {}}, // blanks round '='
    {"[SCREEN]\n  resolutionx\t=\t800  \n", false, 800, false, 1, {}},
    {"[SCREEN]\nresolutionx=  640px\n", false, 1920, false, 1, {"resolutionx=640px" + NOT_WHOLE + "1920 used"}},
    {"[SCREEN]\nresolutionx=\n", false, 1920, false, 1, {"resolutionx=" + NOT_WHOLE + "1920 used"}},
    // Of a key given twice the first stands, its refusal too.
    {"[SCREEN]\nresolutionx=abc\nresolutionx=800\n", false, 1920, false, 1, {"resolutionx=abc" + NOT_WHOLE + "1920 used"}},
    {"[SCREEN]\nresolutionx=99999999999\n", false, 1920, false, 1,
     {"resolutionx=99999999999" + NOT_WHOLE + "1920 used"}},
    {"[SCREEN]\nresolutionx=2147483648\n", false, 1920, false, 1,
     {"resolutionx=2147483648" + NOT_WHOLE + "1920 used"}},
    {"[SCREEN]\nresolutionx=-5\n", false, -5, false, 1, {}},
    {"[SCREEN]\nresolutionx=+700\nResolutionX = 800\n", false, 700, false, 1, {}},
    // Of a section given twice the first stands; a section's name is
    // between its brackets.
    {"[SCREEN]\nresolutionx=700\n[SOUND]\nisactive=yes\n[screen]\nisfull=no\nresolutionx=800\n", false, 700, true, 1, {}},
    {"[SCREEN] ; display\nisfull=no\n", true, 1920, false, 1, {}},
    {"[QUALITY]\n[SOUND]\nisactive=no\n[QUALITY]\nbloom=3\n[SOUND]\nisactive=yes\n", false, 1920, false, 1, {}},
    {"[screen]\nisfull=no\n", true, 1920, false, 1, {}},      // names without regard to case
    {" [ Screen ] \nIsFull=NO\n", true, 1920, false, 1, {}},
    {"isfull=no\nresolutionx=800\n", false, 1920, false, 1, {}}, // no section
    {"[SOUND]\nisactive=yes\n", false, 1920, true, 1, {}},
    {"[SOUND]\nisactive=YES\n", false, 1920, true, 1, {}},
    {"[SOUND]\nisactive=Yes \n", false, 1920, true, 1, {}},
    {"[SOUND]\nisactive=maybe\n", false, 1920, false, 1, {"isactive=maybe is neither yes nor no; no used"}},
    {"[SO]UND]\nisactive=yes\n", false, 1920, true, 1, {}},
    {"[QUALITY]\n#bloom=3\n;bloom=4\n  ;bloom=5\n\nbloom=2\n", false, 1920, false, 2, {}},
    {"[QUALITY]\nBloom=2\n", false, 1920, false, 2, {}},
    {"[QUALITY]\nbloom=2\n[SCREEN]\nbloom=3\n", false, 1920, false, 2, {}},
    {"[QUALITY]\nshadows=many\n", false, 1920, false, 1, {}}, // a key the record has not
    // A 0 byte is a byte: the rest of the file is read.
    {"[SCREEN]\n;\0\n[SOUND]\nisactive=yes\n"s, false, 1920, true, 1, {}},
    {"[SCREEN]\nresolutionx=8\0" "00\n"s, false, 1920, false, 1, {"resolutionx=8?00" + NOT_WHOLE + "1920 used"}},
    // A byte-order mark is not a name.
    {"\xEF\xBB\xBF[SOUND]\nisactive=yes\n", false, 1920, true, 1, {}},
    // UTF-16 by its mark, in either byte order.
    {"\xFF\xFE[\0S\0O\0U\0N\0D\0]\0\r\0\n\0i\0s\0a\0c\0t\0i\0v\0e\0=\0y\0e\0s\0"s, false, 1920, true, 1, {}},
    {"\xFE\xFF\0[\0S\0O\0U\0N\0D\0]\0\n\0i\0s\0a\0c\0t\0i\0v\0e\0=\0y\0e\0s"s, false, 1920, true, 1, {}},
    {"\xFF\xFE[\0S\0C\0R\0E\0E\0N\0]\0\n\0r\0e\0s\0o\0l\0u\0t\0i\0o\0n\0x\0=\0\xe9\0"s, false, 1920, false, 1,
     {"resolutionx=\xc3\xa9" + NOT_WHOLE + "1920 used"}},
    {"", false, 1920, false, 1, {}},
    {"\n\n\r\n", false, 1920, false, 1, {}},
};
} // namespace

TEST_F(SETTINGS, INITexts)
{
  for (const CASE& c : CASES)
  {
    GRPSETTINGS::Get() = GRPSETTINGS();
    config.Clear();
    config.ReadINIText(c.text);
    const GRPSETTINGS& settings = GRPSETTINGS::Get();
    EXPECT_EQ(settings.windowed, c.windowed) << c.text;
    EXPECT_EQ(settings.resolutionX, c.width) << c.text;
    EXPECT_EQ(settings.soundActive, c.sound) << c.text;
    EXPECT_EQ(settings.bloom, c.bloom) << c.text;
    EXPECT_EQ(config.GetRefusals(), c.refusals) << c.text;
  }
}

// The tree keeps the first of each section and key, as written.
TEST_F(SETTINGS, TheTreeKeepsEveryLineAsWritten)
{
  config.ReadINIText("top=1\n[SCREEN]\nresolutionx = 800\nflag\nresolutiony=1\nresolutiony=2\n[SO]UND]\nisactive=yes\n"
                     "[screen]\nisfull=no\r\n[Quality] ; drawing\nbloom=2\n");
  EXPECT_EQ(config.GetNode("", "top")->GetValue(), "1");
  EXPECT_EQ(config.GetNode("SCREEN", "resolutionx ")->GetValue(), " 800");
  EXPECT_EQ(config.GetNode("SCREEN", "flag")->GetValue(), "");
  EXPECT_EQ(config.GetNode("SOUND", "isactive")->GetValue(), "yes");
  EXPECT_EQ(config.GetNode("SCREEN", "resolutiony")->GetValue(), "1");
  EXPECT_EQ(config.GetNode("Quality", "bloom")->GetValue(), "2");
  EXPECT_TRUE(config.GetNode("screen", "isfull")->GetValue().empty());
  EXPECT_TRUE(config.GetNode("SCREEN", "isfull")->GetValue().empty());
}

// The engine's defaults but for the sound, which the game ships switched on.
TEST_F(SETTINGS, TheShippedFileHoldsTheGameSettings)
{
  std::filesystem::path root = std::filesystem::path(MOPRA_TEST_DATA).parent_path().parent_path().parent_path();
  PATHMANAGER::GetInstance()->SetBasePath(Wide(root / "resources").Get());
  ASSERT_TRUE(config.Load("mopra.ini"));
  const GRPSETTINGS& settings = GRPSETTINGS::Get();
  EXPECT_TRUE(settings.windowed);
  EXPECT_EQ(settings.resolutionX, 640);
  EXPECT_EQ(settings.resolutionY, 480);
  EXPECT_EQ(settings.positionX, 0);
  EXPECT_EQ(settings.positionY, 0);
  EXPECT_TRUE(settings.soundActive);
  EXPECT_EQ(settings.generalVolume, 100);
  EXPECT_FALSE(config.IsFullScreen());
}

TEST_F(SETTINGS, TheNameChoosesTheForm)
{
  WriteBytes(folder / "mopra.ini.json", "[SCREEN]\nresolutionx=800\n");
  EXPECT_TRUE(config.Load("mopra.ini.json")); // ".ini" comes first
  EXPECT_EQ(GRPSETTINGS::Get().resolutionX, 800);

  WriteBytes(folder / "x.txt", "[SCREEN]\nresolutionx=700\n");
  EXPECT_FALSE(config.Load("x.txt"));
  EXPECT_FALSE(config.Load("missing.ini"));
  EXPECT_EQ(GRPSETTINGS::Get().resolutionX, 800);
}

TEST_F(SETTINGS, TheJSONFormFillsOnlyTheTree)
{
  PATHMANAGER::GetInstance()->SetBasePath(Wide(MOPRA_TEST_DATA).Get());
  ASSERT_TRUE(config.Load("settings.json"));
  EXPECT_EQ(config.GetNode("SCREEN", "resolutionx")->GetInt(), 1024);
  EXPECT_EQ(config.GetNode("SOUND", "isactive")->GetValue(), "yes");
  EXPECT_FALSE(GRPSETTINGS::Get().soundActive);
  EXPECT_EQ(GRPSETTINGS::Get().resolutionX, 1920);

  WriteBytes(folder / "bad.json", "no object here");
  PATHMANAGER::GetInstance()->SetBasePath(Wide(folder).Get());
  EXPECT_FALSE(config.Load("bad.json"));
}

TEST_F(SETTINGS, ZeroBytesAndOversizedFiles)
{
  // A 0 byte is read as any byte: the lines after it are read too.
  WriteBytes(folder / "zero.ini", "[SCREEN]\nresolutiony=800\n\0\nresolutionx=900\n"s);
  EXPECT_TRUE(config.Load("zero.ini"));
  EXPECT_EQ(GRPSETTINGS::Get().resolutionX, 900);
  EXPECT_TRUE(config.GetRefusals().empty());

  WriteBytes(folder / "huge.ini", std::string(KREADERLIMITS::SETTINGS_MAX_FILE_BYTES + 1, '#'));
  EXPECT_FALSE(config.Load("huge.ini"));

  // 4 GiB more than its text (sparse) is over the limit too.
  const std::string text = "[SCREEN]\nresolutionx=800\n";
  WriteBytes(folder / "sparse.ini", text);
  GRPSETTINGS::Get() = GRPSETTINGS();
  std::filesystem::resize_file(folder / "sparse.ini", (4ull << 30) + text.size());
  EXPECT_FALSE(config.Load("sparse.ini"));
  EXPECT_EQ(GRPSETTINGS::Get().resolutionX, 1920);
}

TEST_F(SETTINGS, DefaultsAndAccessors)
{
  GRPSETTINGS::Get().bloom = 3;
  GRPSETTINGS::Get().positionX = 12;
  GRPSETTINGS::Get().textureDetail = 1;
  EXPECT_TRUE(config.SetDefaults());
  int w, h, x, y;
  config.GetResolution(w, h);
  config.GetPosition(x, y);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
  EXPECT_EQ(x, 12);
  EXPECT_TRUE(config.IsFullScreen());
  EXPECT_EQ(config.GetMultisampling(), 4);
  EXPECT_EQ(GRPSETTINGS::Get().bloom, 3);
  EXPECT_EQ(GRPSETTINGS::Get().textureDetail, 5);
  config.SetMultisampling(2);
  EXPECT_EQ(GRPSETTINGS::Get().multisampling, 2);
}
