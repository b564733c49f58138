// Memory that runs out in scene descriptions: each request of a load
// refused in turn (tests/support/refusal.h). The answer is the whole
// scene, a failed load, or one line naming the part left out and a scene
// short of that part alone.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/grpobject.h"
#include "graphics/grppass.h"
#include "import/grpfile3d.h"
#include "scenexml/grpfile3dxml.h"
#include "tests/scenexml/scenefolder.h"
#include "tests/support/logcapture.h"
#include "tests/support/refusal.h"

namespace
{
// The names and types of an object's passes, in order; the passes go.
std::vector<std::string> TakePasses(GRPOBJECT& object)
{
  std::vector<std::string> out;
  KVECTOR<GRPPASS*>* passes = object.GetPasses();
  for (uint32_t i = 0; i < passes->size; i++)
  {
    out.push_back(passes->data[i]->GetName()->ConvertToStdString());
    delete passes->data[i];
  }
  passes->Resize(0);
  return out;
}
} // namespace

// Three passes of the file front end's reader: every pass, or a failed
// load, or one line naming the pass (by its type) that was left out.
TEST(NothrowRefusal, ScenePasses)
{
  GRPFILE3DXML::Register();
  SCENEFOLDER folder;
  folder.Write("passes.xml", "<s><passes><p name='first' type='blending' priority='5'/>"
                             "<p name='second' type='stencil'/><p name='third' type='depth'/></passes></s>");
  const char* const types[] = {"blending", "stencil", "depth"};
  // Each front end is made before the refusal: its Load is the boundary.
  auto load = [](GRPFILE3D& front, GRPOBJECT& object) {
    front.SetObject(&object);
    return front.Load(u"passes.xml");
  };
  std::vector<std::string> whole;
  {
    GRPOBJECT object;
    GRPFILE3D front;
    ASSERT_EQ(load(front, object), &object);
    whole = TakePasses(object);
  }
  ASSERT_EQ(whole, (std::vector<std::string>{"first", "second", "third"}));
  uint64_t requests = 0;
  {
    GRPOBJECT object;
    GRPFILE3D front;
    requests = CountRequests([&] { load(front, object); }, REFUSAL::NEW);
    TakePasses(object);
  }
  ASSERT_GT(requests, 3u);
  for (uint64_t n = 1; n <= requests; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
    LOGCAPTURE log;
    GRPOBJECT object;
    GRPFILE3D front;
    GRPOBJECT* result = nullptr;
    {
      REFUSAL refusal(n, REFUSAL::NEW);
      result = load(front, object);
    }
    std::vector<std::string> passes = TakePasses(object);
    if (result && passes == whole)
    {
      EXPECT_TRUE(log.GetLines().empty()) << log.GetLines()[0].message;
      continue;
    }
    std::string lines;
    for (const auto& line : log.GetLines())
      lines += line.source + ": " + line.message + "\n";
    ASSERT_EQ(log.GetLines().size(), 1u) << lines;
    if (!result)
      continue;
    // A pass left out: the line names its type, the others are there.
    const std::string& line = log.GetLines()[0].message;
    bool named = false;
    for (size_t p = 0; p < whole.size(); p++)
    {
      std::vector<std::string> less = whole;
      less.erase(less.begin() + (long)p);
      named = named || (less == passes && line.find(std::string("\"") + types[p] + "\"") != std::string::npos);
    }
    EXPECT_TRUE(named) << line;
  }
  GRPFILE3D::RegisterReader("xml", nullptr);
}
