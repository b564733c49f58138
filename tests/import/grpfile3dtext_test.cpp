// The text of a model file under a file that changes while it is read: the
// text is the file as it was when read, or the reader refuses it. A read
// that fails part way (an I/O error, injected by a read() of this
// program's own) fails the load.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <fcntl.h>     // open
#include <sys/stat.h>  // mkfifo
#include <sys/types.h> // ssize_t
#include <unistd.h>    // close

#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpobject.h"
#include "import/grpfile3dfbx.h"
#include "import/grpfile3dobj.h"
#include "import/grpfile3dtext.h"
#include "import/grpmodelfbx.h"
#include "tests/import/fbxscenetext.h"
#include "tests/import/importfolder.h"
#include "tests/import/objgenerator.h"
#include "tests/support/logcapture.h"
#include "tests/support/nextsymbol.h"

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

// A read of exactly `armed` bytes gets the first half of them; the read of
// the rest then fails with `error`, or finds the end of the file when
// `error` is 0.
std::atomic<size_t> armed{0}, rest{0};
std::atomic<int> error{0};

// Arms the next whole-file read of size bytes while it lives.
struct BROKENREAD
{
  BROKENREAD(size_t size, int code)
  {
    error = code;
    armed = size;
  }
  ~BROKENREAD()
  {
    armed = 0;
    rest = 0;
  }
};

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

extern "C" ssize_t read(int fd, void* buffer, size_t count)
{
  static const auto next = NextSymbol<ssize_t (*)(int, void*, size_t)>("read");
  size_t whole = armed.load();
  if (whole && count == whole && armed.compare_exchange_strong(whole, 0))
  {
    rest = count - count / 2;
    return next(fd, buffer, count / 2);
  }
  size_t left = rest.load();
  if (left && count == left && rest.compare_exchange_strong(left, 0))
  {
    if (!error)
      return 0;
    errno = error;
    return -1;
  }
  return next(fd, buffer, count);
}

// An I/O error half way through fails the load of each model reader with
// one line that names the file and the error; the same file cut there
// (its end found early) still gives the shorter model, as before.
TEST(GrpFile3dText, AnErrorPartWayFailsTheLoadAndACutFileGivesItsPart)
{
  IMPORTFOLDER folder;
  const std::string obj = GenerateObj(1, 10000, 20000, 7, false);
  std::string triangles;
  for (int i = 0; i < 400; i++)
    triangles += Object("Model", 100 + i, "Model::M" + std::to_string(i), "Mesh") + Triangle(10000 + i);
  std::string links;
  for (int i = 0; i < 400; i++)
    links += OO(100 + i, 0) + OO(10000 + i, 100 + i);
  const std::string fbx = File(triangles, links);
  folder.Write("broken.obj", obj);
  folder.Write("broken.fbx", fbx);
  struct READER
  {
    const char* name;
    const char* source;
    size_t size;
    std::function<GRPOBJECT*(GRPOBJECT*)> load;
  } readers[] = {
    {"broken.obj", "GRPFILE3DOBJ::Load", obj.size(),
     [](GRPOBJECT* object) {
       GRPFILE3DOBJ reader;
       reader.SetObject(object);
       return reader.Load(u"broken.obj");
     }},
    {"broken.fbx", "GRPFILE3DFBX::Load", fbx.size(),
     [](GRPOBJECT* object) {
       GRPFILE3DFBX reader;
       reader.SetObject(object);
       return reader.Load(u"broken.fbx");
     }},
    {"broken.fbx", "GRPMODELFBX::Load", fbx.size(),
     [](GRPOBJECT* object) {
       GRPMODELFBX reader;
       reader.SetObject(object);
       return reader.Load(u"broken.fbx", 0);
     }},
  };
  for (const READER& r : readers)
  {
    SCOPED_TRACE(r.source);
    GRPOBJECT* object = new GRPOBJECT();
    GRPOBJECT* whole = r.load(object);
    ASSERT_EQ(whole, object);
    const size_t allFaces = FaceCount(object);
    delete object;
    {
      LOGCAPTURE log;
      BROKENREAD broken(r.size, EIO);
      object = new GRPOBJECT();
      EXPECT_EQ(r.load(object), nullptr);
      ASSERT_EQ(log.GetLines().size(), 1u);
      const std::string& message = log.GetLines()[0].message;
      EXPECT_EQ(message.find("Cannot read \""), 0u) << message;
      EXPECT_NE(message.find(std::string(r.name) + "\": Input/output error"), std::string::npos) << message;
      delete object;
    }
    {
      BROKENREAD cut(r.size, 0);
      object = new GRPOBJECT();
      if (r.load(object))
      {
        EXPECT_GT(FaceCount(object), 0u);
        EXPECT_LT(FaceCount(object), allFaces);
      }
      delete object;
    }
  }
}
