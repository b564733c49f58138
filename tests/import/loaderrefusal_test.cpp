// The loader with memory running out (tests/support/refusal.h): each
// request of its public calls refused in turn (both forms of new and the
// malloc family). A task is made and listed, or the call answers null or
// false with nothing made; nothing leaks (LeakSanitizer).
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/grpobjectlibrary.h"
#include "graphics/grpscene.h"
#include "import/grploader.h"
#include "import/grploaderinterface.h"
#include "import/grploadertask.h"
#include "tests/support/logcapture.h"
#include "tests/support/refusal.h"

namespace
{
const int KINDS = REFUSAL::EVERY | REFUSAL::THROWING_NEW;

// A task for the file, listed by the loader (what the loading screen's
// AddFile does): false, nothing listed, when either call is refused.
bool AddFile(GRPLOADER& loader, const char16_t* file)
{
  GRPLOADERTASK* task = loader.CreateTask(file);
  if (!task)
    return false;
  if (loader.AddTask(task))
    return true;
  delete task;
  return false;
}
} // namespace

TEST(LoaderRefusal, ATaskIsMadeAndListedOrNothing)
{
  uint64_t requests = 0;
  {
    GRPLOADER loader;
    requests = CountRequests([&] { AddFile(loader, u"model.fbx"); }, KINDS);
  }
  ASSERT_GE(requests, 3u);
  for (uint64_t n = 1; n <= requests; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
    GRPLOADER loader;
    bool added = false;
    EXPECT_NO_THROW(added = Refused(n, [&] { return AddFile(loader, u"model.fbx"); }, KINDS));
    ASSERT_EQ(loader.GetTasks()->size, added ? 1u : 0u);
    if (!added)
    {
      EXPECT_TRUE(AddFile(loader, u"model.fbx"));
    }
    GRPLOADERTASK* task = loader.GetTasks()->data[0];
    EXPECT_EQ(std::u16string(task->GetFileName()), u"model.fbx");
    EXPECT_EQ(task->GetLoader(), &loader);
    EXPECT_GE(task->GetObservers()->Find(&loader), 0);
  }
}

// The pending names made into tasks: each name a task, or dropped with one
// line each.
TEST(LoaderRefusal, PendingNamesBecomeTasksOrLines)
{
  const char16_t* names[] = {u"a.fbx", u"b.fbx", u"c.fbx"};
  auto pending = [&names](GRPLOADER& loader) {
    for (const char16_t* name : names)
      loader.GetPendingFiles()->Add(new GRPSTRING(name));
  };
  uint64_t requests = 0;
  {
    GRPLOADER loader;
    pending(loader);
    requests = CountRequests([&] { loader.CreateTasks(); }, KINDS);
  }
  ASSERT_GE(requests, 3u);
  for (uint64_t n = 1; n <= requests; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
    GRPLOADER loader;
    pending(loader);
    LOGCAPTURE log;
    EXPECT_NO_THROW(Refused(n, [&] { loader.CreateTasks(); return true; }, KINDS));
    EXPECT_EQ(loader.GetPendingFiles()->size, 0u);
    EXPECT_EQ(loader.GetTasks()->size + log.GetLines().size(), 3u);
    for (const LOGCAPTURE::LINE& line : log.GetLines())
      EXPECT_NE(line.message.find("no memory"), std::string::npos) << line.message;
  }
}

// The library's loader made with each request refused in turn: made and
// handed to the library, or null with nothing made; the next ask makes it.
TEST(LoaderRefusal, TheLibraryLoaderIsMadeOrNull)
{
  GRPOBJECTLIBRARY::DelInstance();
  const std::vector<REFUSALCOUNT> counts = SweepCounts([] { GRPLOADER::GetLibraryLoader(); }, KINDS);
  GRPOBJECTLIBRARY::DelInstance();
  ASSERT_GE(counts.size(), 2u);
  for (const REFUSALCOUNT& count : counts)
  {
    SCOPED_TRACE(count.Trace());
    GRPLOADER* loader = nullptr;
    EXPECT_NO_THROW(loader = Refused(count.n, [] { return GRPLOADER::GetLibraryLoader(); }, count.kinds));
    if (loader)
    {
      EXPECT_EQ(GRPOBJECTLIBRARY::GetInstance()->GetLoader(), loader);
    }
    loader = GRPLOADER::GetLibraryLoader();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(GRPOBJECTLIBRARY::GetInstance()->GetLoader(), loader);
    GRPOBJECTLIBRARY::DelInstance();
  }
}

// A loading screen made for a scene, each request refused in turn: made,
// watching the scene and the library loader, or std::bad_alloc with
// neither of them listing it. The scene deleted after the screen, or
// before it, tells nothing that has gone (AddressSanitizer).
TEST(LoaderRefusal, ALoadingScreenWatchesItsSceneOrNothing)
{
  auto make = [](GRPSCENE* scene) -> GRPLOADERINTERFACE* {
    try
    {
      return new GRPLOADERINTERFACE(scene, u"loading.png", nullptr);
    }
    catch (const std::bad_alloc&)
    {
      return nullptr;
    }
  };
  uint64_t requests = 0;
  {
    GRPSCENE scene;
    requests = CountRequests([&] { delete make(&scene); }, KINDS);
    GRPOBJECTLIBRARY::DelInstance();
  }
  ASSERT_GE(requests, 3u);
  for (bool screenFirst : {true, false})
    for (uint64_t n = 1; n <= requests; n++)
    {
      SCOPED_TRACE(std::string(screenFirst ? "screen" : "scene") + " deleted first, request " + std::to_string(n) +
                   " of " + std::to_string(requests));
      GRPSCENE* scene = new GRPSCENE();
      GRPLOADERINTERFACE* screen = nullptr;
      EXPECT_NO_THROW(screen = Refused(n, [&] { return make(scene); }, KINDS));
      GRPLOADER* library = GRPLOADER::GetLibraryLoader();
      for (GRPSUBJECT* subject : {(GRPSUBJECT*)scene, (GRPSUBJECT*)library})
      {
        if (!subject)
          continue;
        const bool listed = screen && subject->GetObservers()->Find(screen) >= 0;
        EXPECT_EQ(listed, screen != nullptr);
        if (screen)
        {
          EXPECT_GE(screen->GetSubjects()->Find(subject), 0);
        }
      }
      if (screenFirst)
        delete screen;
      static_cast<GRPSUBJECT*>(scene)->Notify(5);
      delete scene;
      if (!screenFirst)
        delete screen;
      GRPOBJECTLIBRARY::DelInstance();
    }
}
