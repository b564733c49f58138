/*
 * Makes passes from type strings through the one pass manager and checks what it hands back,
 * remembers and forgets. CreatePass lists each new pass, FindPass and GetCount read that list, and
 * deleting a pass takes it out again. The tests own the passes and delete them themselves. The
 * manager and its type registrations are shared state, so a test drops the instance at its end and
 * the next one starts with an empty list.
 */
#include <algorithm> // count, find
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/grpbackgroundpass.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grppass.h"
#include "graphics/grppassmanager.h"
#include "graphics/grpviewportpass.h"
#include "tests/graphics/deletionorders.h"
#include "tests/support/logcapture.h"

namespace
{
struct TYPECASE
{
  const char* type;
  const char16_t* name;
  int32_t priority; // after CreatePass(type, 101)
};

bool NameIs(GRPPASS* pass, const char16_t* name)
{
  return *pass->GetName() == name;
}
} // namespace

// The type string and the pass's name are separate things: "viewport" yields a pass named
// "background", "hdr" one named "offscreen", and both shadow types one named "shadowpass". An
// empty or unknown type still gives a pass, named "pass", and matching minds case, so "Skybox"
// falls there too.
TEST(GrpPassManager, TypeNamesMakeTheirPasses)
{
  const TYPECASE cases[] = {
    {"main", u"main", 101},           {"skybox", u"skybox", 101},       {"blending", u"blending", 101},
    {"background", u"background", 101}, {"reflection", u"reflection", 101}, {"stencil", u"stencil", 101},
    {"viewport", u"background", 101}, {"overlay", u"overlay", 101},     {"depth", u"depth", 101},
    {"shadows", u"shadowpass", 101},  {"pointshadows", u"shadowpass", 101}, {"debug", u"DebuggerPass", 101},
    {"environment", u"EnvironmentMapping", 101}, {"offscreen", u"offscreen", 101}, {"hdr", u"offscreen", 101},
    {"", u"pass", 101},               {"nonsense", u"pass", 101},       {"Skybox", u"pass", 101},
  };
  GRPPASSMANAGER* manager = GRPPASSMANAGER::GetInstance();
  for (const TYPECASE& c : cases)
  {
    GRPPASS* pass = manager->CreatePass(c.type, 101);
    ASSERT_NE(pass, nullptr) << c.type;
    EXPECT_TRUE(NameIs(pass, c.name)) << c.type;
    EXPECT_EQ(pass->GetPriority(), c.priority) << c.type;
    delete pass;
  }
  GRPMATERIALLIBRARY::DelInstance();
  // Goes through the wide-string form of CreatePass. The name could not tell this pass from a
  // background one, as both are called "background", hence the check of its class.
  GRPPASS* viewport = manager->CreatePass(u"viewport", 101);
  EXPECT_NE(dynamic_cast<GRPVIEWPORTPASS*>(viewport), nullptr);
  delete viewport;
  GRPPASSMANAGER::DelInstance();
}

TEST(GrpPassManager, TypesOfOtherSubsystemsAnswerNullUntilRegistered)
{
  const char* types[] = {"console", "widget", "video", "loader"};
  GRPPASSMANAGER* manager = GRPPASSMANAGER::GetInstance();
  for (const char* type : types)
  {
    // Made anew for each type, so that the count of one line covers a single CreatePass call.
    LOGCAPTURE log;
    EXPECT_EQ(manager->CreatePass(type, 101), nullptr) << type;
    ASSERT_EQ(log.GetLines().size(), 1u) << type;
    EXPECT_EQ(log.GetLines()[0].source, "GRPPASSMANAGER::CreatePass");
    EXPECT_NE(log.GetLines()[0].message.find(type), std::string::npos);
  }
  // One lookup for "loader": its maker runs once.
  static int made;
  made = 0; // counted afresh when the test is repeated
  // The lambda captures nothing and reaches the counter only because that is static.
  GRPPASSMANAGER::RegisterType("loader", [] {
    made++;
    return (GRPPASS*)new GRPBACKGROUNDPASS(u"background");
  });
  GRPPASS* loader = manager->CreatePass("loader", 101);
  ASSERT_NE(loader, nullptr);
  EXPECT_EQ(made, 1);
  // The maker is given no priority, so CreatePass has to apply the 101 itself.
  EXPECT_EQ(loader->GetPriority(), 101);
  delete loader;
  // Takes the maker away again; left in place, it would break the loop above when the test is
  // repeated, since "loader" must answer null there.
  GRPPASSMANAGER::RegisterType("loader", nullptr);
  GRPPASSMANAGER::DelInstance();
}

