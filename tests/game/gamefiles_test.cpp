/*
 * Runs the GAMEFILES checks first over the shipped resources, then over a temporary folder filled
 * with damaged pictures, style sheets and pages. A check answers with a line that starts with the
 * file's path, or with an empty line when the file is whole. The fixture points the shared path
 * manager at the shipped data, and the damage test points it at its own folder instead. Damaged
 * copies are made from shipped pictures, so the faults sit in otherwise real files.
 */
#include <gtest/gtest.h>

#include <zlib.h> // crc32

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/grpstring.h"
#include "game/gamefiles.h"
#include "images/grpimagemanager.h"
#include "images/mopraimagecache.h"
#include "platform/pathmanager.h"
#include "tests/support/testfolder.h"

namespace
{
class GameFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The folders are added after the base path is set, and the damage test repeats the two steps
    // in the same order for its own folder.
    PATHMANAGER* paths = PATHMANAGER::GetInstance();
    paths->SetBasePath(GRPSTRING(MOPRA_RESOURCES).Get());
    for (const char16_t* folder : {u"graphics", u"fonts", u"sounds"})
      paths->AddPath(folder);
  }
  void TearDown() override
  {
    // The path manager and both image stores are shared by the whole process. Deleting them keeps
    // one test's folders and decoded pictures out of the next.
    PATHMANAGER::DelInstance();
    GRPIMAGEMANAGER::DelInstance();
    MOPRA::IMAGECACHE::DelInstance();
  }
};

std::string ReadBytes(const std::string& path)
{
  // Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
  // string, not an error.
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteGraphics(const std::string& name, const std::string& bytes)
{
  // The path is relative to the current directory, so a test makes its TESTFOLDER before it calls
  // this. The stream is a temporary that closes at the end of its statement, so the bytes are on
  // disk on return.
  std::filesystem::create_directories("resources/graphics");
  std::ofstream(std::string("resources/graphics/") + name, std::ios::binary) << bytes;
}

// The shipped picture with count bytes of its first image data chunk
// inverted from the offset on; with fixCRC the chunk's CRC is made right
// again, so that only the compressed pixels are wrong.
std::string Damaged(const std::string& name, size_t offset, size_t count, bool fixCRC)
{
  std::string png = ReadBytes(std::string(MOPRA_RESOURCES) + "/graphics/" + name);
  size_t type = png.find("IDAT");
  EXPECT_NE(type, std::string::npos) << name;
  // A PNG chunk is a four byte length, the type, the data and a four byte CRC. The length stands
  // just before the type with its high byte first: 00 00 20 00 is 8192. The casts to uint8_t stop
  // bytes from 0x80 up from being extended as negative numbers.
  size_t length = ((size_t)(uint8_t)png[type - 4] << 24) | ((size_t)(uint8_t)png[type - 3] << 16) |
                  ((size_t)(uint8_t)png[type - 2] << 8) | (size_t)(uint8_t)png[type - 1];
  EXPECT_GE(length, offset + count) << name;
  for (size_t i = 0; i < count; i++)
    png[type + 4 + offset + i] = (char)~png[type + 4 + offset + i];
  if (fixCRC)
  {
    // The CRC covers the type and the data but not the length field, hence 4 + length bytes from
    // the type on. It is stored high byte first, so the shifts run 24, 16, 8, 0.
    uint32_t crc = (uint32_t)crc32(0, (const Bytef*)png.data() + type, (uInt)(4 + length));
    for (int i = 0; i < 4; i++)
      png[type + 4 + length + i] = (char)(crc >> (24 - 8 * i));
  }
  return png;
}
} // namespace

// Every file of the shipped data reads whole, with no line.
TEST_F(GameFiles, ShippedFilesAreWhole)
{
  std::string line;
  std::vector<std::string> skipped;
  EXPECT_TRUE(GAMEFILES::CheckFolder(line)) << line;
  EXPECT_TRUE(GAMEFILES::CheckNeeded(line)) << line;
  // Sounds give a list instead of a verdict, so the test asks for an empty list and shows its
  // first entry otherwise.
  GAMEFILES::CheckSounds(skipped);
  EXPECT_TRUE(skipped.empty()) << (skipped.empty() ? "" : skipped[0]);
}

TEST_F(GameFiles, MissingFileIsNotFound)
{
  EXPECT_EQ("resources/graphics/none.png: not found",
            GAMEFILES::Check({GAMEFILES::GAMEFILES_PICTURE, "graphics", "none.png"}));
  EXPECT_EQ("resources/sounds/none.mp3: not found", GAMEFILES::Check({GAMEFILES::GAMEFILES_SOUND, "sounds", "none.mp3"}));
}

