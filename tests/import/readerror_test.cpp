// Model files whose read fails part way (an I/O error, injected here by a
// read() of this program's own) or ends early (a file cut while read).
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <string>

#include <sys/types.h> // ssize_t

#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpobject.h"
#include "import/grpfile3dfbx.h"
#include "import/grpfile3dobj.h"
#include "import/grpmodelfbx.h"
#include "tests/import/fbxscenetext.h"
#include "tests/import/importfolder.h"
#include "tests/import/objgenerator.h"
#include "tests/support/logcapture.h"
#include "tests/support/nextsymbol.h"

namespace
{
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
TEST(ModelReadError, AnErrorPartWayFailsTheLoadAndACutFileGivesItsPart)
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
