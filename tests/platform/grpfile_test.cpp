/*
 * Tries the file and folder objects that the platform factory makes, and the JSON file reader, on
 * real files in a test folder. The fixture's tests share one file object and open it again and
 * again, so what an earlier open or close leaves behind, such as the path, the size or the buffer,
 * is part of what is checked. Contents are mostly set up and read back by separate helpers, so an
 * error in the object cannot hide itself. Tests that make folder objects without the fixture
 * delete them and then drop the factory themselves.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>    // open
#include <sys/stat.h> // mkfifo
#include <unistd.h>   // close

#include <gtest/gtest.h>

#include "foundation/kjsonfile.h"
#include "platform/moprafactory.h"
#include "tests/support/logcapture.h"
#include "testfolder.h"

namespace
{
struct FILES : testing::Test
{
  std::filesystem::path folder = TestFolder();
  GRPFILE* file = MOPRA::FACTORY::GetInstance()->CreateFile();

  ~FILES() override
  {
    // The file goes before the factory that made it; the next test then starts with a factory of
    // its own.
    delete file;
    MOPRA::FACTORY::DelInstance();
  }
  // Gives a temporary by value: its Get() may be used within one call, but a path needed for
  // longer must be kept in a local GRPSTRING.
  GRPSTRING Path(const char* name) { return Wide(folder / name); }
};
} // namespace

TEST_F(FILES, ReadModeOpensOnlyExistingFiles)
{
  GRPSTRING missing = Path("missing.txt");
  // Open gives 0 for success and otherwise an error number, here the system's own.
  EXPECT_EQ(file->Open(missing.Get(), GRPFILE::MODE_READ), ENOENT);
  EXPECT_FALSE(file->IsOpen());
  EXPECT_FALSE(file->GetErrorText()->IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(folder / "missing.txt"));
  // A folder is not a file.
  EXPECT_NE(file->Open(Wide(folder).Get(), GRPFILE::MODE_READ), 0);
  // An unknown mode opens nothing.
  EXPECT_NE(file->Open(missing.Get(), 7), 0);
  EXPECT_FALSE(file->IsOpen());
}

TEST_F(FILES, ReadWriteModeCreatesAndStartsAtTheBeginning)
{
  GRPSTRING path = Path("rw.bin");
  ASSERT_EQ(file->Open(path.Get(), GRPFILE::MODE_READWRITE), 0);
  EXPECT_EQ(file->GetSize(), 0u);
  EXPECT_EQ(file->Write("abcdef", 6), 0);
  // Write gives 0 for success rather than a count, while Seek gives the new position and Read the
  // number of bytes.
  EXPECT_EQ(file->Seek(2, GRPFILE::ORIGIN_BEGIN), 2);
  char two[3] = {};
  EXPECT_EQ(file->Read(two, 2), 2u);
  EXPECT_STREQ(two, "cd");
  // Reading two bytes from 2 left the position at 4, so one back is 3; two before the end of six
  // bytes is 4.
  EXPECT_EQ(file->Seek(-1, GRPFILE::ORIGIN_CURRENT), 3);
  EXPECT_EQ(file->Seek(-2, GRPFILE::ORIGIN_END), 4);
  // The same 0 comes from a good seek to the beginning, so the result alone does not tell the two
  // apart.
  EXPECT_EQ(file->Seek(-100, GRPFILE::ORIGIN_BEGIN), 0); // a failed seek gives 0
  EXPECT_EQ(file->Close(), 0);
  EXPECT_EQ(*file->GetPath(), path);

  // Opening again starts at the beginning and keeps the contents.
  ASSERT_EQ(file->Open(path.Get(), GRPFILE::MODE_READWRITE), 0);
  EXPECT_EQ(file->GetPosition(), 0u);
  EXPECT_EQ(file->GetSize(), 6u);
  // Overwrites in place: only the first two of the six bytes change and nothing is cut off.
  EXPECT_EQ(file->Write("XY", 2), 0);
  file->Close();
  EXPECT_EQ(ReadBytes(folder / "rw.bin"), "XYcdef");
}

TEST_F(FILES, AppendModeWritesAtTheEnd)
{
  WriteBytes(folder / "log.txt", "one\n");
  GRPSTRING path = Path("log.txt");
  ASSERT_EQ(file->Open(path.Get(), GRPFILE::MODE_APPEND), 0);
  EXPECT_EQ(file->GetPosition(), file->GetSize());
  // Without this move the position would already be at the end, and a plain write there would pass
  // as an append.
  EXPECT_EQ(file->Seek(0, GRPFILE::ORIGIN_BEGIN), 0);
  EXPECT_EQ(file->Write("two\n", 4), 0); // still lands at the end
  file->Close();
  // A missing file is created.
  GRPSTRING fresh = Path("fresh.txt");
  ASSERT_EQ(file->Open(fresh.Get(), GRPFILE::MODE_APPEND), 0);
  EXPECT_EQ(file->Write("x", 1), 0);
  file->Close();
  EXPECT_EQ(ReadBytes(folder / "log.txt"), "one\ntwo\n");
  EXPECT_EQ(ReadBytes(folder / "fresh.txt"), "x");
}

TEST_F(FILES, CreateEmptiesAnExistingFile)
{
  WriteBytes(folder / "old.txt", "old contents");
  GRPSTRING path = Path("old.txt");
  ASSERT_EQ(file->Create(path.Get()), 0);
  // Three bytes over twelve: had the old contents been kept, their tail would show after "new".
  EXPECT_EQ(file->Write("new", 3), 0);
  file->Close();
  EXPECT_EQ(ReadBytes(folder / "old.txt"), "new");
}

TEST_F(FILES, ReadAllEndsTheBufferAfterTheBytesRead)
{
  WriteBytes(folder / "ten.bin", "0123456789");
  ASSERT_EQ(file->Open(Path("ten.bin").Get(), GRPFILE::MODE_READ), 0);
  EXPECT_EQ(file->ReadAll(), 10u);
  EXPECT_EQ(file->GetBufferSize(), 10u);
  // Eleven bytes are compared for a size of ten: the last is the ending zero, which the buffer
  // holds but GetBufferSize does not count.
  EXPECT_EQ(memcmp(file->GetBuffer(), "0123456789", 11), 0);

  // A short read (the position is past the start) ends at the bytes read.
  file->Seek(6, GRPFILE::ORIGIN_BEGIN);
  // Reads from the current position, not from the beginning: 10 bytes less the 6 skipped leave 4.
  EXPECT_EQ(file->ReadAll(), 4u);
  EXPECT_STREQ((const char*)file->GetBuffer(), "6789");
  // The count goes with the bytes to the caller.
  uint8_t* taken = file->TakeBuffer();
  EXPECT_EQ(file->GetBuffer(), nullptr);
  EXPECT_EQ(file->GetBufferSize(), 0u);
  // After TakeBuffer the array belongs to the caller, who must free it with delete[].
  delete[] taken;
  file->Close();

  // A failed read (the file is closed; its size is still known) gives 0 and
  // an empty text, never old or uninitialised bytes.
  EXPECT_EQ(file->ReadAll(), 0u);
  ASSERT_NE(file->GetBuffer(), nullptr);
  EXPECT_EQ(file->GetBuffer()[0], 0);
}

TEST_F(FILES, ReadAllOfEmptyAndMissingFilesReadsNothing)
{
  WriteBytes(folder / "empty.bin", "");
  ASSERT_EQ(file->Open(Path("empty.bin").Get(), GRPFILE::MODE_READ), 0);
  EXPECT_EQ(file->ReadAll(), 0u);
  // An empty file leaves a null buffer, unlike the failed read of a file of known size, which
  // leaves an empty text. Callers must check for null before using the buffer.
  EXPECT_EQ(file->GetBuffer(), nullptr);
  file->Close();

  GRPFILE* missing = MOPRA::FACTORY::GetInstance()->CreateFile();
  EXPECT_NE(missing->Open(Path("missing.bin").Get(), GRPFILE::MODE_READ), 0);
  EXPECT_EQ(missing->ReadAll(), 0u);
  EXPECT_EQ(missing->GetBuffer(), nullptr);
  delete missing;
}

TEST_F(FILES, ReadModeRefusesWhatIsNotARegularFile)
{
  std::string fifo = (folder / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string written = (folder / "written").string();
  ASSERT_EQ(mkfifo(written.c_str(), 0600), 0);
  // Read and write: a writer that never blocks.
  int writer = ::open(written.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  // With bytes waiting, a refusal cannot come from a lack of data.
  ASSERT_EQ(::write(writer, "abc", 3), 3);
  // A FIFO without a writer is refused at once, not waited on.
  for (const std::string& path : {fifo, written, std::string("/dev/zero"), std::string("/proc/self/status")})
  {
    // The /proc file calls itself a regular file when asked for its type, so a check of the type
    // alone would let it through.
    EXPECT_NE(file->Open(path.c_str(), GRPFILE::MODE_READ), 0) << path;
    EXPECT_FALSE(file->IsOpen()) << path;
    EXPECT_EQ(file->GetErrorText()->ConvertToStdString(), "not a regular file") << path;
  }
  ::close(writer);
  // Writing and appending open them as before.
  ASSERT_EQ(file->Open("/dev/null", GRPFILE::MODE_APPEND), 0);
  EXPECT_EQ(file->Write("x", 1), 0);
  // The append open above was not closed, so this also checks that Open can follow another Open.
  ASSERT_EQ(file->Open("/dev/null", GRPFILE::MODE_READWRITE), 0);
  EXPECT_EQ(file->Close(), 0);
}

// JSON files are opened as every other file: a FIFO without a writer, or a
// link to one, is one line at once instead of a wait.
TEST_F(FILES, JsonFilesRefuseWhatIsNotARegularFile)
{
  std::string fifo = (folder / "scene.moprascene").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink(fifo, folder / "link.moprascene");
  for (const std::string& path : {fifo, (folder / "link.moprascene").string()})
  {
    LOGCAPTURE log;
    // The caller gets only an empty text; the reason is in the log alone.
    EXPECT_EQ(KJSONFILE(path).ReadFile(), "") << path;
    ASSERT_EQ(log.GetLines().size(), 1u) << path;
    EXPECT_NE(log.GetLines()[0].message.find("not a regular file"), std::string::npos);
  }
  WriteBytes(folder / "plain.json", "{\"a\":1}\r\n");
  // CR LF comes back as a single LF.
  EXPECT_EQ(KJSONFILE((folder / "plain.json").string()).ReadFile(), "{\"a\":1}\n");
}

// Before the factory is made and after it went, JSON files are opened as
// every other file all the same: a FIFO (with a writer, so that nothing
// waits), a device or a /proc file is one line, not a text.
TEST(JsonFiles, RefuseWhatIsNotARegularFileWithoutTheFactory)
{
  // An earlier test may have left a factory; the reads below must work with none.
  MOPRA::FACTORY::DelInstance();
  std::filesystem::path folder = TestFolder();
  std::string written = (folder / "written.json").string();
  ASSERT_EQ(mkfifo(written.c_str(), 0600), 0);
  int writer = ::open(written.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "{}", 2), 2);
  for (const std::string& path : {written, std::string("/dev/zero"), std::string("/proc/self/status")})
  {
    LOGCAPTURE log;
    EXPECT_EQ(KJSONFILE(path).ReadFile(), "") << path;
    ASSERT_EQ(log.GetLines().size(), 1u) << path;
    EXPECT_NE(log.GetLines()[0].message.find("not a regular file"), std::string::npos) << log.GetLines()[0].message;
  }
  ::close(writer);
  WriteBytes(folder / "plain.json", "{\"a\":1}\r\n");
  EXPECT_EQ(KJSONFILE((folder / "plain.json").string()).ReadFile(), "{\"a\":1}\n");
}

TEST_F(FILES, SizesAbove4GiBReadAsTheLargest32BitSize)
{
  // Sparse: 4 GiB + 40 bytes that take no room.
  WriteBytes(folder / "sparse.bin", std::string(40, 'x'));
  std::filesystem::resize_file(folder / "sparse.bin", (4ull << 30) + 40);
  ASSERT_EQ(file->Open(Path("sparse.bin").Get(), GRPFILE::MODE_READ), 0);
  // Cut to its low 32 bits, the size would be 40 and the file would pass for a small one.
  EXPECT_EQ(file->QuerySize(), 0xFFFFFFFFu);
  EXPECT_EQ(file->GetSize(), 0xFFFFFFFFu);
  // Seek keeps the whole position.
  EXPECT_EQ(file->Seek(0, GRPFILE::ORIGIN_END), (int64_t)(4ull << 30) + 40);
}

TEST_F(FILES, ReadAllTextReadsInPiecesAndDropsTheRestOfAPieceAfterAZero)
{
  std::string text(400, 'a');
  WriteBytes(folder / "400.txt", text);
  ASSERT_EQ(file->Open(Path("400.txt").Get(), GRPFILE::MODE_READ), 0);
  // Two full pieces of 200 bytes: nothing may be lost or doubled where they meet.
  EXPECT_EQ(file->ReadAllText(), 400u);
  EXPECT_EQ(std::string((const char*)file->GetBuffer()), text);
  file->Close();

  // Ten letters, the zero and 189 more make exactly one piece of 200 bytes. The zero drops the 189
  // after it, and "tail", in the next piece, is kept: 10 + 4 = 14.
  std::string holed = std::string(10, 'b') + '\0' + std::string(189, 'c') + "tail";
  WriteBytes(folder / "holed.txt", holed);
  ASSERT_EQ(file->Open(Path("holed.txt").Get(), GRPFILE::MODE_READ), 0);
  EXPECT_EQ(file->ReadAllText(), 14u);
  EXPECT_STREQ((const char*)file->GetBuffer(), "bbbbbbbbbbtail");
}

TEST_F(FILES, NarrowPathsAreUTF8)
{
  WriteBytes(folder / "\xc3\xa1rbol.txt", "tree");
  std::string path = (folder / "\xc3\xa1rbol.txt").string();
  ASSERT_EQ(file->Open(path.c_str(), GRPFILE::MODE_READ), 0);
  EXPECT_EQ(file->ReadAll(), 4u);
  EXPECT_TRUE(file->Exists(Path("\xc3\xa1rbol.txt").Get()));
  // Exists is true for a folder too, although Open refuses one.
  EXPECT_TRUE(file->Exists(Wide(folder).Get()));
  EXPECT_FALSE(file->Exists(Path("none").Get()));

  // Past the Basic Multilingual Plane: a surrogate pair in the wide path.
  WriteBytes(folder / "emoji_\xF0\x9F\x98\x80.obj", "smile");
  GRPSTRING wide = Wide(folder);
  // The pair is one character, four bytes in UTF-8. Converted half by half it would name another
  // file.
  wide.Add(u"/emoji_\xD83D\xDE00.obj");
  ASSERT_EQ(file->Open(wide.Get(), GRPFILE::MODE_READ), 0);
  EXPECT_EQ(file->ReadAll(), 5u);
  EXPECT_TRUE(file->Exists(wide.Get()));
}

TEST(FILENAMES, NameAndExtensionOfThePath)
{
  // A separator at the very start ("/x") or end ("dir/") splits nothing off. Without a dot, or
  // with one only at the end, the whole path comes back as the extension, so callers cannot count
  // on a leading dot.
  struct CASE
  {
    const char16_t* path;
    const char16_t* name;
    const char16_t* extension;
  } cases[] = {
      {u"a/b/c.png", u"c.png", u".png"},
      {u"fonts\\arial.ttf", u"arial.ttf", u".ttf"},
      {u"arial.ttf", u"arial.ttf", u".ttf"},
      {u"/x", u"/x", u"/x"},
      {u"dir/", u"dir/", u"dir/"},
      {u"model", u"model", u"model"},
      {u"model.", u"model.", u"model."},
  };
  // GetFileName and GetExtension work on the stored path alone.
  struct PATHED : GRPFILE
  {
    int Create(const char16_t*) override { return 0; }
    // Only stores the path, so the cases need no files. As this override hides the base's other
    // Open overloads, the using line brings them back.
    int Open(const char16_t* p, int) override
    {
      path.Set(p);
      return 0;
    }
    using GRPFILE::Open;
    int Close() override { return 0; }
    bool Exists(const char16_t*) override { return false; }
    uint32_t QuerySize() override { return 0; }
    uint32_t Read(void*, uint32_t) override { return 0; }
    int Write(const void*, uint32_t) override { return 0; }
    int64_t Seek(int64_t, int) override { return 0; }
    uint64_t GetPosition() override { return 0; }
  };
  for (const CASE& c : cases)
  {
    PATHED file;
    file.Open(c.path, 0);
    EXPECT_TRUE(file.GetFileName() == c.name) << Narrow(GRPSTRING(c.path));
    EXPECT_TRUE(file.GetExtension() == c.extension) << Narrow(GRPSTRING(c.path));
  }
}

TEST(FOLDERS, ListingFollowsTheFlags)
{
  std::filesystem::path folder = TestFolder();
  WriteBytes(folder / "a.txt", "a");
  WriteBytes(folder / "b.txt", "b");
  std::filesystem::create_directory(folder / "sub");
  GRPDIR* dir = MOPRA::FACTORY::GetInstance()->CreateDir();

  auto list = [&](int flags) {
    KVECTOR<GRPSTRING*> names;
    EXPECT_TRUE(dir->List(Wide(folder).Get(), names, flags));
    std::vector<std::string> out;
    for (uint32_t i = 0; i < names.size; i++)
      out.push_back(Narrow(*names[i]));
    // The listing hands over strings that the caller must delete, here once their text is copied.
    names.DeleteContents();
    // The order of a listing is not relied on, so it is sorted before comparing.
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(list(GRPDIR::LIST_FILES), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(list(GRPDIR::LIST_FOLDERS), (std::vector<std::string>{"sub"}));
  EXPECT_EQ(list(GRPDIR::LIST_FILES | GRPDIR::LIST_FOLDERS),
            (std::vector<std::string>{"a.txt", "b.txt", "sub"}));

  std::vector<std::string> narrow;
  EXPECT_TRUE(dir->List(folder.string().c_str(), narrow, GRPDIR::LIST_FOLDERS));
  EXPECT_EQ(narrow, (std::vector<std::string>{"sub"}));

  EXPECT_TRUE(dir->Exists(Wide(folder / "sub").Get()));
  // Unlike the file object's Exists, this one is true for folders only.
  EXPECT_FALSE(dir->Exists(Wide(folder / "a.txt").Get()));
  delete dir;
  MOPRA::FACTORY::DelInstance();
}

TEST(FOLDERS, AMissingFolderListsNothing)
{
  GRPDIR* dir = MOPRA::FACTORY::GetInstance()->CreateDir();
  KVECTOR<GRPSTRING*> names;
  // A missing folder still gives true with no names, just as an empty one would; only Exists tells
  // them apart.
  EXPECT_TRUE(dir->List(u"/no/such/folder", names, GRPDIR::LIST_FILES));
  EXPECT_EQ(names.size, 0u);
  EXPECT_FALSE(dir->Exists(u"/no/such/folder"));
  delete dir;
  MOPRA::FACTORY::DelInstance();
}