// Pictures are decoded in the check; a page's own pictures and files are
// checked with it, its style sheets read and what they name checked, and a
// page written with HTML's open tags is named with the element left open.
TEST_F(GameFiles, DamagedPicturesAndWhatPagesNameGiveTheirFile)
{
  TESTFOLDER folder;
  // Turns the path manager away from the shipped data that SetUp chose, to the resources folder
  // under the current directory where WriteGraphics writes.
  GRPSTRING base(std::filesystem::current_path().string().c_str());
  base.Add(u"/resources");
  PATHMANAGER::GetInstance()->SetBasePath(base.Get());
  PATHMANAGER::GetInstance()->AddPath(u"graphics");
  const std::string logo = ReadBytes(std::string(MOPRA_RESOURCES) + "/graphics/mopra_logo.png");
  WriteGraphics("logo.png", logo);
  // The two damaged pictures fail at different points: the first has a chunk CRC that no longer
  // matches, while the second passes the CRC and is wrong only in its compressed data.
  WriteGraphics("flipped.png", Damaged("cards_sprites.png", 1000, 400, false));
  WriteGraphics("crcfixed.png", Damaged("tile_nivra.png", 200, 64, true));
  WriteGraphics("garbage.png", "\x89PNG not a picture");
  // A header that declares 60000 x 60000 pixels, then nothing.
  WriteGraphics("huge.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60\x08\x02\0\0\0\0\0\0\0", 33));
  WriteGraphics("sheet.css", "div { color: red; }");
  // Sheets: one that names a missing picture, one that imports a missing
  // sheet, two that import each other, bytes that are not text, a folder.
  WriteGraphics("pictures.css", "div { color: red; }\n#a { background-image: url(gone.png); }");
  WriteGraphics("outer.css", "@import 'lost.css';\ndiv { color: red; }");
  WriteGraphics("one.css", "@import url(two.css); #a { background-image: url('logo.png'); }");
  WriteGraphics("two.css", "@import \"one.css\";");
  // The length is given because a zero byte would end the literal early: five characters, four raw
  // bytes, a space and a brace make 11. The first raw byte is at offset 5 counted from 0, the
  // number the noise.html row expects.
  WriteGraphics("noise.css", std::string("div {\x01\x9c\0\x07 }", 11));
  // A folder with a style sheet's name exists on disk but can't be read as a file, and has its own
  // message.
  std::filesystem::create_directories("resources/graphics/folder.css");
  struct ROW
  {
    GAMEFILES::KIND kind;
    const char* name;
    std::string text; // written when not empty
    std::string line; // "" when the file is whole
  };
  const std::string g = "resources/graphics/";
  // Rows without text use the files written above. In fine.html the sound x.mp3 doesn't exist, yet
  // the page counts as whole. The cycle.html row also shows that the check comes to an end when
  // two sheets import each other.
  const ROW rows[] = {
      {GAMEFILES::GAMEFILES_PICTURE, "logo.png", "", ""},
      {GAMEFILES::GAMEFILES_PICTURE, "flipped.png", "", g + "flipped.png: "},
      {GAMEFILES::GAMEFILES_PICTURE, "crcfixed.png", "", g + "crcfixed.png: "},
      {GAMEFILES::GAMEFILES_PICTURE, "huge.png", "", g + "huge.png: image too large"},
      {GAMEFILES::GAMEFILES_PAGE, "fine.html",
       "<html><head><link href='sheet.css'/><style>div { background-image: url('logo.png'); }</style></head>"
       "<body><img src='logo.png'/><div style=\"sound: url('x.mp3')\"></div></body></html>",
       ""},
      {GAMEFILES::GAMEFILES_PAGE, "img.html", "<html><body><img src='gone.png'/></body></html>",
       g + "gone.png: not found (img.html names it)"},
      {GAMEFILES::GAMEFILES_PAGE, "link.html", "<html><head><link href='gone.css'/></head><body/></html>",
       g + "gone.css: not found (link.html names it)"},
      {GAMEFILES::GAMEFILES_PAGE, "cycle.html",
       "<html><head><link rel='stylesheet' href='one.css'/></head><body/></html>", ""},
      {GAMEFILES::GAMEFILES_PAGE, "pictures.html",
       "<html><head><link rel='stylesheet' href='pictures.css'/></head><body/></html>",
       g + "gone.png: not found (pictures.css names it)"},
      {GAMEFILES::GAMEFILES_PAGE, "outer.html",
       "<html><head><link rel='stylesheet' href='outer.css'/></head><body/></html>",
       g + "lost.css: not found (outer.css names it)"},
      {GAMEFILES::GAMEFILES_PAGE, "import.html",
       "<html><head><style>@import url(\"lost.css\");\ndiv { color: red; }</style></head><body/></html>",
       g + "lost.css: not found (import.html names it)"},
      {GAMEFILES::GAMEFILES_PAGE, "noise.html",
       "<html><head><link rel='stylesheet' href='noise.css'/></head><body/></html>",
       g + "noise.css: not a style sheet (byte 5 is not text) (noise.html names it)"},
      {GAMEFILES::GAMEFILES_PAGE, "folder.html",
       "<html><head><link rel='stylesheet' href='folder.css'/></head><body/></html>",
       g + "folder.css: is a folder (folder.html names it)"},
      {GAMEFILES::GAMEFILES_PAGE, "back.html",
       "<html><head><style>\n#a { background: url(\"garbage.png\") }\n</style></head><body/></html>",
       g + "garbage.png: "},
      {GAMEFILES::GAMEFILES_PAGE, "open.html",
       "<html>\n<head>\n<link href='sheet.css'>\n</head>\n<body><img src='logo.png'></body>\n</html>\n",
       g + "open.html: unexpected end of data at byte "},
  };
  for (const ROW& row : rows)
  {
    if (!row.text.empty())
      WriteGraphics(row.name, row.text);
    std::string line = GAMEFILES::Check({row.kind, "graphics", row.name});
    // A whole file must give exactly an empty line. Otherwise only the start is compared, so a row
    // that ends in a colon and a space fixes the file but leaves the wording of the reason open.
    if (row.line.empty())
      EXPECT_EQ(line, "") << row.name;
    else
      EXPECT_EQ(line.compare(0, row.line.size(), row.line), 0) << row.name << ": " << line;
  }
  EXPECT_NE(GAMEFILES::Check({GAMEFILES::GAMEFILES_PAGE, "graphics", "open.html"}).find("<link> of line 3 is not closed"),
            std::string::npos);
  // The decoded picture waits for the texture that shows it.
  EXPECT_NE(MOPRA::IMAGECACHE::GetInstance()->Find("logo.png"), nullptr);
}