TEST(GrpPassManager, RemembersPassesUntilTheyGo)
{
  GRPPASSMANAGER* manager = GRPPASSMANAGER::GetInstance();
  GRPPASS* first = manager->CreatePass("stencil", 101);
  GRPPASS* second = manager->CreatePass("stencil", 101);
  EXPECT_EQ(manager->FindPass(u"stencil"), first);
  EXPECT_EQ(manager->FindPass(u"nothing"), nullptr);
  // Both passes share a name and the older one is found first; once it is gone the search must
  // reach the younger, not a dangling pointer.
  delete first;
  EXPECT_EQ(manager->FindPass(u"stencil"), second);
  EXPECT_EQ(manager->GetCount(), 1u);
  // The passes outlive the manager.
  GRPPASSMANAGER::DelInstance();
  EXPECT_TRUE(NameIs(second, u"stencil"));
  delete second;
}

TEST(GrpPassManager, PassesMadeFromTwoThreadsAreAllListed)
{
  // Fetched before the threads start, so they share one instance and do not race to make it.
  GRPPASSMANAGER* manager = GRPPASSMANAGER::GetInstance();
  const int perThread = 300;
  std::vector<GRPPASS*> made[2];
  std::thread threads[2];
  for (int t = 0; t < 2; t++)
    threads[t] = std::thread([&, t] {
      // Each thread appends only to its own vector, which leaves the manager's list as the one
      // thing both write to. An insertion lost there would bring the count below 600.
      for (int i = 0; i < perThread; i++)
        made[t].push_back(manager->CreatePass("", 101));
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(manager->GetCount(), 2u * perThread);
  for (auto& list : made)
    for (GRPPASS* pass : list)
      delete pass;
  EXPECT_EQ(manager->GetCount(), 0u);
  GRPPASSMANAGER::DelInstance();
}

// Passes of one name deleted in each order: the manager counts those left
// and finds the oldest of them.
TEST(GrpPassManager, PassesDeletedInEachOrderLeaveTheOldestFound)
{
  GRPPASSMANAGER* manager = GRPPASSMANAGER::GetInstance();
  for (const DELETIONORDER& deletion : DeletionOrders())
  {
    SCOPED_TRACE(deletion.name);
    std::vector<GRPPASS*> made;
    for (int i = 0; i < 6; i++)
      made.push_back(manager->CreatePass("stencil", 101));
    std::vector<bool> left(made.size(), true);
    for (int i : deletion.order)
    {
      delete made[i];
      left[i] = false;
      // Creation order is index order, so the first index still true is the oldest pass left: with
      // 0 and 3 deleted, made[1] is expected. With none left, null is.
      const auto oldest = std::find(left.begin(), left.end(), true);
      EXPECT_EQ(manager->FindPass(u"stencil"), oldest == left.end() ? nullptr : made[oldest - left.begin()]);
      EXPECT_EQ(manager->GetCount(), (uint32_t)std::count(left.begin(), left.end(), true));
    }
    // Deletes whatever the order did not name, since the same manager serves the next order and
    // must start it empty.
    for (size_t i = 0; i < made.size(); i++)
      if (left[i])
        delete made[i];
    EXPECT_EQ(manager->GetCount(), 0u);
  }
  GRPPASSMANAGER::DelInstance();
}
