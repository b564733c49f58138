// The text of a model file under a file that changes while it is read: the
// text is the file as it was when read, or the reader refuses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <fcntl.h>    // open
#include <sys/stat.h> // mkfifo
#include <unistd.h>   // close

#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpobject.h"
#include "import/grpfile3dobj.h"
#include "import/grpfile3dtext.h"
#include "tests/import/importfolder.h"
#include "tests/import/objgenerator.h"
#include "tests/support/logcapture.h"

namespace
{
// Numbered lines of 16 bytes, count of them.
std::string NumberedLines(int count)
{
  std::string text;
  char line[20];
  for (int i = 0; i < count; i++)
  {
    snprintf(line, sizeof line, "# line %07d\n", i);
    text += line;
  }
  return text;
}

size_t FaceCount(GRPOBJECT* object)
{
  size_t faces = 0;
  for (uint32_t e = 0; e < object->GetElements()->size; e++)
    faces += object->GetElements()->data[e]->GetMesh()->GetFaces()->size;
  return faces;
}
} // namespace

TEST(GrpFile3dText, TheTextOutlivesATruncationOfItsFile)
{
  IMPORTFOLDER folder;
  const int lines = 65536; // 1 MiB, 256 pages
  folder.Write("cut.obj", NumberedLines(lines));
  GRPSTRING path(folder.GetGraphics());
  path.Add(u"cut.obj");
  GRPFILE3DTEXT text;
  ASSERT_TRUE(text.Read(path.Get(), "test"));
  std::filesystem::resize_file(folder.GetGraphics() + "cut.obj", 4096);

  KTEXTCURSOR line;
  int read = 0;
  std::string last;
  while (text.NextLine(line))
  {
    last = std::string(line.GetRest());
    read++;
  }
  EXPECT_EQ(read, lines);
  EXPECT_EQ(last, "# line 0065535");
}

// A file cut down in steps while the OBJ reader loads it, at a different
// pace each round: the process survives, and the answer is a refusal or at
// most the whole file's faces.
TEST(GrpFile3dText, AnObjCutWhileItLoadsGivesAShorterModelOrNone)
{
  IMPORTFOLDER folder;
  const int faces = 60000;
  const std::string whole = GenerateObj(1, 30000, faces, 5, false);
  const std::string path = folder.GetGraphics() + "race.obj";
  for (int round = 0; round < 8; round++)
  {
    folder.Write("race.obj", whole);
    std::atomic<bool> done{false};
    std::thread cutter([&] {
      uintmax_t size = whole.size();
      while (!done && size > 4096)
      {
        for (int i = 0; i < round * 4000 && !done; i++)
          std::this_thread::yield();
        size = std::max<uintmax_t>(4096, size - whole.size() / 16);
        std::filesystem::resize_file(path, size);
      }
    });
    GRPFILE3DOBJ reader;
    GRPOBJECT* object = new GRPOBJECT();
    reader.SetObject(object);
    GRPOBJECT* result = reader.Load(u"race.obj");
    done = true;
    cutter.join();
    if (result)
    {
      EXPECT_LE(FaceCount(result), (size_t)faces) << "round " << round;
    }
    delete object;
  }
}

TEST(GrpFile3dText, ANameBeyondTheBasicPlaneOpens)
{
  IMPORTFOLDER folder;
  folder.Write("emoji_\xF0\x9F\x98\x80.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  GRPFILE3DOBJ reader;
  GRPOBJECT* object = new GRPOBJECT();
  reader.SetObject(object);
  EXPECT_NE(reader.Load(u"emoji_\U0001F600.obj"), nullptr);
  EXPECT_EQ(FaceCount(object), 1u);
  delete object;
}

// What is not a regular file has no size to read by: refused with one line
// that says so, a FIFO at once even without a writer.
TEST(GrpFile3dText, WhatIsNotARegularFileIsRefusedWithOneLine)
{
  IMPORTFOLDER folder;
  std::string fifo = folder.GetGraphics() + "fifo.obj";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string written = folder.GetGraphics() + "written.obj";
  ASSERT_EQ(mkfifo(written.c_str(), 0600), 0);
  int writer = ::open(written.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "v 1 2 3\n", 8), 8);
  for (const std::string& path : {fifo, written, std::string("/dev/zero"), std::string("/proc/self/maps")})
  {
    LOGCAPTURE log;
    GRPFILE3DTEXT text;
    EXPECT_FALSE(text.Read(GRPSTRING(path).Get(), "test")) << path;
    ASSERT_EQ(log.GetLines().size(), 1u) << path;
    EXPECT_NE(log.GetLines()[0].message.find("not a regular file"), std::string::npos) << log.GetLines()[0].message;
  }
  ::close(writer);
}
